#pragma once

#include "Common/KTAppState.h"
#include "kit/messaging/ChatManagerDelegate.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/Application.h"
#include "kit/ui/Forward.h"
#include "kit/ui/Window.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace kit {
struct Notification;
class UserDefaults;
}  // namespace kit
class KTTabBarController;

// The launch options key of the push payload that launched the application.
inline const QString UIApplicationLaunchOptionsRemoteNotificationKey =
    QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey");

// The application's delegate: start-up in its fixed order (push and messaging, the
// object store, reachability, WeChat), the choice of the root screen, the messaging
// log-in state, the push device token and the payment-result URLs. One lives for the
// whole process; other code reaches it through sharedDelegate().
class AppDelegate : public QObject,
                    public kit::ApplicationDelegate,
                    public kit::ChatManagerDelegate,
                    public KTAppState {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;
    // The application's delegate, when it is an AppDelegate.
    static AppDelegate* sharedDelegate();

    kit::Window* window() const override { return m_window.get(); }
    bool netWorkIsReachable() const override { return m_netWorkIsReachable; }
    // The running delegate's answer; the kit's probe where no delegate runs (tests, gallery).
    static bool isNetworkReachable() { return KTAppState::isNetworkReachable(); }
    void setNetWorkIsReachable(bool reachable) { m_netWorkIsReachable = reachable; }
    bool isFullScreen() const override { return m_isFullScreen; }
    void setIsFullScreen(bool fullScreen) override { m_isFullScreen = fullScreen; }
    qint64 registerAndForgetWaitTime() const override { return m_registerAndForgetWaitTime; }
    void setRegisterAndForgetWaitTime(qint64 seconds) override { m_registerAndForgetWaitTime = seconds; }
    // Declared for the screens that ask, and never set: nothing here reaches the tab screen.
    KTTabBarController* tabBarController() const { return nullptr; }
    kit::UserDefaults* userDefaults() const { return m_userDefaults; }
    int connectionState() const { return m_connectionState; }

    // --- application delegate ---
    bool application_didFinishLaunchingWithOptions(kit::Application* application,
                                                   const QVariantMap& launchOptions) override;
    void startUpApplication();
    void listenNetWorkStatus();
    void updateInterfaceWithReachability(bool reachable);
    void loginStateChange(const kit::Notification& notification);
    int application_supportedInterfaceOrientationsForWindow(kit::Application* application,
                                                            kit::Window* window) override;
    bool application_openURL(kit::Application* application, const QUrl& url, const QString& sourceApplication,
                             const QVariant& annotation) override;
    void onResp(const kit::WeChatResponse& response);
    // A push or a local notification while running reaches no screen.
    void application_didReceiveRemoteNotification(kit::Application*, const QVariantMap&) {}
    void application_didReceiveLocalNotification(kit::Application*, const QVariantMap&) override {}
    void initParse();
    void clearParse();

    // --- push and messaging set-up ---
    void APNSWithApplication(kit::Application* application, const QVariantMap& launchOptions);
    void registerRemoteNotification();
    void registerImCloudNotification();
    void unRegisterImCloudNotification();
    void setupNotifiers();
    void application_didRegisterForRemoteNotificationsWithDeviceToken(kit::Application* application,
                                                                      const QByteArray& deviceToken);
    void application_didFailToRegisterForRemoteNotificationsWithError(kit::Application* application,
                                                                      const QString& error);
    void didReceiveRemoteNotification(const QVariantMap& userInfo);

    // --- object store set-up ---
    void ParseWithApplication(kit::Application* application, const QVariantMap& launchOptions);

    // --- messaging callbacks ---
    void willAutoLogin(const QJsonObject& loginInfo, const kit::OptionalError& error) override;
    void didAutoLogin(const QJsonObject& loginInfo, const kit::OptionalError& error) override;
    void didConnectionStateChanged(kit::ConnectionState state) override;

private:
    std::unique_ptr<kit::Window> m_window;
    bool m_netWorkIsReachable = false;
    bool m_isFullScreen = false;
    qint64 m_registerAndForgetWaitTime = 0;
    kit::UserDefaults* m_userDefaults = nullptr;
    int m_connectionState = 0;
};
