#pragma once

#include "kit/ui/Image.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

// A service offered in the activity sheet. The sheet asks canPerformWithActivityItems
// to decide whether to offer it, calls prepareWithActivityItems when the user picks
// it, then performActivity; the activity reports the end with activityDidFinish.
namespace kit {

class ActivitySheet;

class Activity : public QObject {
    Q_OBJECT
public:
    explicit Activity(QObject* parent = nullptr);

    virtual QString activityType() const { return className(); }
    virtual QString activityTitle() const = 0;
    virtual Image activityImage() const { return {}; }
    virtual QString className() const { return QStringLiteral("UIActivity"); }

    virtual bool canPerformWithActivityItems(const QVariantList& items) = 0;
    virtual void prepareWithActivityItems(const QVariantList& items) { Q_UNUSED(items); }
    // Default: nothing to do, finished at once.
    virtual void performActivity() { activityDidFinish(true); }
    void activityDidFinish(bool completed);

private:
    friend class ActivitySheet;
    QPointer<ActivitySheet> m_sheet;
};

// The sheet's own service: puts the text or address of the items on the clipboard.
class CopyActivity : public Activity {
    Q_OBJECT
public:
    using Activity::Activity;
    QString activityType() const override { return QStringLiteral("com.apple.UIKit.activity.CopyToPasteboard"); }
    QString activityTitle() const override { return QStringLiteral("拷贝"); }
    bool canPerformWithActivityItems(const QVariantList& items) override;
    void prepareWithActivityItems(const QVariantList& items) override;
    void performActivity() override;

private:
    QString m_text;
};

}  // namespace kit
