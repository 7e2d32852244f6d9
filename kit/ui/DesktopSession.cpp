/*
 * Sends due notifications to the desktop over the session D-Bus and turns the bus's signals back
 * into application calls. start() creates the single listener and leaves connecting until after
 * the first frame; connectBus() subscribes to the signals, then asks the service for its
 * capabilities. Whatever show() receives in the meantime waits in one list, sent out when that
 * answer arrives. A notification the service accepts is remembered under its id, so that a later
 * click finds its user info.
 */
#include "kit/ui/DesktopSession.h"

#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/ui/Application.h"
#include "kit/ui/LocalNotifications.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <utility>

namespace kit {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The action a click on the notification itself invokes.
const QString kDefaultAction = QStringLiteral("default");

// Receives the bus's signals (Qt D-Bus connects them to slots only).
class Listener : public QObject {
    Q_OBJECT
public:
    bool tried = false;
    bool connected = false;
    // Whether the service reads markup in the body: then the text is escaped, since
    // it may carry a peer's words.
    bool bodyMarkup = false;
    // Set when the capabilities call finishes, even with an error; until then notify() queues
    // instead of sending.
    bool capabilitiesAsked = false;
    bool unavailableLogged = false;
    QList<LocalNotification> waiting;  // due before the bus was reached
    QHash<uint, QVariantMap> shown;    // the service's id -> the notification's user info

    void connectBus();
    void notify(const LocalNotification& notification);
    void unavailable(const QString& why);

public slots:
    void actionInvoked(uint id, const QString& action)
    {
        // Ids missing from the map, such as those of another program's notifications, are ignored.
        // take() removes the entry, so a repeated signal for one id does not open it twice.
        if (action != kDefaultAction || !shown.contains(id))
            return;
        const QVariantMap userInfo = shown.take(id);
        Application::sharedApplication().openFromLocalNotification(userInfo);
    }
    void notificationClosed(uint id, uint) { shown.remove(id); }
    void screenSaverActiveChanged(bool active) { Application::sharedApplication().setScreenLocked(active); }
};

Listener*& listener()
{
    static Listener* one = nullptr;
    return one;
}

void Listener::unavailable(const QString& why)
{
    if (unavailableLogged)
        return;
    unavailableLogged = true;
    KT_WARN(QStringLiteral("no desktop notification service (%1): local notifications are only recorded")
                .arg(why));
}

void Listener::connectBus()
{
    tried = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Said when a notification falls due, not on every start without a bus.
        if (!waiting.isEmpty())
            unavailable(QStringLiteral("no session bus"));
        // Without a bus nothing would flush the list. tried stays set, so later notifications go
        // straight to notify(), which reports the missing bus.
        waiting.clear();
        return;
    }
    connected = true;
    // Subscribed before any notification is sent, so no early click is missed. The SLOT strings
    // are resolved at run time: a changed slot signature must be changed here too.
    bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
    // The object path is derived from the name: org.gnome.ScreenSaver gives
    // /org/gnome/ScreenSaver.
    for (const QString& saver :
         {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")})
        bus.connect(QString(), u'/' + QString(saver).replace(u'.', u'/'), saver,
                    QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
    // What fell due before: shown once the service has said whether it reads markup.
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(QDBusMessage::createMethodCall(
                                        kService, kPath, kService, QStringLiteral("GetCapabilities"))),
                                    this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        // Set before the loop, or notify() would put every item back in the list. After an error
        // bodyMarkup stays false and bodies go out as plain text.
        capabilitiesAsked = true;
        if (reply.isValid())
            bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        for (const LocalNotification& notification : std::exchange(waiting, {}))
            notify(notification);
    });
}

void Listener::notify(const LocalNotification& notification)
{
    // Checked before the capabilities: with no bus their answer never comes, and the notification
    // would wait forever.
    if (!connected) {
        unavailable(QStringLiteral("no session bus"));
        return;
    }
    if (!capabilitiesAsked) {
        waiting.append(notification);
        return;
    }
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("kthotspot")}};
    if (notification.soundName.isEmpty())
        hints.insert(QStringLiteral("suppress-sound"), true);
    else
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The order and exact types follow the service's Notify signature, hence the casts: 0 replaces
    // no earlier notification, -1 leaves the timeout to the service. Actions come as pairs of key
    // and label.
    call << QCoreApplication::applicationName() << uint(0) << QString()
         << QGuiApplication::applicationDisplayName()
         << (bodyMarkup ? notification.alertBody.toHtmlEscaped() : notification.alertBody)
         << QStringList{kDefaultAction, notification.alertAction} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // Copied for the lambda, as the id is known only once the reply arrives, when the reference
    // may no longer hold.
    const QVariantMap userInfo = notification.userInfo;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, userInfo](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (reply.isValid())
                    shown.insert(reply.value(), userInfo);
                else
                    unavailable(reply.error().name());
            });
}

}  // namespace

namespace DesktopSession {

void start()
{
    if (listener())
        return;
    listener() = new Listener;
    FirstFrame::after(listener(), [] { listener()->connectBus(); });
}

bool isStarted()
{
    return listener() != nullptr;
}

void show(const LocalNotification& notification)
{
    // Before the connection attempt connected is still false, so notify() would wrongly report a
    // missing bus; the item is queued directly.
    if (Listener* l = listener()) {
        if (!l->tried)
            l->waiting.append(notification);
        else
            l->notify(notification);
    }
}

}  // namespace DesktopSession

}  // namespace kit

#include "DesktopSession.moc"
