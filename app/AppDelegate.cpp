/*
 * Brings the application up and then routes system, messaging and payment events to the parts that
 * handle them. Launch runs push and messaging set-up, then the object store, then builds the
 * window and picks its root screen from the saved session; network monitoring waits for the first
 * frame. Later events arrive through handlers registered during launch, either as
 * notification-center observers or as chat manager callbacks. These meet in a few shared members
 * (window, reachability flag, connection state) and in the user defaults. The chat manager can be
 * null, so it is tested before each use.
 */
#include "AppDelegate.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTUtility.h"
#include "KTTabBarController.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "UserLogin/KTUserLogin.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/device/DeviceInfo.h"
#include "kit/device/RemoteNotifications.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/Reachability.h"
#include "kit/objectstore/ACL.h"
#include "kit/objectstore/ObjectStore.h"
#include "kit/pay/Alipay.h"
#include "kit/ui/Color.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/Window.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kDeviceToken = QStringLiteral("device_token");
// Two separate version records: this one is compared with the bundle version and decides whether
// local chats are kept, while kRecordOldAppVersion is compared with KTUtility::getAppVersion() and
// decides the first screen. The second is read here but not written.
const QString kKTAppVersionKey = QStringLiteral("kKTAppVersionKey");
const QString kRecordOldAppVersion = QStringLiteral("kRecordOldAppVersion");

using KTApp::chatManager;

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

// The chat manager and the notification center were both given this object, so both registrations
// have to go before it does; otherwise a later event would call into a destroyed delegate.
AppDelegate::~AppDelegate()
{
    unRegisterImCloudNotification();
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

// The cast yields null when the application has no delegate or one of another type, so callers
// must test the result.
AppDelegate* AppDelegate::sharedDelegate()
{
    return dynamic_cast<AppDelegate*>(kit::Application::sharedApplication().delegate());
}

bool AppDelegate::application_didFinishLaunchingWithOptions(kit::Application* application,
                                                            const QVariantMap& launchOptions)
{
    m_connectionState = 0;
    // Points at the shared defaults object and does not own it; userDefaults() returns null until
    // launch has reached this line.
    m_userDefaults = &kit::UserDefaults::standard();
    APNSWithApplication(application, launchOptions);
    // Runs after the messaging set-up because it loads or clears conversations through the chat
    // manager.
    ParseWithApplication(application, launchOptions);
    // The reachability monitor (a system plugin, else a first probe of the host) starts
    // after the first frame, before the requests that the first screen leaves for then.
    kit::FirstFrame::after(this, [this] { listenNetWorkStatus(); });
    kit::WeChatPay::registerApp(kit::Settings::value(QStringLiteral("kKTWeiXinPayAppID")));

    // The window must exist before startUpApplication(), which dereferences m_window without a
    // test.
    m_window = std::make_unique<kit::Window>(kit::Screen::mainScreen().bounds());
    m_window->setBackgroundColor(kit::Color::whiteColor());
    startUpApplication();
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kKTLoginStateChange, [this](const kit::Notification& n) { loginStateChange(n); });
    m_window->makeKeyAndVisible();
    return true;
}

// Chooses between the tab screen and the log-in screen. The session's secrets must already be
// loaded: until then access_token() is null, its size is 0, and a signed-in user would be sent to
// log in.
void AppDelegate::startUpApplication()
{
    const QString token = KTAccessNetInfo::shareKTAccessNetInfo().access_token();
    const QString guideVersion = kit::UserDefaults::standard().string(kRecordOldAppVersion);
    // The logged-out token "0" has length 1 and fails the length test. The null test matters
    // because Qt treats a null string as equal to an empty one, so a missing record could
    // otherwise match an empty version.
    if (token.size() > 9 && !guideVersion.isNull() && guideVersion == KTUtility::getAppVersion()) {
        m_window->setRootViewController(new KTTabBarController);
        return;
    }
    auto* login = new KTUserLogin;
    login->setComeFrom(1);
    m_window->setRootViewController(new KTNavigationController(login));
}

void AppDelegate::listenNetWorkStatus()
{
    auto& probe = kit::Reachability::shared();
    // Connected before start() so that a change reported while the probe starts is not missed. The
    // signal tells only of changes, so the present state is also read once by hand below.
    connect(&probe, &kit::Reachability::reachabilityChanged, this,
            [this](bool reachable) { updateInterfaceWithReachability(reachable); });
    probe.start(kit::Settings::value(QStringLiteral("kKTReachabilityHost")));
    updateInterfaceWithReachability(probe.isReachable());
}

void AppDelegate::updateInterfaceWithReachability(bool reachable)
{
    // Stays false from construction until the first frame has been shown, so earlier readers see
    // the network as unreachable.
    m_netWorkIsReachable = reachable;
}

void AppDelegate::loginStateChange(const kit::Notification& notification)
{
    auto* c = chatManager();
    // With auto-login enabled the profile store is opened whatever the notification says; its flag
    // decides only when auto-login is off or there is no chat manager. The root screen is not
    // changed here.
    if ((c && c->isAutoLoginEnabled()) || loginStateOf(notification))
        initParse();
    else
        clearParse();
}

// The window argument is ignored: the full-screen flag applies to every window, and whoever sets
// it must reset it to return to portrait.
int AppDelegate::application_supportedInterfaceOrientationsForWindow(kit::Application*, kit::Window*)
{
    return m_isFullScreen ? kit::InterfaceOrientationMaskAll : kit::InterfaceOrientationMaskPortrait;
}

bool AppDelegate::application_openURL(kit::Application*, const QUrl& url, const QString&, const QVariant&)
{
    // Alipay answers on our own scheme; a "safepay" URL on any other scheme is not its
    // answer, whoever sent it. WeChat's handler takes only the WeChat scheme.
    const QString alipayScheme = kit::Settings::value(QStringLiteral("kKTAliPayAppScheme"));
    // QUrl gives the scheme in lower case while the setting may contain capitals, so "MyApp" in
    // the settings has to match "myapp" in the URL.
    if (url.host() == u"safepay" && url.scheme().compare(alipayScheme, Qt::CaseInsensitive) == 0)
        kit::Alipay::processPaymentResultUrl(url, [](const QJsonObject&) {});
    // The response handler may run after this object is gone; QPointer then reads as null and the
    // response is dropped.
    QPointer<AppDelegate> self(this);
    kit::WeChatPay::handleOpenUrl(url, [self](const kit::WeChatResponse& response) {
        if (self)
            self->onResp(response);
    });
    return true;
}

void AppDelegate::onResp(const kit::WeChatResponse& response)
{
    if (!response.isPayResponse)
        return;
    // The code travels as decimal text, so an errCode of 0 arrives as "0" and observers must
    // compare or parse a string.
    kit::NotificationCenter::defaultCenter().post(
        kKTWecharPay, nullptr, {{kKTWecharPayCodeKey, QString::asprintf("%d", response.errCode)}});
}

void AppDelegate::initParse()
{
    UserProfileManager::sharedInstance().initProfileStore();
}

void AppDelegate::clearParse()
{
    UserProfileManager::sharedInstance().clearProfileStore();
}

// --- push and messaging ---

void AppDelegate::APNSWithApplication(kit::Application* application, const QVariantMap& launchOptions)
{
    Q_UNUSED(application);
    // On an ordinary launch the key is absent and the value is an invalid QVariant, which fails
    // the type test below; a payload saved by an earlier launch then stays in the defaults.
    const QVariant payload = launchOptions.value(UIApplicationLaunchOptionsRemoteNotificationKey);
    // Only a dictionary gives JSON text; anything else is not kept.
    if (payload.metaType() == QMetaType::fromType<QVariantMap>())
        didReceiveRemoteNotification(payload.toMap());
    // Reset before the delegate is registered, so a state reported through
    // didConnectionStateChanged() is not overwritten.
    m_connectionState = 0;
    auto& messaging = kit::Messaging::sharedInstance();
    KT_LOG(QStringLiteral("messaging library version : %1").arg(messaging.sdkVersion()));
    registerRemoteNotification();
    const QJsonObject config{
        {QStringLiteral("kSDKConfigEnableConsoleLogger"), true},
        {QStringLiteral("kSDKConfigChatServer"), kit::Settings::value(QStringLiteral("kKTIMServer"))},
        {QStringLiteral("kSDKConfigChatDomain"), kit::Settings::value(QStringLiteral("kKTIMDomain"))},
    };
    // A failed registration is only logged; launch carries on and still shows a screen.
    if (const kit::OptionalError failure = messaging.registerSDKWithAppKey(
            kit::Settings::value(QStringLiteral("kKTIMAppKey")),
            kit::Settings::value(QStringLiteral("kKTIMApnsCertName")), config))
        KT_WARN(QStringLiteral("messaging registration failed: ") + failure->description);
    if (auto* c = chatManager())
        c->setIsAutoFetchBuddyList(true);
    // Added before the launch options are passed on, so callbacks raised by that call already find
    // this delegate.
    registerImCloudNotification();
    messaging.application_didFinishLaunchingWithOptions(launchOptions);
    setupNotifiers();
}

void AppDelegate::registerRemoteNotification()
{
    auto& app = kit::Application::sharedApplication();
    app.setApplicationIconBadgeNumber(0);
    auto& push = kit::RemoteNotifications::shared();
    // The handlers are set before registration is requested, so an immediate answer is not lost.
    push.setHandlers(
        this,
        [this](const QByteArray& token) {
            application_didRegisterForRemoteNotificationsWithDeviceToken(
                &kit::Application::sharedApplication(), token);
        },
        [this](const QString& error) {
            application_didFailToRegisterForRemoteNotificationsWithError(
                &kit::Application::sharedApplication(), error);
        });
    push.registerUserNotificationSettings(kit::RemoteNotifications::Badge | kit::RemoteNotifications::Sound |
                                          kit::RemoteNotifications::Alert);
    push.registerForRemoteNotifications();
}

void AppDelegate::registerImCloudNotification()
{
    // Removing first keeps a repeated call from leaving this object registered twice.
    unRegisterImCloudNotification();
    if (auto* c = chatManager())
        c->addDelegate(this, kit::DelegateQueue::None);
}

void AppDelegate::unRegisterImCloudNotification()
{
    if (auto* c = chatManager())
        c->removeDelegate(this);
}

void AppDelegate::setupNotifiers()
{
    // Each application event is handed to the messaging library's handler of the same event.
    using Handler = void (kit::Messaging::*)();
    const std::pair<QString, Handler> events[] = {
        {kit::UIApplicationDidEnterBackgroundNotification, &kit::Messaging::applicationDidEnterBackground},
        {kit::UIApplicationWillEnterForegroundNotification, &kit::Messaging::applicationWillEnterForeground},
        {kit::UIApplicationDidFinishLaunchingNotification, &kit::Messaging::applicationDidFinishLaunching},
        {kit::UIApplicationDidBecomeActiveNotification, &kit::Messaging::applicationDidBecomeActive},
        {kit::UIApplicationWillResignActiveNotification, &kit::Messaging::applicationWillResignActive},
        {kit::UIApplicationDidReceiveMemoryWarningNotification,
         &kit::Messaging::applicationDidReceiveMemoryWarning},
        {kit::UIApplicationWillTerminateNotification, &kit::Messaging::applicationWillTerminate},
        {kit::UIApplicationProtectedDataWillBecomeUnavailable,
         &kit::Messaging::applicationProtectedDataWillBecomeUnavailable},
        {kit::UIApplicationProtectedDataDidBecomeAvailable,
         &kit::Messaging::applicationProtectedDataDidBecomeAvailable},
    };
    auto& center = kit::NotificationCenter::defaultCenter();
    // The handler pointer is captured by copy because the table is local and gone when the events
    // fire. A further event needs only a new row.
    for (const auto& [name, handler] : events)
        center.addObserver(this, name, [handler](const kit::Notification&) {
            (kit::Messaging::sharedInstance().*handler)();
        });
}

void AppDelegate::application_didRegisterForRemoteNotificationsWithDeviceToken(kit::Application*,
                                                                               const QByteArray& deviceToken)
{
    // The messaging library gets the raw bytes; the text made below serves only the defaults and
    // the log.
    kit::Messaging::sharedInstance().application_didRegisterForRemoteNotificationsWithDeviceToken(
        deviceToken);
    QString text = kit::RemoteNotifications::describeToken(deviceToken);
    // Strips angle brackets from both ends but leaves inner spaces: "<0a1b 2c3d>" is stored as
    // "0a1b 2c3d" and logged in the compact form "0a1b2c3d".
    while (text.startsWith(u'<') || text.startsWith(u'>'))
        text.remove(0, 1);
    while (text.endsWith(u'<') || text.endsWith(u'>'))
        text.chop(1);
    auto& defaults = kit::UserDefaults::standard();
    defaults.set(text, kDeviceToken);
    defaults.synchronize();
    // The token addresses pushes to this device: a secret like the session's, masked
    // wherever a log line would carry it, grouped or not.
    const QString compact = QString(text).remove(u' ');
    // Both forms must be registered before the log call below, which passes the compact one.
    kit::Log::addSecret(compact);
    kit::Log::addSecret(text);
    KT_LOG(QStringLiteral("deviceToken注册成功 : %1").arg(compact));
}

// A token stored by an earlier successful registration is left in the defaults.
void AppDelegate::application_didFailToRegisterForRemoteNotificationsWithError(kit::Application*,
                                                                               const QString& error)
{
    kit::Messaging::sharedInstance().application_didFailToRegisterForRemoteNotificationsWithError(error);
    KT_LOG(QStringLiteral("deviceToken注册失败 : %1").arg(error));
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& userInfo)
{
    const QJsonObject payload = QJsonObject::fromVariantMap(userInfo);
    const QString text = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Indented));
    if (text.isEmpty())
        return;
    // The JSON object itself is stored, not the text, and it replaces the previous payload.
    kit::UserDefaults::standard().set(payload, kApnsUserInfo);
}

// --- object store ---

void AppDelegate::ParseWithApplication(kit::Application*, const QVariantMap& launchOptions)
{
    auto& store = kit::ObjectStore::shared();
    store.enableLocalDatastore();
    store.setApplicationId(kit::Settings::value(QStringLiteral("kKTObjectStoreAppID")),
                           kit::Settings::value(QStringLiteral("kKTObjectStoreClientKey")));
    store.trackAppOpened(launchOptions);
    // Anyone may read the profiles; only their owner may change them.
    kit::ACL acl;
    acl.setPublicReadAccess(true);
    acl.setPublicWriteAccess(false);
    store.setDefaultACL(acl, true);

    // Each new bundle version starts with an empty local chat history.
    const QString bundleVersion = kit::DeviceInfo::bundleVersion();
    auto& defaults = kit::UserDefaults::standard();
    const QString stored = defaults.string(kKTAppVersionKey);
    auto* c = chatManager();
    // With "41" stored and bundle version "42" the chats are cleared and "42" is recorded; the
    // next start finds them equal and loads the chats. A first start has no record and takes the
    // clearing path too.
    if (!stored.isNull() && stored == bundleVersion) {
        if (c)
            c->loadAllConversationsFromDatabase(false);
    } else {
        if (c)
            c->removeAllConversations(true, false);
        // Recorded after the clearing, so a run that ends before this point clears again at the
        // next start.
        defaults.set(bundleVersion, kKTAppVersionKey);
    }
}

// --- messaging callbacks ---

void AppDelegate::willAutoLogin(const QJsonObject&, const kit::OptionalError& error)
{
    // After a failed auto-login no local data is loaded.
    if (error) {
        postLoginStateChange(false);
        return;
    }
    if (auto* c = chatManager()) {
        // The plain load is the fallback for when the import returns false; after a successful
        // import it is skipped.
        if (!c->importDataToNewDatabase())
            c->loadDataFromDatabase();
    }
}

void AppDelegate::didAutoLogin(const QJsonObject&, const kit::OptionalError&)
{
    postLoginStateChange(false);
}

void AppDelegate::didConnectionStateChanged(kit::ConnectionState state)
{
    m_connectionState = int(state);
}
