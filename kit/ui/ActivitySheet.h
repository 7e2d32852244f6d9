#pragma once

#include "kit/ui/ViewController.h"

#include <QStringList>
#include <QVariantList>
#include <functional>

// The share sheet: the items to share and the services that can take them (the
// app's own activities after the sheet's). Shown modally; a pick dismisses it, then
// runs the activity; the completion hears the activity type and whether it finished.
namespace kit {

class Activity;

class ActivitySheet : public ViewController {
    Q_OBJECT
public:
    using CompletionWithItems = std::function<void(const QString& activityType, bool completed)>;

    // Takes ownership of the activities.
    ActivitySheet(const QVariantList& activityItems, const QList<Activity*>& applicationActivities);
    QString className() const override { return QStringLiteral("UIActivityViewController"); }

    QVariantList activityItems() const { return m_items; }
    void setExcludedActivityTypes(const QStringList& types) { m_excluded = types; }
    void setCompletionWithItemsHandler(CompletionWithItems handler) { m_completion = std::move(handler); }

    // The activities offered for the items, in the order shown.
    QList<Activity*> offeredActivities();
    // What a tap on an offered activity does.
    void choose(Activity* activity);
    // What a tap on "取消" does.
    void cancel();

    void loadView() override;

private:
    friend class Activity;
    void activityFinished(Activity* activity, bool completed);

    QVariantList m_items;
    QList<Activity*> m_activities;
    QStringList m_excluded;
    CompletionWithItems m_completion;
    bool m_finished = false;
};

}  // namespace kit
