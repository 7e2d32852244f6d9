#include "kit/ui/LocalNotifications.h"

namespace kit {

namespace {

struct Record {
    QList<LocalNotification> scheduled;
    QList<LocalNotification> delivered;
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
}

void LocalNotifications::presentLocalNotificationNow(const LocalNotification& notification)
{
    record().delivered.append(notification);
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
}

void LocalNotifications::reset()
{
    record() = {};
}

}  // namespace kit
