#include "kit/ui/Application.h"

#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/Window.h"

#include <QGuiApplication>
#include <QLocalServer>
#include <QFile>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {
// Forwarded URLs are short; anything longer is not ours.
constexpr qint64 kMaxForwardedBytes = 64 * 1024;
constexpr int kForwardTimeoutMs = 1000;
}  // namespace

Application& Application::sharedApplication()
{
    static Application* app = new Application();
    return *app;
}

Application::Application()
{
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_state = stateFromQt(gui->applicationState());
        connect(gui, &QGuiApplication::applicationStateChanged, this, &Application::followSystem);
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
            deleteLater();
        }
        return false;
    }
};
}  // namespace

void Application::addWindow(Window* window)
{
    m_windows.removeAll(nullptr);
    if (!m_windows.contains(window))
        m_windows.append(window);
    if (FirstFrame::isHeld())
        window->installEventFilter(new FirstPaintWatch(window));
}

void Application::setKeyWindow(Window* window)
{
    m_keyWindow = window;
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

void Application::followSystem(Qt::ApplicationState state)
{
    if (!m_driven)
        moveTo(stateFromQt(state));
}

void Application::setApplicationState(State state)
{
    m_driven = true;
    moveTo(state);
}

void Application::moveTo(State target)
{
    // The platform passes through inactive between active and background.
    while (m_state != target) {
        ApplicationDelegate* d = delegate();
        if (m_state == StateActive) {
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
    post(available ? UIApplicationProtectedDataDidBecomeAvailable : UIApplicationProtectedDataWillBecomeUnavailable);
}

void Application::setApplicationIconBadgeNumber(int number)
{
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
    if (auto* d = delegate())
        return d->application_supportedInterfaceOrientationsForWindow(const_cast<Application*>(this), window);
    return InterfaceOrientationMaskPortrait;
}

bool Application::simulateOrientationChange(int orientation)
{
    if (orientation == m_orientation)
        return false;
    Window* window = m_keyWindow;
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
    emit openURLReceived(url);
    if (auto* d = delegate())
        return d->application_openURL(this, url, sourceApplication, QVariant());
    return false;
}

namespace {

// A folder only this user can enter: ours, a real folder (no link) and mode 0700.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

// Whether the process at the other end of a connected socket runs as this user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

}  // namespace

QString Application::instanceSocketPath(const QString& name)
{
    QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!isPrivateFolder(folder)) {
        folder = Files::home() + QStringLiteral("/run");
        Files::makePath(folder);
        struct stat info {};
        const QByteArray native = QFile::encodeName(folder);
        if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
            ::chmod(native.constData(), 0700);
        if (!isPrivateFolder(folder)) {
            KT_LOG(QStringLiteral("no private folder for the instance socket: ") + folder);
            return {};
        }
    }
    return folder + u'/' + name;
}

bool Application::forwardToRunningInstance(const QString& socketPath, const QList<QUrl>& urls)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kForwardTimeoutMs))
        return false;
    if (!peerIsThisUser(socket)) {
        // Someone else's listener: it gets nothing, and this start goes on by itself.
        KT_LOG(QStringLiteral("instance socket held by another user; starting normally: ") + socketPath);
        socket.abort();
        return false;
    }
    QByteArray payload;
    for (const QUrl& url : urls)
        payload += url.toEncoded() + '\n';
    socket.write(payload);
    const bool sent = socket.waitForBytesWritten(kForwardTimeoutMs) || payload.isEmpty();
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kForwardTimeoutMs);
    return sent;
}

bool Application::listenForOpenURLs(const QString& socketPath)
{
    if (m_server)
        return m_server->isListening();
    if (socketPath.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    // Only this user's own processes may hand us URLs.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath)) {
        // A socket left behind by a crashed instance, or one another listener holds in
        // our private folder: forwardToRunningInstance found nobody of ours on it.
        QLocalServer::removeServer(socketPath);
        if (!m_server->listen(socketPath)) {
            KT_LOG(QStringLiteral("Cannot listen for URLs: %1").arg(m_server->errorString()));
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            // A connection that sends nothing and stays open would hold the slot for good.
            after(socket, kForwardIdleSeconds, [socket, buffer] {
                buffer->clear();
                socket->abort();
            });
            connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
                *buffer += socket->readAll();
                if (buffer->size() > kMaxForwardedBytes) {
                    buffer->clear();
                    socket->abort();
                }
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                socket->deleteLater();
                if (buffer->size() > kMaxForwardedBytes)
                    return;
                for (const QByteArray& line : buffer->split('\n')) {
                    const QUrl url = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
                    if (url.isValid() && !url.scheme().isEmpty())
                        handleOpenURL(url);
                }
            });
        }
    });
    return true;
}

QObject* Application::nextResponder() const
{
    return dynamic_cast<QObject*>(delegate());
}

}  // namespace kit
