#pragma once

#include "kit/ui/Responder.h"
#include "kit/ui/ViewController.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

// The application object: its windows, its state with the nine life-cycle
// notifications, the icon badge and the status bar (recorded state, since a desktop has
// neither), orientation, and the entry point for URLs opened from outside.
// A desktop reports a minimised or hidden window only as an inactive application: the
// state counts the main window out of sight (minimised, or hidden after it was shown)
// and a locked screen as the background, and their end as the way back to the front.
namespace kit {

class Application;
class OpenURLListener;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual Window* window() const { return nullptr; }
    virtual bool application_didFinishLaunchingWithOptions(Application*, const QVariantMap&) { return true; }
    virtual bool application_openURL(Application*, const QUrl&, const QString& sourceApplication,
                                     const QVariant& annotation)
    {
        Q_UNUSED(sourceApplication);
        Q_UNUSED(annotation);
        return false;
    }
    virtual int application_supportedInterfaceOrientationsForWindow(Application*, Window*)
    {
        return InterfaceOrientationMaskPortrait;
    }
    virtual void applicationWillResignActive(Application*) {}
    virtual void applicationDidEnterBackground(Application*) {}
    virtual void applicationWillEnterForeground(Application*) {}
    virtual void applicationDidBecomeActive(Application*) {}
    virtual void applicationWillTerminate(Application*) {}
    virtual void application_didReceiveLocalNotification(Application*, const QVariantMap& userInfo)
    {
        Q_UNUSED(userInfo);
    }
    virtual void applicationDidReceiveMemoryWarning(Application*) {}
};

class Application : public QObject, public Responder {
    Q_OBJECT
public:
    enum State { StateActive = 0, StateInactive = 1, StateBackground = 2 };
    enum StatusBarStyle { StatusBarStyleDefault = 0, StatusBarStyleLightContent = 1 };

    static Application& sharedApplication();
    static State stateFromQt(Qt::ApplicationState state);

    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }

    // Live windows in creation order; the last one hosts dialogs and sheets.
    QList<Window*> windows() const;
    Window* keyWindow() const;
    // The application delegate's window (whose root screen start-up and log-in swap),
    // or the key window when the delegate has none.
    Window* delegateWindow() const;
    ViewController* rootViewController() const;
    void setRootViewController(ViewController* controller);
    // Where overlays go (notice boxes, dialogs, the loading view): the last window.
    // An overlay that covers it takes every touch meant for what lies below.
    Window* overlayHost() const;
    // Puts `overlay` over the whole host, on top, and takes the keyboard focus from
    // whatever field lies below: until it goes, no touch or key reaches the screen.
    void addOverlay(QWidget* overlay);

    // --- state -----------------------------------------------------------------
    State applicationState() const { return m_state; }
    // The test and debug driver: moves to `state` through the platform's steps,
    // telling the delegate and posting the notifications of each step. From the first
    // call on, the system's own state changes are no longer followed.
    void setApplicationState(State state);
    // The driver lets go: from here the state follows the system again.
    void followSystemState();
    // The desktop locked (or unlocked) the screen.
    void setScreenLocked(bool locked);
    // Brings the main window to the front, restored when minimised (a tap on one of the
    // app's notifications), and hands the notification's user info to the delegate.
    void openFromLocalNotification(const QVariantMap& userInfo);
    // Start-up: asks the delegate, then posts did-finish-launching.
    bool finishLaunching(const QVariantMap& options = {});
    void simulateMemoryWarning();
    void terminate();
    void setProtectedDataAvailable(bool available);

    // --- recorded platform state -------------------------------------------------
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, int animation = 0);
    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // A plain flag: the last call wins.
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible);

    // --- orientation -----------------------------------------------------------------
    int supportedInterfaceOrientationsForWindow(Window* window) const;
    int statusBarOrientation() const { return m_orientation; }
    // Turns the device: the key window's screens get the rotation hooks when the
    // orientation is allowed and they agree. Answers whether it turned.
    bool simulateOrientationChange(int orientation);

    // --- URLs --------------------------------------------------------------------------
    // Hands the URL to the system opener, which takes http and https only.
    bool openURL(const QUrl& url);
    bool canOpenURL(const QUrl& url) const;
    static QString openSettingsURLString() { return QStringLiteral("app-settings:"); }
    // A desktop has no settings page for an app: opening it is only recorded, for tests,
    // which may also pretend that the system can open it.
    static bool canOpenSettings() { return settingsOpenable(); }
    static void setCanOpenSettings(bool can) { settingsOpenable() = can; }
    static bool& settingsOpenable()
    {
        static bool can = false;
        return can;
    }
    static void openSettings() { ++openSettingsRequests(); }
    static int& openSettingsRequests()
    {
        static int count = 0;
        return count;
    }
    // The entry point for a URL handed to the app from outside.
    bool handleOpenURL(const QUrl& url, const QString& sourceApplication = {});

    // One instance per user: a second process hands its URLs to the running one over a
    // local socket and exits. The socket is `name` in the user's private runtime folder:
    // $XDG_RUNTIME_DIR when it is this user's and owner-only, else a "run" folder made
    // owner-only under the app's data folder. Empty when no such folder can be had.
    static QString instanceSocketPath(const QString& name);
    // Answers true when a running instance took the URLs: only a listener that belongs
    // to this user (by the socket's peer credentials) is handed anything.
    static bool forwardToRunningInstance(const QString& socketPath, const QList<QUrl>& urls);
    // Listens for forwarded URLs (owner-only socket). Answers false when it cannot.
    // A connection gets kForwardIdleSeconds to send its URLs and close.
    bool listenForOpenURLs(const QString& socketPath);
    static constexpr double kForwardIdleSeconds = 5.0;

    QObject* nextResponder() const override;

    // Windows register themselves.
    void addWindow(Window* window);
    void removeWindow(Window* window);
    void setKeyWindow(Window* window);

signals:
    void applicationStateChanged(int state);
    void iconBadgeNumberChanged(int number);
    void statusBarChanged();
    void networkActivityIndicatorChanged(bool visible);
    void openURLReceived(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Application();
    State systemState() const;
    void followSystem();
    void moveTo(State state);
    void post(const QString& name);

    WeakDelegate<ApplicationDelegate> m_delegate;
    QList<QPointer<Window>> m_windows;
    QPointer<Window> m_keyWindow;
    State m_state = StateInactive;
    bool m_driven = false;
    bool m_screenLocked = false;
    int m_badge = 0;
    bool m_statusBarHidden = false;
    StatusBarStyle m_statusBarStyle = StatusBarStyleDefault;
    bool m_networkActivity = false;
    int m_orientation = InterfaceOrientationPortrait;
    OpenURLListener* m_listener = nullptr;
};

}  // namespace kit
