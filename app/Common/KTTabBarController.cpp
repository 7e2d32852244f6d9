/*
 * Builds the tab interface, alerts for incoming chat messages and keeps the chat account matched
 * to the session. viewDidLoad creates the tabs first, then lets a stored push entry select the
 * chat tab, and last adds the observers and the chat delegate. Through that delegate new messages
 * reach didReceiveMessage, which rings, or selects the chat tab when the application is in the
 * background. The account has its own path: loginOutImCloud compares the recorded login with the
 * session and, where they differ, logs off before asyncLoginImCloud logs in.
 */
#include "KTTabBarController.h"

#include "KTAccessNetInfo.h"
#include "KTNavigationController.h"
#include "KTNotificationNames.h"
#include "PrivateChat/EMCDDeviceManager.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/UserDefaults.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/Window.h"

#include <QJsonDocument>

namespace {

// Only the presence of this entry is tested; its value is not read here.
const QString kApnsUserInfo = QStringLiteral("apns_userInfo");
// Zero-based, so it depends on the order of the calls in initTabBar: KTMessageBoard is 0,
// KTUserTopic 1, KTIMViewController 2. Reordering the tabs means changing this number too.
constexpr int kChatTab = 2;
// One window for the sound in front and the notification sound in the background.
constexpr double kSoundWindowSeconds = 3;

// The result can be null, so each caller tests it before use.
kit::ChatManager* chat()
{
    return kit::Messaging::sharedInstance().chatManager();
}

}  // namespace

KTTabBarController::KTTabBarController(QObject* parent) : kit::TabBarController(parent) {}

// The chat manager was given a plain pointer to this object, so the registration has to end with
// the object.
KTTabBarController::~KTTabBarController()
{
    unregisterNotifications();
}

void KTTabBarController::viewDidLoad()
{
    kit::TabBarController::viewDidLoad();
    m_isDirectJumpToIM = false;
    initTabBar();
    auto& defaults = kit::UserDefaults::standard();
    // This has to follow initTabBar, because the tab at index 2 must exist before it is selected.
    // Removing the entry makes the jump happen once per stored push; otherwise the next load would
    // jump again.
    if (!defaults.object(kApnsUserInfo).isUndefined()) {
        setSelectedIndex(kChatTab);
        m_isDirectJumpToIM = true;
        defaults.remove(kApnsUserInfo);
    }
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::UIApplicationDidBecomeActiveNotification,
                       [this](const kit::Notification&) { entryDidBecomeActive(); });
    center.addObserver(this, QStringLiteral("kKTAuth2InternetNotification"),
                       [this](const kit::Notification&) { olvanoNetworkChanged(); });
    setEdgesForExtendedLayout(kit::RectEdgeNone);
    registerNotifications();
}

void KTTabBarController::initTabBar()
{
    settingChildWithNavigationClass(QStringLiteral("KTMessageBoard"), QStringLiteral("MessageBoardItem"),
                                    QStringLiteral("热聊"));
    settingChildWithNavigationClass(QStringLiteral("KTUserTopic"), QStringLiteral("TopicItem"),
                                    QStringLiteral("话题"));
    settingChildWithNavigationClass(QStringLiteral("KTIMViewController"), QStringLiteral("IMItem"),
                                    QStringLiteral("私聊"));
    settingChildWithNavigationClass(QStringLiteral("KTUserCenter"), QStringLiteral("UserCenterItem"),
                                    QStringLiteral("我的"));
    olvanoNetworkChanged();
}

void KTTabBarController::settingChildWithNavigationClass(const QString& rootClass,
                                                         const QString& tabBarImageName,
                                                         const QString& tabbarTitle)
{
    // A class name the factory can't create still gets an empty screen. The tab then keeps its
    // place, and the indexes of the tabs after it, kChatTab among them, do not shift.
    kit::ViewController* root = kit::ScreenFactory::create(rootClass);
    if (!root)
        root = new kit::ViewController;
    root->setTitle(tabbarTitle);
    auto* navigation = new KTNavigationController(root);
    auto* item = navigation->tabBarItem();
    // AlwaysOriginal draws the icon in its own colours instead of as a tinted template.
    item->setImage(kit::Image::named(tabBarImageName).imageWithRenderingMode(kit::Image::AlwaysOriginal));
    // The selected icon is found by name: "IMItem" needs a second image called "IMItemSelected".
    item->setSelectedImage(kit::Image::named(tabBarImageName + QStringLiteral("Selected"))
                               .imageWithRenderingMode(kit::Image::AlwaysOriginal));
    // Each state sets one attribute and leaves the other as nullopt: the normal state gives the
    // font size, the selected state the colour.
    item->setTitleTextAttributes({kit::Font::systemFontOfSize(12), std::nullopt},
                                 kit::TabBarItem::StateNormal);
    item->setTitleTextAttributes({std::nullopt, kit::Color::rgb(91, 194, 164)},
                                 kit::TabBarItem::StateSelected);
    addChildViewController(navigation);
}

void KTTabBarController::registerNotifications()
{
    // Removing first keeps a repeated call from registering the same delegate twice, which could
    // alert twice for one message. On the first call there is nothing to remove yet.
    unregisterNotifications();
    if (auto* c = chat())
        c->addDelegate(this, kit::DelegateQueue::None);
}

void KTTabBarController::unregisterNotifications()
{
    if (auto* c = chat())
        c->removeDelegate(this);
}

// Three outcomes: with no recorded login it logs in at once; with the session's own id on record
// it does nothing; with another id it logs off and logs in from the callback.
void KTTabBarController::loginOutImCloud()
{
    auto* c = chat();
    if (!c)
        return;
    const QString imcloudid = KTAccessNetInfo::shareKTAccessNetInfo().imcloudid();
    const auto record = c->loginInfo();
    // A record without a username gives an empty string, which is then compared like any other
    // name.
    const QString recorded = record ? record->value(QStringLiteral("username")).toString() : QString();
    KT_LOG(QStringLiteral("imcloud username : %1, imcloudid : %2").arg(recorded, imcloudid));
    if (!record) {
        asyncLoginImCloud();
        return;
    }
    if (recorded == imcloudid)
        return;
    c->asyncLogoff(
        true,
        [this](const QJsonObject&, const kit::OptionalError& error) {
            // NotLoggedIn counts as success, since the account is already in the state the logoff
            // was meant to reach. Any other error is only logged, and the new login is not tried.
            if (!error || error->code == kit::ChatError::NotLoggedIn) {
                postLoginStateChange(false);
                asyncLoginImCloud();
            } else {
                KT_LOG(QStringLiteral("imcloud logoff error : ") + error->description);
            }
        },
        this);
}

void KTTabBarController::asyncLoginImCloud()
{
    auto* c = chat();
    if (!c)
        return;
    // The options are read, changed in one field and written back, so the other push settings keep
    // their values.
    auto options = c->pushNotificationOptions();
    options.displayStyle = 0;
    c->updatePushOptions(options);
    const auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    c->asyncLogin(
        session.imcloudid(), session.imcloudpwd(),
        [](const QJsonObject& info, const kit::OptionalError& error) {
            KT_LOG(QStringLiteral("asyncLoginWithUsername = %1")
                       .arg(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact))));
            KT_LOG(QStringLiteral("KTViewController_imcloudID login error: %1")
                       .arg(error ? error->description : QStringLiteral("(null)")));
            // On failure nothing is loaded and no login state is posted; the log entry above is
            // the only trace.
            if (error)
                return;
            // The manager is fetched again because the callback captures nothing. Loading is
            // requested before the state change is posted, so that observers are told after that
            // call.
            if (auto* manager = chat()) {
                manager->setIsAutoLoginEnabled(false);
                manager->loadDataFromDatabase();
            }
            postLoginStateChange(true);
        },
        this);
}

// Without a chat manager there is no ignore list to consult, and the answer is true.
bool KTTabBarController::needShowNotification(const QString& conversationChatter) const
{
    auto* c = chat();
    return !(c && c->ignoredGroupIds().contains(conversationChatter));
}

// False before the first sound. The limit itself is outside the window: after a sound at 100.0, a
// call at 102.9 is inside (2.9 < 3) and one at 103.0 is not.
bool KTTabBarController::withinSoundWindow() const
{
    return m_lastPlaySoundDate && kit::Clock::now() - *m_lastPlaySoundDate < kSoundWindowSeconds;
}

void KTTabBarController::playSoundAndVibration()
{
    // A skipped message does not move the stored time, so a steady stream still rings now and
    // then: after a sound at 0, a message at 2 is silent and one at 3.5 rings. The dereference in
    // the log relies on withinSoundWindow being true only when a time is set.
    if (withinSoundWindow()) {
        KT_LOG(QStringLiteral("skip ringing & vibration %1, %2")
                   .arg(kit::Clock::currentDateTime().toString(Qt::ISODate),
                        QDateTime::fromSecsSinceEpoch(qint64(*m_lastPlaySoundDate)).toString(Qt::ISODate)));
        return;
    }
    m_lastPlaySoundDate = kit::Clock::now();
    EMCDDeviceManager::sharedInstance().playNewMessageSound();
    EMCDDeviceManager::sharedInstance().playVibration();
}

void KTTabBarController::didReceiveMessage(const kit::MessagePtr& message)
{
    // Messages of type Chat alert without a look at the ignore list; other types are checked by
    // their conversation id.
    const bool alert = message->messageType() == kit::MessageType::Chat ||
                       needShowNotification(message->conversationChatter());
    if (!alert)
        return;
    if (kit::Application::sharedApplication().applicationState() == kit::Application::StateBackground) {
        // Local notifications are not in the kit yet: the background alert is the chat tab.
        setSelectedIndex(kChatTab);
        return;
    }
    playSoundAndVibration();
}

void KTTabBarController::olvanoNetworkChanged() {}

void KTTabBarController::entryDidBecomeActive() {}
