/*
 * Keeps one application object that turns window events, Qt's application state and the screen
 * lock into a stepwise life cycle, and passes URLs between processes over a local socket. System
 * changes go through followSystem to moveTo, which tells the delegate, posts a notification and
 * emits a signal for each step; a driven state shuts the system out until it is released.
 * listenForOpenURLs counts on forwardToRunningInstance having been tried first, since it may
 * delete the socket file it finds. Forwarded lines are collected per connection and end in
 * handleOpenURL.
 */
#include "kit/ui/Application.h"

#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/Window.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kit {

Application& Application::sharedApplication()
{
    // Created on first use and not deleted here. The first call should come after the
    // QGuiApplication exists, because the constructor looks for it only once.
    static Application* app = new Application();
    return *app;
}

Application::Application()
{
    // The starting state is taken over silently, with no delegate call or notification. Without a
    // QGuiApplication the state stays inactive and Qt's later changes are not connected.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_state = stateFromQt(gui->applicationState());
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this] { followSystem(); });
    }
}

Application::State Application::stateFromQt(Qt::ApplicationState state)
{
    switch (state) {
        case Qt::ApplicationActive:
            return StateActive;
        case Qt::ApplicationInactive:
            return StateInactive;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            return StateBackground;
    }
    return StateInactive;
}

QList<Window*> Application::windows() const
{
    // A window that was destroyed without being removed leaves a null QPointer behind, which is
    // skipped here.
    QList<Window*> out;
    for (const auto& w : m_windows)
        if (w)
            out.append(w);
    return out;
}

namespace {
// Tells the start-up gate when a window has painted its first frame.
class FirstPaintWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            FirstFrame::painted();
            watched->removeEventFilter(this);
            // Deleted later, not at once, because this object's own eventFilter is still running.
            deleteLater();
        }
        return false;
    }
};
}  // namespace

void Application::addWindow(Window* window)
{
    // Dropping dead entries first keeps the list in order of registration. Adding a window again
    // leaves it at its old place, so it does not become the overlay host by that.
    m_windows.removeAll(nullptr);
    if (!m_windows.contains(window))
        m_windows.append(window);
    if (FirstFrame::isHeld())
        window->installEventFilter(new FirstPaintWatch(window));
    // Minimising, hiding and showing the main window move the state.
    window->installEventFilter(this);
}

void Application::removeWindow(Window* window)
{
    window->removeEventFilter(this);
    m_windows.removeAll(window);
    m_windows.removeAll(nullptr);
}

Window* Application::keyWindow() const
{
    return m_keyWindow;
}

void Application::setKeyWindow(Window* window)
{
    m_keyWindow = window;
    // Without a delegate window the key window counts as the main one, so a new key window can
    // change the state.
    followSystem();
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on each registered window, but only the main one moves the state. It answers
    // false so that the window still gets the event.
    const auto type = event->type();
    if ((type == QEvent::WindowStateChange || type == QEvent::Show || type == QEvent::Hide) &&
        watched == delegateWindow())
        followSystem();
    return false;
}

Window* Application::delegateWindow() const
{
    if (auto* d = delegate())
        if (Window* w = d->window())
            return w;
    return m_keyWindow;
}

ViewController* Application::rootViewController() const
{
    Window* w = delegateWindow();
    return w ? w->rootViewController() : nullptr;
}

void Application::setRootViewController(ViewController* controller)
{
    if (Window* w = delegateWindow())
        w->setRootViewController(controller);
}

Window* Application::overlayHost() const
{
    const auto all = windows();
    return all.isEmpty() ? nullptr : all.last();
}

void Application::addOverlay(QWidget* overlay)
{
    Window* host = overlayHost();
    if (!overlay || !host)
        return;
    if (auto* view = qobject_cast<View*>(overlay)) {
        host->addSubview(view);
        view->setFrame(host->bounds());
    } else {
        // Reparenting a plain widget hides it, so it has to be shown again after it has its
        // geometry and its place on top.
        overlay->setParent(host);
        overlay->setGeometry(host->rect());
        overlay->raise();
        overlay->show();
    }
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    overlay->setFocusPolicy(Qt::StrongFocus);
    overlay->setFocus(Qt::OtherFocusReason);
}

void Application::post(const QString& name)
{
    NotificationCenter::defaultCenter().post(name, this);
}

Application::State Application::systemState() const
{
    const Window* main = delegateWindow();
    // A window never shown yet is being set up, not put away.
    const bool away = main && (main->isMinimized() ||
                               (main->isHidden() && main->testAttribute(Qt::WA_WState_ExplicitShowHide)));
    // Being out of sight or locked outranks what Qt reports: a minimised window counts as
    // background even while Qt says inactive.
    if (away || m_screenLocked)
        return StateBackground;
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return gui ? stateFromQt(gui->applicationState()) : StateInactive;
}

void Application::followSystem()
{
    if (!m_driven)
        moveTo(systemState());
}

void Application::setApplicationState(State state)
{
    // Set before the move, so that window events or lock changes arriving during the callbacks
    // cannot pull the state elsewhere.
    m_driven = true;
    moveTo(state);
}

void Application::followSystemState()
{
    m_driven = false;
    followSystem();
}

void Application::setScreenLocked(bool locked)
{
    // Recorded even while the state is driven, so that followSystemState finds the current lock
    // when the driver lets go.
    m_screenLocked = locked;
    followSystem();
}

void Application::openFromLocalNotification(const QVariantMap& userInfo)
{
    if (Window* main = delegateWindow()) {
        // Only the minimised bit is cleared, so a maximised window comes back maximised.
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        main->show();
        main->raise();
        main->activateWindow();
    }
    if (auto* d = delegate())
        d->application_didReceiveLocalNotification(this, userInfo);
}

// Goes one step per pass until the target is reached. Active to background takes two passes:
// active to inactive, then inactive to background; the way back runs through inactive too. State
// and delegate are read anew in each pass, because a callback may change either. If a callback
// moves the state itself, that inner move finishes first and this loop then goes on to its own
// target.
void Application::moveTo(State target)
{
    // The platform passes through inactive between active and background.
    while (m_state != target) {
        ApplicationDelegate* d = delegate();
        if (m_state == StateActive) {
            // The "will" callbacks run before the state changes and the "did" callbacks after it,
            // so a delegate that asks for applicationState() here still reads active.
            // Notifications and the signal always see the new state.
            if (d)
                d->applicationWillResignActive(this);
            m_state = StateInactive;
            post(UIApplicationWillResignActiveNotification);
        } else if (m_state == StateBackground) {
            if (d)
                d->applicationWillEnterForeground(this);
            m_state = StateInactive;
            post(UIApplicationWillEnterForegroundNotification);
        } else if (target == StateActive) {
            m_state = StateActive;
            if (d)
                d->applicationDidBecomeActive(this);
            post(UIApplicationDidBecomeActiveNotification);
        } else {
            m_state = StateBackground;
            if (d)
                d->applicationDidEnterBackground(this);
            post(UIApplicationDidEnterBackgroundNotification);
        }
        emit applicationStateChanged(m_state);
    }
}

bool Application::finishLaunching(const QVariantMap& options)
{
    // Without a delegate the launch counts as accepted. A refusal is returned to the caller but
    // does not hold back the notification.
    bool ok = true;
    if (auto* d = delegate())
        ok = d->application_didFinishLaunchingWithOptions(this, options);
    post(UIApplicationDidFinishLaunchingNotification);
    return ok;
}

void Application::simulateMemoryWarning()
{
    if (auto* d = delegate())
        d->applicationDidReceiveMemoryWarning(this);
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

void Application::terminate()
{
    if (auto* d = delegate())
        d->applicationWillTerminate(this);
    post(UIApplicationWillTerminateNotification);
}

void Application::setProtectedDataAvailable(bool available)
{
    post(available ? UIApplicationProtectedDataDidBecomeAvailable
                   : UIApplicationProtectedDataWillBecomeUnavailable);
}

void Application::setApplicationIconBadgeNumber(int number)
{
    // Setting the same number again emits nothing, unlike the status bar and network setters,
    // which emit on each call.
    if (m_badge == number)
        return;
    m_badge = number;
    emit iconBadgeNumberChanged(number);
}

void Application::setStatusBarHidden(bool hidden, int)
{
    m_statusBarHidden = hidden;
    emit statusBarChanged();
}

void Application::setStatusBarStyle(StatusBarStyle style, bool)
{
    m_statusBarStyle = style;
    emit statusBarChanged();
}

void Application::setNetworkActivityIndicatorVisible(bool visible)
{
    m_networkActivity = visible;
    emit networkActivityIndicatorChanged(visible);
}

int Application::supportedInterfaceOrientationsForWindow(Window* window) const
{
    // The delegate's method takes a non-const application, hence the cast in this const method.
    // Without a delegate only portrait is allowed.
    if (auto* d = delegate())
        return d->application_supportedInterfaceOrientationsForWindow(const_cast<Application*>(this), window);
    return InterfaceOrientationMaskPortrait;
}

bool Application::simulateOrientationChange(int orientation)
{
    if (orientation == m_orientation)
        return false;
    Window* window = m_keyWindow;
    // An orientation is the index of its bit in the mask: orientation 3 asks for 1 << 3, which is
    // 8. The delegate is asked first, also when there is no key window, and then the top screen
    // must allow the same bit.
    if (!(supportedInterfaceOrientationsForWindow(window) & (1 << orientation)))
        return false;
    ViewController* root = window ? window->rootViewController() : nullptr;
    // The screen on top decides: the top-most presented one, else the root.
    ViewController* top = root;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    if (top && (!top->shouldAutorotate() || !(top->supportedInterfaceOrientations() & (1 << orientation))))
        return false;
    const int from = m_orientation;
    const double duration = 0.3;
    // The first hook still reads the old value from statusBarOrientation(), the two after it the
    // new one. The duration is only passed on: nothing here waits, and the three hooks run
    // directly one after another.
    if (top)
        top->willRotateToInterfaceOrientation(orientation, duration);
    m_orientation = orientation;
    if (top) {
        top->willAnimateRotationToInterfaceOrientation(orientation, duration);
        top->didRotateFromInterfaceOrientation(from);
    }
    return true;
}

bool Application::openURL(const QUrl& url)
{
    return UrlOpener::openURL(url);
}

bool Application::canOpenURL(const QUrl& url) const
{
    return UrlOpener::canOpenURL(url);
}

bool Application::handleOpenURL(const QUrl& url, const QString& sourceApplication)
{
    // The signal goes out for each URL, whether or not a delegate exists or accepts it; the return
    // value is the delegate's answer alone.
    emit openURLReceived(url);
    if (auto* d = delegate())
        return d->application_openURL(this, url, sourceApplication, QVariant());
    return false;
}

namespace {

// Forwarded URLs are short; anything longer is not ours.
constexpr qint64 kMaxForwardedBytes = 64 * 1024;
// Given to connecting and to writing separately, so one forward can take about 2000 ms in the
// worst case.
constexpr int kForwardTimeoutMs = 1000;
// Once this queue is full, a non-blocking connect fails with EAGAIN, which connectBefore answers
// by trying again.
constexpr int kListenBacklog = 50;

// A file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it from then on; the destructor finds -1
    // and does nothing.
    int release() { return std::exchange(m_fd, -1); }
    // Closes the one held, and holds `fd` from now on.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A name without a folder lives in the temporary folder.
QByteArray socketFile(const QString& name)
{
    return QFile::encodeName(name.startsWith(u'/') ? name : QDir::cleanPath(QDir::tempPath()) + u'/' + name);
}

// The address of the socket file `path`, which must leave `spare` bytes of the field free
// (else errno tells ENAMETOOLONG).
bool socketAddress(const QByteArray& path, sockaddr_un& address, size_t spare = 1)
{
    // Zeroing the whole address first ends the copied path with a zero byte, as long as `spare` is
    // at least 1. With Linux's 108-byte field, a spare of 1 admits paths of up to 107 bytes and a
    // spare of 2 up to 106. An empty path is refused with the same error.
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) + spare > sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

int remainingMs(const QDeadlineTimer& deadline)
{
    // A deadline without end reports -1, which poll() would take as waiting forever; the clamp
    // turns it into no wait.
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// Connects the non-blocking `fd` within `deadline`; a listener whose queue is full is
// tried again until then.
bool connectBefore(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline)
{
    for (;;) {
        // A connect repeated after an interruption can find the connection already made, and
        // EISCONN then means success.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
            errno == EISCONN)
            return true;
        if (errno == EINTR)
            continue;
        // Other errors, such as a refused connection or a missing file, fail at once instead of
        // using up the time. The poll below has no descriptors and serves as a sleep of at most 10
        // ms, cut to what is left of the deadline.
        if (errno != EAGAIN || deadline.hasExpired())
            return false;
        ::poll(nullptr, 0, std::min(10, remainingMs(deadline)));
    }
}

// Writes all of `data` to the non-blocking `fd` within `deadline`.
bool writeBefore(int fd, const QByteArray& data, const QDeadlineTimer& deadline)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // A send may take only part of the data: if 4096 of 5000 bytes went out, the next one
        // starts at offset 4096. MSG_NOSIGNAL turns a peer that has closed into an EPIPE error,
        // where SIGPIPE would end the process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || deadline.hasExpired())
            return false;
        // The result of the wait is not needed: the next send shows whether there is room, and the
        // deadline is checked only after that last attempt.
        pollfd ready{fd, POLLOUT, 0};
        ::poll(&ready, 1, remainingMs(deadline));
    }
    return true;
}

// A folder only this user can enter: ours, a real folder (no link) and mode 0700.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // lstat looks at a link itself, so a link to a folder fails the first test. The mode must
    // match exactly: 0750 fails for being too open, and 0500 for lacking the owner's write bit.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

// Whether the process at the other end of a connected socket runs as this user.
bool peerIsThisUser(int fd)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // For a connecting socket the kernel reports the credentials the listener had when it called
    // listen(), not anything the peer sends.
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

// Hands each line that is a URL with a scheme to the application.
void openForwardedURLs(Application& application, const QByteArray& received)
{
    // Each forwarded URL ends with a newline, so "a:b\n" splits into "a:b" and an empty piece. The
    // empty piece makes an invalid URL and is skipped, as is a line without a scheme.
    for (const QByteArray& line : received.split('\n')) {
        const QUrl url = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            application.handleOpenURL(url);
    }
}

// One connection to the instance socket: what it sends until it closes is handed on.
class ForwardedConnection : public QObject {
public:
    // Takes ownership of `fd`. The time limit is set once, on acceptance, and data that arrives
    // does not extend it.
    ForwardedConnection(int fd, QObject* parent, Application& application)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read, this), m_application(application)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readAvailable(); });
        // A connection that sends nothing and stays open would hold the slot for good.
        after(this, Application::kForwardIdleSeconds, [this] { drop(); });
    }

private:
    void readAvailable()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd.get(), chunk, sizeof chunk);
            if (n > 0) {
                m_received.append(chunk, qsizetype(n));
                // Checked after each chunk, so exactly 65536 bytes still pass and the buffer
                // outgrows the limit by one chunk at most. Going over discards everything
                // received, not just the excess.
                if (m_received.size() > kMaxForwardedBytes)
                    return drop();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Nothing more for now: the part received stays in m_received, and the notifier calls
            // again when more arrives.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // Closed by the other end: what came is complete.
            const QByteArray received = std::exchange(m_received, {});
            // Everything needed is moved to locals before drop(). Handling a URL runs the
            // application's code, and should that run an event loop, this object may be deleted
            // meanwhile; no member is touched afterwards.
            Application& application = m_application;
            drop();
            openForwardedURLs(application, received);
            return;
        }
    }
    // Closes without handing anything on.
    void drop()
    {
        // The notifier is stopped before the descriptor closes, since the system may give the same
        // number to another file. Deletion is deferred because the call can come from the
        // notifier's own signal. A second call before the deletion does no harm.
        m_notifier.setEnabled(false);
        m_fd.reset();
        m_received.clear();
        deleteLater();
    }

    // Declared before the notifier, so that it is destroyed after it: the descriptor stays open
    // for as long as it is being watched.
    Descriptor m_fd;
    QSocketNotifier m_notifier;
    Application& m_application;
    QByteArray m_received;
};

}  // namespace

// The instance socket's listening end.
class OpenURLListener : public QObject {
public:
    explicit OpenURLListener(Application& application) : QObject(&application), m_application(application) {}
    ~OpenURLListener() override { close(); }

    bool isListening() const { return m_fd.get() >= 0; }
    QString errorString() const { return m_error; }

    // Binds under a temporary name, makes the socket owner-only and only then moves it to
    // its name: nobody can connect before it is private, and a socket left there is
    // replaced. In a folder nobody else may enter, the temporary name lies beside the
    // socket's; elsewhere, in a fresh folder of our own (removed after, which costs more:
    // some disks are told at once of the freed block).
    bool listen(const QString& name)
    {
        const QByteArray path = socketFile(name);
        sockaddr_un address{};
        if (!socketAddress(path, address, 2)) {
            m_error = errorText(errno);
            return false;
        }
        const QString parent = QFileInfo(QFile::decodeName(path)).absolutePath();
        QByteArray folder;
        QByteArray temporary;
        if (isPrivateFolder(parent)) {
            temporary = QFile::encodeName(parent) + "/." +
                        QByteArray::number(QRandomGenerator::global()->generate64(), 36).left(6);
        } else {
            // mkdtemp replaces the X's in this buffer with a unique name and creates the folder
            // with mode 0700.
            folder = QFile::encodeName(parent) + "/XXXXXX";
            if (!::mkdtemp(folder.data())) {
                m_error = errorText(errno);
                return false;
            }
            temporary = folder + "/s";
        }
        Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        // The temporary path can be longer than the final one, so its length is checked on its
        // own.
        const bool bound = fd.get() >= 0 && socketAddress(temporary, address) &&
                           ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        // Listening starts before the rename, so whoever finds the socket under its final name can
        // already connect. The chain stops at the first step that fails, which leaves that step's
        // error in errno.
        const bool ok = bound && ::listen(fd.get(), kListenBacklog) == 0 &&
                        ::chmod(temporary.constData(), 0700) == 0 &&
                        ::rename(temporary.constData(), path.constData()) == 0;
        // errno is read here because the unlink and rmdir below may overwrite it.
        m_error = ok ? QString() : errorText(errno);
        // Only a name this call bound is taken away.
        if (bound && !ok)
            ::unlink(temporary.constData());
        // The folder is empty by now, its socket either renamed away or unlinked, as rmdir
        // requires.
        if (!folder.isEmpty())
            ::rmdir(folder.constData());
        if (!ok)
            return false;
        // Only full success passes the descriptor on to the member; on the failure paths the local
        // one closes it.
        m_fd.reset(fd.release());
        m_path = path;
        m_notifier = new QSocketNotifier(m_fd.get(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptPending(); });
        return true;
    }

private:
    void acceptPending()
    {
        // Takes all waiting connections in one go, until accept4 reports that none is left.
        for (;;) {
            const int fd = ::accept4(m_fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                // The connection belongs to the listener: it deletes itself when done, or goes
                // with the listener.
                new ForwardedConnection(fd, this, m_application);
                continue;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the listener gives up rather than spin.
                KT_WARN(QStringLiteral("Cannot accept forwarded URLs: %1").arg(errorText(errno)));
                close();
            }
            return;
        }
    }
    // Stops listening and takes the socket's name away.
    void close()
    {
        delete m_notifier;
        m_notifier = nullptr;
        m_fd.reset();
        // m_path is set only after a successful listen, so a listener that failed never removes a
        // socket file that belongs to someone else.
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
        m_path.clear();
    }

    Application& m_application;
    Descriptor m_fd;
    QByteArray m_path;
    QSocketNotifier* m_notifier = nullptr;
    QString m_error;
};

QString Application::instanceSocketPath(const QString& name)
{
    QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!isPrivateFolder(folder)) {
        folder = Files::home() + QStringLiteral("/run");
        Files::makePath(folder);
        struct stat info {};
        const QByteArray native = QFile::encodeName(folder);
        // chmod follows links, so it runs only once lstat has shown a real folder owned by this
        // user. The check after it decides by the folder's actual state, which also covers a
        // makePath or chmod that failed.
        if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
            ::chmod(native.constData(), 0700);
        if (!isPrivateFolder(folder)) {
            KT_WARN(QStringLiteral("no private folder for the instance socket: ") + folder);
            return {};
        }
    }
    return folder + u'/' + name;
}

// False tells the caller that nothing was handed over in full and that it should start normally.
// True means that the socket took all the bytes, not that the other instance accepted the URLs; an
// empty list is true once the connection stands.
bool Application::forwardToRunningInstance(const QString& socketPath, const QList<QUrl>& urls)
{
    if (socketPath.isEmpty())
        return false;
    sockaddr_un address{};
    if (!socketAddress(socketFile(socketPath), address))
        return false;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0 || !connectBefore(socket.get(), address, QDeadlineTimer(kForwardTimeoutMs)))
        return false;
    if (!peerIsThisUser(socket.get())) {
        // Someone else's listener: it gets nothing, and this start goes on by itself.
        KT_WARN(QStringLiteral("instance socket held by another user; starting normally: ") + socketPath);
        return false;
    }
    QByteArray payload;
    // Encoding leaves no raw newline inside a URL, so the newline can separate them. The receiver
    // acts only when the socket closes, which the Descriptor does on return.
    for (const QUrl& url : urls)
        payload += url.toEncoded() + '\n';
    return writeBefore(socket.get(), payload, QDeadlineTimer(kForwardTimeoutMs));
}

bool Application::listenForOpenURLs(const QString& socketPath)
{
    // The listener is made once. Later calls only report whether it still listens, whatever path
    // they pass, and start no new attempt.
    if (m_listener)
        return m_listener->isListening();
    if (socketPath.isEmpty())
        return false;
    // Only this user's own processes may hand us URLs: the socket is owner-only.
    m_listener = new OpenURLListener(*this);
    if (!m_listener->listen(socketPath)) {
        // A socket left behind by a crashed instance, or one another listener holds in
        // our private folder: forwardToRunningInstance found nobody of ours on it.
        ::unlink(socketFile(socketPath).constData());
        if (!m_listener->listen(socketPath)) {
            KT_WARN(QStringLiteral("Cannot listen for URLs: %1").arg(m_listener->errorString()));
            return false;
        }
    }
    return true;
}

QObject* Application::nextResponder() const
{
    // A delegate need not be a QObject: the cast finds one that is also derived from it and gives
    // null otherwise, or when no delegate is set.
    return dynamic_cast<QObject*>(delegate());
}

}  // namespace kit
