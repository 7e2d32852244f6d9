/*
 * Builds a panel of buttons at the bottom of a dimmed view, one for each activity that accepts the
 * shared items, and carries a tap through to the completion handler. The buttons are made once, in
 * loadView, so excluded types must be set before the view loads. A tap prepares the activity,
 * dismisses the sheet and only then runs the activity. Cancelling and finishing share m_finished,
 * so the handler is called at most once.
 */
#include "kit/ui/ActivitySheet.h"

#include "kit/ui/Activity.h"
#include "kit/ui/Font.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <QPainter>
#include <QPushButton>

namespace kit {

namespace {
constexpr double kRowHeight = 50;

QPushButton* sheetButton(const QString& title, QWidget* parent, const QRectF& frame)
{
    auto* b = new QPushButton(title, parent);
    b->setGeometry(frame.toRect());
    b->setFlat(true);
    b->setFont(Font::systemFontOfSize(17));
    b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: rgb(0,122,255); border: none; }"));
    return b;
}
}  // namespace

ActivitySheet::ActivitySheet(const QVariantList& activityItems, const QList<Activity*>& applicationActivities)
    : m_items(activityItems)
{
    setModalPresentationStyle(ModalPresentationOverFullScreen);
    m_activities.append(new CopyActivity(this));
    for (Activity* a : applicationActivities) {
        if (!a)
            continue;
        a->setParent(this);
        m_activities.append(a);
    }
    // The back pointer ties each activity, the copy activity included, to the sheet it belongs to.
    for (Activity* a : m_activities)
        a->m_sheet = this;
}

QList<Activity*> ActivitySheet::offeredActivities()
{
    QList<Activity*> out;
    for (Activity* a : m_activities)
        if (!m_excluded.contains(a->activityType()) && a->canPerformWithActivityItems(m_items))
            out.append(a);
    return out;
}

void ActivitySheet::loadView()
{
    auto* root = new View(Window::defaultFrame());
    root->setBackgroundColor(QColor(0, 0, 0, 102));
    setView(root);
    const QList<Activity*> offered = offeredActivities();
    const double w = root->bounds().width();
    // One row per activity plus the cancel row, each with a 1-unit separator, and an 8-unit gap
    // above cancel. Two activities give 3 * 51 + 8 = 161, with cancel at y = 110.
    const double panelHeight = (offered.size() + 1) * (kRowHeight + 1) + 8;
    auto* panel = new View(QRectF(0, root->bounds().height() - panelHeight, w, panelHeight), root);
    panel->setBackgroundColor(QColor(239, 239, 244));
    double y = 0;
    for (Activity* a : offered) {
        QPushButton* b = sheetButton(a->activityTitle(), panel, QRectF(0, y, w, kRowHeight));
        QPointer<Activity> guard(a);
        connect(b, &QPushButton::clicked, this, [this, guard] {
            if (guard)
                choose(guard);
        });
        y += kRowHeight + 1;
    }
    QPushButton* cancelButton = sheetButton(QStringLiteral("取消"), panel, QRectF(0, y + 8, w, kRowHeight));
    connect(cancelButton, &QPushButton::clicked, this, &ActivitySheet::cancel);
}

void ActivitySheet::choose(Activity* activity)
{
    if (m_finished || !m_activities.contains(activity))
        return;
    activity->prepareWithActivityItems(m_items);
    QPointer<Activity> guard(activity);
    // The activities are children of the sheet and may be destroyed with it before the dismissal
    // ends, hence the guard.
    dismissViewControllerAnimated(true, [guard] {
        if (guard)
            guard->performActivity();
    });
}

void ActivitySheet::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    // The callback holds its own copy of the handler, so it does not need the sheet to be alive
    // when the dismissal ends.
    auto completion = m_completion;
    dismissViewControllerAnimated(true, [completion] {
        if (completion)
            completion(QString(), false);
    });
}

void ActivitySheet::activityFinished(Activity* activity, bool completed)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_completion)
        m_completion(activity->activityType(), completed);
}

}  // namespace kit
