#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

// What the app schedules is recorded, for tests and a debug view to read; once the
// program has started the desktop session (kit/ui/DesktopSession.h), each also shows on
// the desktop when it falls due.
namespace kit {

struct LocalNotification {
    QDateTime fireDate;
    QString alertBody;
    QString alertAction = QStringLiteral("打开");
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    QString soundName = defaultSoundName();  // empty: silent
    QVariantMap userInfo;
    int applicationIconBadgeNumber = 0;

    static QString defaultSoundName() { return QStringLiteral("UILocalNotificationDefaultSoundName"); }
};

class LocalNotifications {
public:
    static void scheduleLocalNotification(const LocalNotification& notification);
    static void presentLocalNotificationNow(const LocalNotification& notification);
    static QList<LocalNotification> scheduledLocalNotifications();
    // What was presented at once, in order (tests).
    static QList<LocalNotification> delivered();
    static void cancelAllLocalNotifications();
    static void reset();
};

}  // namespace kit
