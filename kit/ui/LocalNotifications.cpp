/*
 * Keeps one process-wide record of scheduled and presented notifications and passes them to the
 * desktop session for showing. A scheduled entry stays listed after it has been shown, until
 * cancelAllLocalNotifications() or reset().
 */
#include "kit/ui/LocalNotifications.h"

#include "kit/core/Clock.h"
#include "kit/ui/DesktopSession.h"

#include <QObject>
#include <memory>

namespace kit {

namespace {

struct Record {
    QList<LocalNotification> scheduled;
    QList<LocalNotification> delivered;
    // The context of the ones still to fall due: cancelling drops it.
    std::unique_ptr<QObject> pending = std::make_unique<QObject>();
};

Record& record()
{
    static Record r;
    return r;
}

}  // namespace

void LocalNotifications::scheduleLocalNotification(const LocalNotification& notification)
{
    record().scheduled.append(notification);
    // Before the session starts a notification is only recorded; nothing here shows it later.
    if (!DesktopSession::isStarted())
        return;
    // In seconds: 1500 ms ahead gives 1.5. A past date gives a negative value and, like an invalid
    // one, shows at once.
    const double due = notification.fireDate.isValid()
                           ? double(Clock::currentDateTime().msecsTo(notification.fireDate)) / 1000.0
                           : 0.0;
    if (due <= 0)
        DesktopSession::show(notification);
    else
        after(record().pending.get(), due, [notification] { DesktopSession::show(notification); });
}

void LocalNotifications::presentLocalNotificationNow(const LocalNotification& notification)
{
    record().delivered.append(notification);
    DesktopSession::show(notification);
}

QList<LocalNotification> LocalNotifications::scheduledLocalNotifications()
{
    return record().scheduled;
}

QList<LocalNotification> LocalNotifications::delivered()
{
    return record().delivered;
}

void LocalNotifications::cancelAllLocalNotifications()
{
    record().scheduled.clear();
    record().pending = std::make_unique<QObject>();
}

void LocalNotifications::reset()
{
    // The fresh record brings a new context too, so waiting notifications are dropped as well.
    record() = {};
}

}  // namespace kit
