/*
 * Drives the shared kit::Application through what the system around it can do: state changes, a
 * window out of sight, a second start of the program, a turned device, a view laid over
 * everything. All tests act on one process-wide object, so the state tests first set the state
 * they start from, and cleanup() detaches the delegate a test kept on its stack. The socket test
 * brings its own peers: RawClient connects from this process, while ForeignListener forks a child
 * that listens as another user. There a VirtualClock moves the idle timeout, and the QTRY checks
 * run the event loop in which the listener works.
 */
#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QLineEdit>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The address is zero-filled and at most one byte less than sun_path is copied, so the name stays
// terminated. A longer path is cut, so the folders used here need short names.
sockaddr_un unixAddress(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(),
                std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    return address;
}

// A plain client of the instance socket.
struct RawClient {
    int fd = -1;
    bool connected = false;

    explicit RawClient(const QString& path) : fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        const sockaddr_un address = unixAddress(path);
        // The kernel completes a Unix connect as soon as the request is queued, before accept(),
        // so this returns although the listener lives in the same process and has not run yet.
        connected =
            fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Whether the listener has closed its end (it never writes).
    bool closedByPeer() const
    {
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        // Zero is an orderly end of file. EAGAIN means open but silent, because MSG_DONTWAIT never
        // blocks. Other errors count as closed too: Linux reports ECONNRESET when the listener
        // closes with bytes still unread, as it may with the oversized message.
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
};

// A listener on `path` that runs as the user "nobody": bound as root, then listening
// under the other user (a socket's peer credentials are taken at listen()). It counts
// the bytes its one connection sends.
struct ForeignListener {
    bool ready = false;
    pid_t pid = -1;

    explicit ForeignListener(const QString& path)
    {
        // One pipe tells the parent that the child is listening, the other carries the byte count
        // back at the end.
        int readyPipe[2], countPipe[2];
        if (::pipe(readyPipe) != 0 || ::pipe(countPipe) != 0)
            return;
        const sockaddr_un address = unixAddress(path);
        pid = ::fork();
        if (pid == 0) {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // The order matters: bind needs root, since the folder is open to its owner alone; the
            // group has to go before the user, because setgid fails once root is given up; listen
            // comes last so that the socket carries the other user's credentials.
            if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(s, 4) != 0)
                ::_exit(1);
            (void)!::write(readyPipe[1], "r", 1);
            // Blocks until someone connects, then reads until the peer closes. The total is
            // written only after that, so a count in the pipe also tells that accept() has
            // returned.
            const int c = ::accept(s, nullptr, nullptr);
            int total = 0;
            char buffer[256];
            for (ssize_t n; c >= 0 && (n = ::read(c, buffer, sizeof buffer)) > 0;)
                total += int(n);
            (void)!::write(countPipe[1], &total, sizeof total);
            ::_exit(0);
        }
        ::close(readyPipe[1]);
        ::close(countPipe[1]);
        char byte = 0;
        // The parent has closed its own write ends by now. If the child exits before it listens,
        // the pipe therefore ends, read returns 0 and ready stays false instead of this call
        // hanging.
        ready = pid > 0 && ::read(readyPipe[0], &byte, 1) == 1;
        ::close(readyPipe[0]);
        m_countFd = countPipe[0];
    }
    ~ForeignListener()
    {
        // The child may still sit in accept() when a test ends early, so it is killed, and then
        // waited for so that no zombie stays behind.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (m_countFd >= 0)
            ::close(m_countFd);
    }
    // Waits for the listener's connection to end.
    int bytesReceived()
    {
        // Blocks until the child has written its total. A child that died first, or a constructor
        // that gave up before the fork, yields -1, which cannot be mistaken for 0 bytes.
        int total = -1;
        if (::read(m_countFd, &total, sizeof total) != sizeof total)
            return -1;
        return total;
    }

private:
    int m_countFd = -1;
};

// Records what the application reports. Only becoming active and entering the background go into
// calls, so the steps between them do not show up there.
class Delegate : public QObject, public kit::ApplicationDelegate {
public:
    bool application_openURL(kit::Application*, const QUrl& url, const QString&, const QVariant&) override
    {
        opened << url;
        return true;
    }
    int application_supportedInterfaceOrientationsForWindow(kit::Application*, kit::Window*) override
    {
        // The tests flip fullScreen to change the answer while the delegate stays attached.
        return fullScreen ? kit::InterfaceOrientationMaskAll : kit::InterfaceOrientationMaskPortrait;
    }
    void applicationDidBecomeActive(kit::Application*) override { calls << "didBecomeActive"; }
    void applicationDidEnterBackground(kit::Application*) override { calls << "didEnterBackground"; }
    QList<QUrl> opened;
    QStringList calls;
    bool fullScreen = false;
};

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row, also when a failed check
    // returned early. The application outlives the delegates, which are locals of the tests, so
    // their pointer must not stay for the next test.
    void cleanup() { kit::Application::sharedApplication().setDelegate(nullptr); }

    void stateDriverPostsEachStep_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("posted");
        const QString resign = kit::UIApplicationWillResignActiveNotification;
        const QString background = kit::UIApplicationDidEnterBackgroundNotification;
        const QString foreground = kit::UIApplicationWillEnterForegroundNotification;
        const QString active = kit::UIApplicationDidBecomeActiveNotification;
        using A = kit::Application;
        // Going all the way to the background passes through the inactive step, so the resign
        // notice comes first; the way back mirrors it with the foreground notice before the active
        // one.
        QTest::newRow("active to background") << int(A::StateActive) << int(A::StateBackground)
                                              << QStringList{resign, background};
        QTest::newRow("background to active") << int(A::StateBackground) << int(A::StateActive)
                                              << QStringList{foreground, active};
        QTest::newRow("active to inactive") << int(A::StateActive) << int(A::StateInactive) << QStringList{resign};
        QTest::newRow("inactive to active") << int(A::StateInactive) << int(A::StateActive) << QStringList{active};
        // Setting the state that already holds must post nothing.
        QTest::newRow("no change") << int(A::StateActive) << int(A::StateActive) << QStringList{};
    }

    void stateDriverPostsEachStep()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, posted);
        auto& app = kit::Application::sharedApplication();
        // Set before the observers are added, so that reaching the starting state leaves nothing
        // in seen.
        app.setApplicationState(kit::Application::State(from));
        QObject observer;
        QStringList seen;
        for (const QString& name :
             {kit::UIApplicationWillResignActiveNotification, kit::UIApplicationDidEnterBackgroundNotification,
              kit::UIApplicationWillEnterForegroundNotification, kit::UIApplicationDidBecomeActiveNotification})
            kit::NotificationCenter::defaultCenter().addObserver(&observer, name, [&](const kit::Notification& n) {
                // A failing QCOMPARE returns from the lambda only. The name is then not recorded,
                // and the order check below fails as well.
                QCOMPARE(n.object, &app);
                seen << n.name;
            });
        app.setApplicationState(kit::Application::State(to));
        // Compares the order as well as the set of notices.
        QCOMPARE(seen, posted);
        QCOMPARE(int(app.applicationState()), to);
    }

    void delegateHearsStateChangesAndQtStatesMap()
    {
        auto& app = kit::Application::sharedApplication();
        Delegate delegate;
        // The delegate is attached after this step, so that calls holds only the two changes that
        // follow.
        app.setApplicationState(kit::Application::StateActive);
        app.setDelegate(&delegate);
        app.setApplicationState(kit::Application::StateBackground);
        app.setApplicationState(kit::Application::StateActive);
        QCOMPARE(delegate.calls, QStringList({"didEnterBackground", "didBecomeActive"}));
        QCOMPARE(kit::Application::stateFromQt(Qt::ApplicationSuspended), kit::Application::StateBackground);
        QCOMPARE(kit::Application::stateFromQt(Qt::ApplicationInactive), kit::Application::StateInactive);
    }

    // A desktop tells a minimised or hidden window only as an inactive application: the
    // main window out of sight, or a locked screen, is the background, and its return
    // the way back to the front.
    void mainWindowOutOfSightIsTheBackground_data()
    {
        QTest::addColumn<QString>("away");
        QTest::newRow("minimised") << "minimise";
        QTest::newRow("hidden") << "hide";
        QTest::newRow("screen locked") << "lock";
    }
    void mainWindowOutOfSightIsTheBackground()
    {
        QFETCH(QString, away);
        using A = kit::Application;
        auto& app = A::sharedApplication();
        app.setApplicationState(A::StateActive);
        // A main window that was never shown is still being set up, not away.
        auto unshown = std::make_unique<kit::Window>();
        // Key but never shown: followSystemState() has to tell this from a window that was shown
        // and then hidden. It is destroyed before the real window takes its place.
        unshown->makeKeyWindow();
        app.followSystemState();
        QVERIFY(app.applicationState() != A::StateBackground);
        unshown.reset();

        kit::Window window;
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(app.applicationState() != A::StateBackground);
        // Added once the window is exposed, so notices posted while it was being shown are not
        // counted.
        QObject observer;
        QStringList seen;
        for (const QString& name : {kit::UIApplicationDidEnterBackgroundNotification,
                                    kit::UIApplicationWillEnterForegroundNotification})
            kit::NotificationCenter::defaultCenter().addObserver(
                &observer, name, [&](const kit::Notification& n) { seen << n.name; });
        if (away == "minimise")
            window.showMinimized();
        else if (away == "hide")
            window.hide();
        else
            app.setScreenLocked(true);
        // A plain QCOMPARE without running the event loop: the state must have changed by the time
        // the call that took the window away returns.
        QCOMPARE(app.applicationState(), A::StateBackground);
        QCOMPARE(seen, QStringList{kit::UIApplicationDidEnterBackgroundNotification});

        if (away == "minimise")
            window.showNormal();
        else if (away == "hide")
            window.show();
        else
            app.setScreenLocked(false);
        QCOMPARE(seen, QStringList({kit::UIApplicationDidEnterBackgroundNotification,
                                    kit::UIApplicationWillEnterForegroundNotification}));
        // Coming back leads to whatever Qt reports at that moment, which depends on the platform
        // the test runs on, so no fixed state is expected here.
        QCOMPARE(app.applicationState(), A::stateFromQt(qApp->applicationState()));
        app.setApplicationState(A::StateActive);
    }

    void instanceSocketLivesInAPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime");  // what XDG_RUNTIME_DIR holds
        QTest::addColumn<bool>("usedAsIs");
        // The runtime folder is taken as it is only when nobody but its owner can enter it; the
        // other two rows expect the run folder under the home directory.
        QTest::newRow("private runtime folder") << "private" << true;
        QTest::newRow("runtime folder others can enter") << "open" << false;
        QTest::newRow("no runtime folder") << "" << false;
    }
    void instanceSocketLivesInAPrivateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, usedAsIs);
        QTemporaryDir root;
        kit::Files::setHome(root.filePath("home"));
        const QString folder = root.filePath("runtime");
        QVERIFY(QDir().mkpath(folder));
        // Qt keeps one hex digit each for owner, user, group and other, so 0x7777 lets everybody
        // read, write and enter.
        QFile::setPermissions(folder, runtime == "private" ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           : QFile::Permissions(0x7777));
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.isEmpty() ? QByteArray() : folder.toLocal8Bit());
        const QString path = kit::Application::instanceSocketPath("app.socket");
        // This and the next call come before the checks, because a failing QCOMPARE returns at
        // once and would leave the changed environment and home to later tests.
        qputenv("XDG_RUNTIME_DIR", saved);
        kit::Files::setHome({});
        const QString expected = usedAsIs ? folder : root.filePath("home") + "/run";
        QCOMPARE(path, expected + "/app.socket");
        // 0x0077 picks the group and other digits; none of their bits may be set. In the fallback
        // rows this also shows that the run folder was created, and created private.
        QCOMPARE(QFileInfo(expected).permissions() & 0x0077, QFile::Permissions());
    }

    // A second start hands its URLs over only to a listener of this user; a socket
    // someone else listens on, or a stale one, gets nothing, and this instance takes the
    // name over. A connection that sends too much, or nothing for a few seconds, is closed.
    void singleInstanceSocket()
    {
        auto& app = kit::Application::sharedApplication();
        Delegate delegate;
        app.setDelegate(&delegate);
        QTemporaryDir folder;
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString path = folder.filePath("app.socket");
        // No socket file exists yet, so there is nobody to hand the URL to.
        QVERIFY(!kit::Application::forwardToRunningInstance(path, {QUrl("kthotspot://safepay/?x=1")}));

        // Only root can switch the child to another user, so this part is skipped for ordinary
        // accounts.
        if (::geteuid() == 0) {
            ForeignListener foreign(path);
            QVERIFY(foreign.ready);
            QVERIFY(!kit::Application::forwardToRunningInstance(path, {QUrl("kthotspot://safepay/?x=1")}));
            // The count arrives once the child's connection has ended: 0 says that not one byte of
            // the URL left this process.
            QCOMPARE(foreign.bytesReceived(), 0);
        }

        // What a crashed instance leaves behind: a socket file nobody listens on.
        if (!QFileInfo::exists(path)) {
            // Closing a bound Unix socket leaves its file in place, which is just the state needed
            // here. A file left by the foreign listener serves equally well.
            const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = unixAddress(path);
            QVERIFY(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
            ::close(stale);
        }
        QVERIFY(!kit::Application::forwardToRunningInstance(path, {QUrl("kthotspot://safepay/?x=1")}));

        // A bare bind to a name that exists fails with EADDRINUSE, so listening here also proves
        // that the stale file gets replaced.
        QVERIFY(app.listenForOpenURLs(path));
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFile::Permissions());
        // Nothing else is left in the folder.
        QCOMPARE(QDir(folder.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"app.socket"});
        QVERIFY(kit::Application::forwardToRunningInstance(
            path, {QUrl("kthotspot://safepay/?result=9000"), QUrl("wx1234://pay/?ret=0")}));
        // The listener runs in this process, so the URLs reach the delegate only while the event
        // loop turns, which QTRY takes care of.
        QTRY_COMPARE(delegate.opened.size(), 2);
        QCOMPARE(delegate.opened[0], QUrl("kthotspot://safepay/?result=9000"));
        QCOMPARE(delegate.opened[1].scheme(), QString("wx1234"));

        kit::VirtualClock clock;
        // Past 64 KiB the listener closes the connection and hands nothing on.
        {
            RawClient large(path);
            QVERIFY(large.connected);
            QByteArray payload;
            // Each line is 17 + 1000 + 1 = 1018 bytes. 64 lines make 65152, still below 65536, so
            // the loop stops after 65 lines with 66170 bytes, just past the limit.
            while (payload.size() <= 64 * 1024)
                payload += "kthotspot://open/" + QByteArray(1000, 'a') + "\n";
            // The listener cannot read while this thread sends, so the whole payload has to fit
            // the socket buffer. MSG_NOSIGNAL turns a closed peer into an error instead of a
            // SIGPIPE that would end the test program.
            QCOMPARE(::send(large.fd, payload.constData(), size_t(payload.size()), MSG_NOSIGNAL),
                     ssize_t(payload.size()));
            QTRY_VERIFY(large.closedByPeer());
            QCOMPARE(delegate.opened.size(), 2);
        }

        const int pending = clock.pendingCount();
        RawClient idle(path);
        QVERIFY(idle.connected);
        // Waits until the listener has accepted and started its timer. Advancing the clock earlier
        // would move time past a timer that does not exist yet.
        QTRY_COMPARE(clock.pendingCount(), pending + 1);
        // Half a second short of the limit the connection must still be open; the next half second
        // reaches the limit exactly.
        clock.advance(kit::Application::kForwardIdleSeconds - 0.5);
        QVERIFY(!idle.closedByPeer());
        clock.advance(0.5);
        QTRY_VERIFY(idle.closedByPeer());
        QCOMPARE(delegate.opened.size(), 2);
    }

    void orientationFollowsTheDelegateMask()
    {
        auto& app = kit::Application::sharedApplication();
        Delegate delegate;
        app.setDelegate(&delegate);
        kit::Window window;
        window.makeKeyWindow();
        QCOMPARE(app.supportedInterfaceOrientationsForWindow(&window), 2);
        // The mask holds portrait alone, so a turn to landscape is refused.
        QVERIFY(!app.simulateOrientationChange(kit::InterfaceOrientationLandscapeLeft));
        delegate.fullScreen = true;
        // 30 is 2 + 4 + 8 + 16, so the portrait bit 2 from above is still among them. The mask is
        // asked for again rather than remembered from the first call.
        QCOMPARE(app.supportedInterfaceOrientationsForWindow(&window), 30);
    }

    void overlayTakesEveryTouchAndKey()
    {
        kit::Window window;
        window.makeKeyAndVisible();
        auto* field = new QLineEdit(&window);
        field->setGeometry(20, 100, 200, 30);
        field->show();
        // Without an active window the field gets no focus, and the later check that it lost the
        // focus would prove nothing.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QTest::keyClicks(field, "ab");
        QCOMPARE(field->text(), QString("ab"));

        auto* dim = new kit::View;
        dim->setBackgroundColor(QColor(0, 0, 0, 102));
        kit::Application::sharedApplication().addOverlay(dim);
        // The view was created without a frame; adding it as an overlay stretches it over the
        // window.
        QCOMPARE(dim->frame(), window.bounds());
        QVERIFY(!field->hasFocus());
        // The point (30, 110) lies inside the field, which spans 20 to 220 and 100 to 130, so the
        // overlay has to be on top of it.
        QCOMPARE(window.childAt(30, 110), dim);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(30, 110));
        // The keys go to whatever widget holds the focus now, as real typing would, not to the
        // field directly.
        QTest::keyClicks(QApplication::focusWidget(), "cd");
        QCOMPARE(field->text(), QString("ab"));
    }

    void recordedPlatformState()
    {
        auto& app = kit::Application::sharedApplication();
        QSignalSpy badge(&app, &kit::Application::iconBadgeNumberChanged);
        app.setApplicationIconBadgeNumber(7);
        QCOMPARE(app.applicationIconBadgeNumber(), 7);
        QCOMPARE(badge.size(), 1);
        // Several requests in flight: the first answer switches the indicator off.
        app.setNetworkActivityIndicatorVisible(true);
        // The second request must not be counted: on, on, off ends in off.
        app.setNetworkActivityIndicatorVisible(true);
        app.setNetworkActivityIndicatorVisible(false);
        QVERIFY(!app.isNetworkActivityIndicatorVisible());
        QVERIFY(!kit::Application::canOpenSettings());
        // The badge belongs to the shared application, so it is cleared for the tests that follow,
        // after the signal count was checked.
        app.setApplicationIconBadgeNumber(0);
    }
};

KT_TEST(TestApplication)
#include "tst_Application.moc"
