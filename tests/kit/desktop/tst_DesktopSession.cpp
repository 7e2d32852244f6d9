// The desktop session against a notification service of the test's own, on a private
// session bus that the test starts (no desktop's bus is ever touched).
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/ui/Application.h"
#include "kit/ui/DesktopSession.h"
#include "kit/ui/LocalNotifications.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Stands in for the desktop's notification service.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as it arrived, together with the id given back for it, so a test can later
    // send a click for that very notification.
    struct Shown {
        uint id;
        QString appName, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    // Grows for the life of the test object and is not cleared between tests, so a later test has
    // to compare against the size it found at its start.
    QList<Shown> shown;

public slots:
    // Offering "body-markup" means this service reads a body as markup, which is why the click
    // test expects the text to arrive escaped.
    QStringList GetCapabilities() { return {"body", "actions", "body-markup"}; }
    // Runs from the test's own event loop, since the service lives in the same process. The
    // caller's side can therefore only be checked with waits that keep events flowing. The unnamed
    // parameters (replaced id, icon, timeout) are accepted to match the D-Bus signature and
    // ignored.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int)
    {
        // Taken before the append, so the first notification gets 40 and the second 41. As the
        // list never shrinks, no id is handed out twice, and none is 0.
        const uint id = 40 + uint(shown.size());
        shown.append({id, appName, summary, body, actions, hints});
        return id;
    }
    void CloseNotification(uint) {}
};

class Delegate : public kit::ApplicationDelegate {
public:
    QList<QVariantMap> opened;
    void application_didReceiveLocalNotification(kit::Application*, const QVariantMap& userInfo) override
    {
        opened << userInfo;
    }
};

// The fire date is the present moment, so the notification is due as soon as it is scheduled. The
// chatter name travels in the user info, where the click test reads it back from the delegate.
kit::LocalNotification note(const QString& body, const QString& chatter)
{
    kit::LocalNotification n;
    n.fireDate = kit::Clock::currentDateTime();
    n.alertBody = body;
    n.userInfo = {{"MessageType", 0}, {"ConversationChatter", chatter}};
    return n;
}

}  // namespace

class TestDesktopSession : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
    NotificationService m_service;
    // Filled by the sink that initTestCase installs and kept across tests, so counts taken from it
    // cover the whole class.
    QStringList m_log;

    // connectToBus returns the existing connection when the name is already in use, so every call
    // here shares one connection: the one that owns the service name and exports m_service.
    QDBusConnection serviceSide() { return QDBusConnection::connectToBus(m_address, "kt-test-service"); }
    void emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(args);
        QVERIFY(serviceSide().send(signal));
    }

private slots:
    void initTestCase()
    {
        const QString config = m_dir.filePath("bus.conf");
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                           "</busconfig>")
                .arg(m_dir.path())
                .toUtf8());
        file.close();
        // Without forking, the daemon stays the direct child that cleanupTestCase terminates; the
        // printed address is the only way the test learns where it listens.
        m_bus.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        QVERIFY(m_bus.waitForStarted());
        // The line may already be buffered, or still to come: each attempt waits up to 100 ms,
        // repeated until the overall limit.
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.waitForReadyRead(100), kt::test::kWaitMs);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        // The kit's session bus is this one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        // The object is exported before the name is claimed, so a caller that sees the name can
        // already reach Notify. Both happen before the desktop session starts.
        QDBusConnection service = serviceSide();
        QVERIFY(service.isConnected());
        QVERIFY(service.registerObject(kPath, &m_service, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(kService));
        kit::Log::setSink([this](const QString& line) { m_log << line; });
        kit::DesktopSession::start();
        QVERIFY(kit::DesktopSession::isStarted());
    }
    void cleanupTestCase()
    {
        // The sink captures this object, so it must be gone before m_log is.
        kit::Log::setSink(nullptr);
        kit::Application::sharedApplication().setDelegate(nullptr);
        QDBusConnection::disconnectFromBus("kt-test-service");
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    // A notification shows on the desktop with its text as plain text (the service reads
    // markup, the text may be a peer's); a click on it brings the minimised window back
    // and hands the delegate its user info; a click on another's does nothing.
    void notificationsShowOnTheDesktopAndAClickOpensTheApp()
    {
        kit::Window window;
        Delegate delegate;
        auto& app = kit::Application::sharedApplication();
        app.setDelegate(&delegate);
        window.makeKeyAndVisible();
        // Starting minimised is what gives the later isMinimized() check its meaning: only the
        // click can have restored the window.
        window.showMinimized();
        kit::LocalNotifications::scheduleLocalNotification(note("<b>小明</b>:你好", "bob"));
        QTRY_COMPARE(m_service.shown.size(), 1);
        const auto shown = m_service.shown.first();
        QCOMPARE(shown.body, QStringLiteral("&lt;b&gt;小明&lt;/b&gt;:你好"));
        // The list alternates key and label. "default" is the key that ActionInvoked carries back
        // when the notification itself is clicked.
        QCOMPARE(shown.actions, QStringList({"default", "打开"}));
        QCOMPARE(shown.summary, QGuiApplication::applicationDisplayName());
        QCOMPARE(shown.hints.value("sound-name").toString(), QStringLiteral("message-new-instant"));
        // Still in the kit's record.
        QCOMPARE(kit::LocalNotifications::scheduledLocalNotifications().size(), 1);

        // The first notification has id 40, so this one names 140, which was never given out. Both
        // signals go over one connection and arrive in this order, the foreign click first. The
        // ids stay unsigned, as the signal's signature requires.
        emitSignal(kPath, kService, "ActionInvoked", {shown.id + 100, QStringLiteral("default")});
        emitSignal(kPath, kService, "ActionInvoked", {shown.id, QStringLiteral("default")});
        QTRY_COMPARE(delegate.opened.size(), 1);
        QCOMPARE(delegate.opened.first().value("ConversationChatter").toString(), QStringLiteral("bob"));
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
        // The delegate is a local, so the application has to let go of it before it leaves scope.
        app.setDelegate(nullptr);
    }

    void aLockedScreenIsTheBackground()
    {
        using A = kit::Application;
        auto& app = A::sharedApplication();
        kit::Window window;
        window.makeKeyAndVisible();
        app.followSystemState();
        QVERIFY(app.applicationState() != A::StateBackground);
        // Nothing on this private bus owns the screen saver's name; the signal comes from the
        // test's connection and is told by its path and interface.
        emitSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
        QTRY_COMPARE(app.applicationState(), A::StateBackground);
        emitSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {false});
        QTRY_VERIFY(app.applicationState() != A::StateBackground);
        app.setApplicationState(A::StateActive);
    }

    // Where no service answers, notifications stay in the record, which the log says once,
    // in the default log too (a desktop without a notification service is the user's to know).
    void withoutAServiceTheyAreRecordedAndTheLogSaysSoOnce()
    {
        const bool debug = kit::Log::debugEnabled();
        kit::Log::setDebugEnabled(false);
        // The name is not claimed again. Test slots run in declaration order, so a test that needs
        // the service must stand above this one.
        QVERIFY(serviceSide().unregisterService(kService));
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
        const int before = m_service.shown.size();
        // Drops what earlier tests recorded, so the count at the end is 2 for the two notes
        // scheduled here.
        kit::LocalNotifications::reset();
        kit::LocalNotifications::scheduleLocalNotification(note("您有一条新消息", "bob"));
        kit::LocalNotifications::scheduleLocalNotification(note("您有一条新消息", "carol"));
        const auto said = [this] { return m_log.filter("no desktop notification service").size(); };
        QTRY_COMPARE(said(), 1);
        // Both calls have had their answer once a later round trip on the bus is back.
        QDBusConnection::sessionBus().interface()->isServiceRegistered(kService);
        // Runs the handlers of replies that came in during the blocking call above, so a second
        // log line would already be in m_log when it is counted.
        QCoreApplication::processEvents();
        QCOMPARE(said(), 1);
        QCOMPARE(kit::LocalNotifications::scheduledLocalNotifications().size(), 2);
        QCOMPARE(m_service.shown.size(), before);
        kit::Log::setDebugEnabled(debug);
    }
};

KT_TEST(TestDesktopSession)
#include "tst_DesktopSession.moc"
