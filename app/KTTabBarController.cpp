/*
 * Builds the four tabs and runs hotspot authorisation, the messaging sign-in and the alerts for
 * new messages behind them. olvanoNetworkChanged finds a MAC and entryAuth2InternetWithPmac sends
 * it. An accepted reply goes to settingAuth2Internet, which stores the session, reports the Wi-Fi
 * status, checks for an update and signs in to messaging; a refused one goes to loginAgain. The
 * shared KTAccessNetInfo session carries the MAC, token and messaging credentials between these
 * steps, so it has to be stored before the steps that read it.
 */
#include "KTTabBarController.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTAppInterface.h"
#include "Common/KTCoreResources.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTReply.h"
#include "Common/KTScreenNames.h"
#include "Common/KTSessionFields.h"
#include "Common/KTStyle.h"
#include "Common/KTUpdateAPP.h"
#include "Common/KTUtility.h"
#include "Common/KTViewController.h"
#include "Common/UIViewController+HUD.h"
#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/LocalNotifications.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/Window.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kRecordShowPackage = QStringLiteral("kRecordShowPackage");
const QString kZeroMac = QStringLiteral("000000000000");
// The hotspot network's own channel; any other channel offers packages.
const QString kDefaultChannel = QStringLiteral("45");
// Position in the order initTabBar adds the tabs: board 0, topics 1, private chat 2. Reordering
// them there means changing this too.
constexpr int kChatTab = 2;
// One window for the sound in front and the notification sound in the background.
constexpr double kSoundWindowSeconds = 3;

using KTApp::chatManager;

// Redacts the reply before turning it into text. Server replies should reach the log through here.
QString logText(const QJsonValue& reply)
{
    return kit::describe(kit::Log::redacted(reply));
}

// Looks at the first body only, and gives a null string for a message without one.
QString messageSummary(const kit::MessagePtr& message)
{
    const auto body = message->firstBody();
    if (!body)
        return QString();
    switch (body->messageBodyType()) {
        case kit::MessageBodyType::Text:
            return body->text();
        case kit::MessageBodyType::Image:
            return kit::localized(QStringLiteral("图片"));
        case kit::MessageBodyType::Video:
            return kit::localized(QStringLiteral("视频"));
        case kit::MessageBodyType::Location:
            return kit::localized(QStringLiteral("位置"));
        case kit::MessageBodyType::Voice:
            return kit::localized(QStringLiteral("语音"));
        default:
            // Files and commands have no summary of their own: the plain notice says enough.
            return kit::localized(QStringLiteral("您有一条新消息"));
    }
}

}  // namespace

KTTabBarController::KTTabBarController(QObject* parent) : kit::TabBarController(parent) {}

// The messaging manager and the notification centre were both given this object, so both must let
// go of it before it is gone.
KTTabBarController::~KTTabBarController()
{
    unregisterNotifications();
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

void KTTabBarController::viewDidLoad()
{
    kit::TabBarController::viewDidLoad();
    m_isDirectJumpToIM = false;
    // The tabs have to exist before the chat tab can be selected below.
    initTabBar();
    auto& defaults = kit::UserDefaults::standard();
    // A stored push payload means the chat tab should open first. It is removed once used, so the
    // next launch starts on the first tab again.
    if (!defaults.object(kApnsUserInfo).isUndefined()) {
        setSelectedIndex(kChatTab);
        m_isDirectJumpToIM = true;
        defaults.remove(kApnsUserInfo);
    }
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::UIApplicationDidBecomeActiveNotification,
                       [this](const kit::Notification&) { entryDidBecomeActive(); });
    center.addObserver(this, kKTAuth2InternetNotification,
                       [this](const kit::Notification&) { olvanoNetworkChanged(); });
    setEdgesForExtendedLayout(kit::RectEdgeNone);
    registerNotifications();
}

void KTTabBarController::initTabBar()
{
    KTCoreResources::load();
    settingChildWithNavigationClass(KTScreenNames::board, QStringLiteral("MessageBoardItem"),
                                    QStringLiteral("热聊"));
    settingChildWithNavigationClass(KTScreenNames::topics, QStringLiteral("TopicItem"),
                                    QStringLiteral("话题"));
    settingChildWithNavigationClass(QStringLiteral("KTIMViewController"), QStringLiteral("IMItem"),
                                    QStringLiteral("私聊"));
    settingChildWithNavigationClass(QStringLiteral("KTUserCenter"), QStringLiteral("UserCenterItem"),
                                    QStringLiteral("我的"));
    // Starts the first authorisation at once; later ones come from the two observers that
    // viewDidLoad adds after this.
    olvanoNetworkChanged();
}

void KTTabBarController::settingChildWithNavigationClass(const QString& rootClass,
                                                         const QString& tabBarImageName,
                                                         const QString& tabbarTitle)
{
    kit::ViewController* root = kit::ScreenFactory::create(rootClass);
    // An unknown name still gets an empty screen, so the tabs after it keep their positions and
    // kChatTab stays right.
    if (!root)
        root = new kit::ViewController;
    root->setTitle(tabbarTitle);
    auto* navigation = new KTNavigationController(root);
    auto* item = navigation->tabBarItem();
    // AlwaysOriginal shows the artwork in its own colours instead of the tab bar's tint.
    item->setImage(kit::Image::named(tabBarImageName).imageWithRenderingMode(kit::Image::AlwaysOriginal));
    item->setSelectedImage(kit::Image::named(tabBarImageName + QStringLiteral("Selected"))
                               .imageWithRenderingMode(kit::Image::AlwaysOriginal));
    // The normal state sets only the font and the selected state only the colour; nullopt leaves
    // the other attribute unset.
    item->setTitleTextAttributes({KTStyle::tabTitleFont(), std::nullopt}, kit::TabBarItem::StateNormal);
    item->setTitleTextAttributes({std::nullopt, KTStyle::green()}, kit::TabBarItem::StateSelected);
    addChildViewController(navigation);
}

void KTTabBarController::registerNotifications()
{
    // Removing first keeps repeated calls from adding this object as a delegate twice, which would
    // double each alert.
    unregisterNotifications();
    if (auto* c = chatManager())
        c->addDelegate(this, kit::DelegateQueue::None);
}

void KTTabBarController::unregisterNotifications()
{
    if (auto* c = chatManager())
        c->removeDelegate(this);
}

// --- messaging account ---

void KTTabBarController::loginOutImCloud()
{
    auto* c = chatManager();
    if (!c)
        return;
    const QString imcloudid = KTAccessNetInfo::shareKTAccessNetInfo().imcloudid();
    const auto record = c->loginInfo();
    const QString recorded = record ? record->value(QStringLiteral("username")).toString() : QString();
    KT_LOG(QStringLiteral("imcloud username : %1, imcloudid : %2").arg(recorded, imcloudid));
    // Without a login record it signs in straight away. With a record for the session's own
    // account there is nothing to do. With a record for another account it logs that one off first
    // and signs in from the callback.
    if (!record) {
        asyncLoginImCloud();
        return;
    }
    if (recorded == imcloudid)
        return;
    c->asyncLogoff(
        true,
        [this](const QJsonObject&, const kit::OptionalError& error) {
            // Being told that nobody is logged in counts as success, as the old account is gone
            // either way. After any other error no sign-in is tried and the old login stays.
            if (!error || error->code == kit::ChatError::NotLoggedIn) {
                postLoginStateChange(false);
                asyncLoginImCloud();
            } else {
                KT_WARN(QStringLiteral("imcloud logoff error : ") + error->description);
            }
        },
        this);
}

void KTTabBarController::asyncLoginImCloud()
{
    auto* c = chatManager();
    if (!c)
        return;
    auto options = c->pushNotificationOptions();
    // Style 0 makes showNotificationWithMessage use the general notice; message summaries appear
    // only with style 1.
    options.displayStyle = 0;
    c->updatePushOptions(options);
    const auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    c->asyncLogin(
        session.imcloudid(), session.imcloudpwd(),
        [](const QJsonObject& info, const kit::OptionalError& error) {
            KT_LOG(QStringLiteral("asyncLoginWithUsername = %1").arg(logText(info)));
            if (error) {
                KT_WARN(QStringLiteral("KTViewController_imcloudID login error: %1").arg(error->description));
                return;
            }
            // The manager is fetched again because this runs later, when the pointer from the
            // outer call may no longer hold.
            if (auto* manager = chatManager()) {
                manager->setIsAutoLoginEnabled(false);
                // Loaded before the state change is posted, so whatever reacts to the sign-in runs
                // after this call.
                manager->loadDataFromDatabase();
            }
            postLoginStateChange(true);
        },
        this);
}

// --- new-message alerts ---

bool KTTabBarController::needShowNotification(const QString& conversationChatter) const
{
    auto* c = chatManager();
    // With no manager there is no ignore list, and the answer is true.
    return !(c && c->ignoredGroupIds().contains(conversationChatter));
}

// Only reads the time of the last sound; callers set it when they do make one. Skipped messages
// therefore do not stretch the window: of messages at 0, 2 and 4 seconds, the first and the third
// sound.
bool KTTabBarController::skipsSound() const
{
    if (!m_lastPlaySoundDate || kit::Clock::now() - *m_lastPlaySoundDate >= kSoundWindowSeconds)
        return false;
    KT_LOG(
        QStringLiteral("skip ringing & vibration %1, %2")
            .arg(kit::Clock::currentDateTime().toString(Qt::ISODate),
                 QDateTime::fromMSecsSinceEpoch(qint64(*m_lastPlaySoundDate * 1000)).toString(Qt::ISODate)));
    return true;
}

void KTTabBarController::playSoundAndVibration()
{
    if (skipsSound())
        return;
    m_lastPlaySoundDate = kit::Clock::now();
    EMCDDeviceManager::sharedInstance().playNewMessageSound();
    EMCDDeviceManager::sharedInstance().playVibration();
}

void KTTabBarController::showNotificationWithMessage(const kit::MessagePtr& message)
{
    kit::PushNotificationOptions options;
    if (auto* c = chatManager()) {
        options = c->pushNotificationOptions();
        c->updatePushOptions(options);
    }
    kit::LocalNotification notification;
    notification.fireDate = kit::Clock::currentDateTime();
    if (options.displayStyle == 1)
        notification.alertBody = QStringLiteral("%1:%2").arg(
            KTAccessNetInfo::shareKTAccessNetInfo().nickname(), messageSummary(message));
    else
        notification.alertBody = kit::localized(QStringLiteral("您有一条新消息"));
    notification.alertAction = kit::localized(QStringLiteral("打开"));
    notification.timeZone = QTimeZone::systemTimeZone();
    // Only the sound is held back; the notification itself is still scheduled.
    if (skipsSound()) {
        notification.soundName.clear();
    } else {
        notification.soundName = kit::LocalNotification::defaultSoundName();
        m_lastPlaySoundDate = kit::Clock::now();
    }
    notification.userInfo = {{QStringLiteral("MessageType"), int(message->messageType())},
                             {QStringLiteral("ConversationChatter"), message->conversationChatter()}};
    kit::LocalNotifications::scheduleLocalNotification(notification);
    // Selected while the app is still in the background, so returning to it lands on the chats
    // even without tapping the notification.
    setSelectedIndex(kChatTab);
}

void KTTabBarController::didReceiveMessage(const kit::MessagePtr& message)
{
    // The ignore list applies only to messages that are not of type Chat, so a one-to-one message
    // alerts whatever the list holds.
    const bool alert = message->messageType() == kit::MessageType::Chat ||
                       needShowNotification(message->conversationChatter());
    if (!alert)
        return;
    // Only the background state gets a notification. Any other state, including an app that is in
    // front but inactive, gets the sound and vibration.
    if (kit::Application::sharedApplication().applicationState() == kit::Application::StateBackground)
        showNotificationWithMessage(message);
    else
        playSoundAndVibration();
}

void KTTabBarController::didReceiveCmdMessage(const kit::MessagePtr&)
{
    UIViewControllerHUD::showHint(this, kit::localized(QStringLiteral("有透穿消息")));
}

// --- hotspot authorisation ---

void KTTabBarController::olvanoNetworkChanged()
{
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    // A MAC already in the session is sent without asking the server for it.
    if (session.mobileMac() != kZeroMac) {
        entryAuth2InternetWithPmac(session.mobileMac());
        return;
    }
    KTAppInterface::shareKTAppInterface().getMobileMac(
        [this](const QJsonValue& reply) {
            auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
            // A reply that is not an object is treated like a failed request, and the MAC the
            // session holds at that moment is sent. An object that reports failure ends the
            // attempt instead.
            if (!reply.isObject()) {
                entryAuth2InternetWithPmac(session.mobileMac());
                return;
            }
            if (!KTReply::status(reply).isSuccess())
                return;
            // A reply without a text that reads as a MAC is no better than no reply: the
            // stored MAC is used and nothing is stored.
            const QString mac = KTSessionFields::mobileMac(reply);
            if (mac.isNull()) {
                entryAuth2InternetWithPmac(session.mobileMac());
                return;
            }
            // The fresh MAC is passed along directly, so storing it afterwards does not affect
            // this request; it spares the next call the question.
            entryAuth2InternetWithPmac(mac);
            session.setMobileMac(mac);
        },
        [this](const kit::HttpError&) {
            entryAuth2InternetWithPmac(KTAccessNetInfo::shareKTAccessNetInfo().mobileMac());
        },
        this);
}

void KTTabBarController::entryAuth2InternetWithPmac(const QString& pmac)
{
    KTAppInterface::shareKTAppInterface().auth2InternetWithPmac(
        pmac, KTAccessNetInfo::shareKTAccessNetInfo().access_token(),
        [this](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("auth2InternetWithPmac->%1").arg(logText(reply)));
            // Dropped before any code is looked at. Otherwise an unreadable answer would fall into
            // the last branch and bring up the log-in screen.
            if (!reply.isObject())
                return;
            const KTReply answer = KTReply::status(reply);
            // 200 and 404 both carry a session.
            if (answer.hasCode(200) || answer.hasCode(404)) {
                // A session reply whose list is missing or of another type changes nothing: no
                // fields are stored and no status is posted.
                const QJsonValue objlist = reply[QStringLiteral("objlist")];
                if (objlist.isObject())
                    settingAuth2Internet(objlist);
            } else {
                loginAgain();
            }
        },
        [this](const kit::HttpError&) { notificationOlvanoWifiStatue(false); }, this);
}

void KTTabBarController::settingAuth2Internet(const QJsonValue& objlist)
{
    KT_LOG(QStringLiteral("settingAuth2Internet = %1").arg(logText(objlist)));
    if (!objlist.isObject())
        return;
    const KTSessionFields::Values values = KTSessionFields::fromAuthorisation(objlist);
    // Must come before the steps below: loginOutImCloud compares the recorded account with the
    // imcloudid in the session, and observers of the Wi-Fi status may read the new values.
    KTSessionFields::store(values);
    const QString chanId = KTSessionFields::textOf(values, KTAccessNetInfo::Field::chan_id);

    auto& defaults = kit::UserDefaults::standard();
    // The flag is written once, for a known channel other than the default. Channel 46 with no
    // flag yet stores "1"; channel 45 or a reply without a channel leaves the flag as it is.
    if (!chanId.isNull() && chanId != kDefaultChannel && defaults.string(kRecordShowPackage) != u"1")
        KTUtility::setUserDefaults(QStringLiteral("1"), kRecordShowPackage);

    notificationOlvanoWifiStatue(true);
    updateAppVersion();
    loginOutImCloud();
}

// Reports the outcome to other screens. The controller itself observes a different notification,
// kKTAuth2InternetNotification, which asks for a new authorisation.
void KTTabBarController::notificationOlvanoWifiStatue(bool success)
{
    kit::NotificationCenter::defaultCenter().post(kKTWifiStatusNotification, nullptr,
                                                  {{kKTAuth2InternetSuccess, success}});
}

void KTTabBarController::entryDidBecomeActive()
{
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    const QString current = KTUtility::getIPAddress();
    // A changed address is taken as a sign of another network. Coming back with the same one does
    // nothing, so switching between apps does not authorise again each time.
    if (session.networkIPAddress() == current && !current.isNull())
        return;
    // Returns before the new address is stored, so the change is still noticed the next time the
    // app becomes active.
    if (session.isInUserLogin())
        return;
    // Without an address the stored one is kept, but authorisation is still tried.
    if (!current.isNull())
        session.setNetworkIPAddress(current);
    olvanoNetworkChanged();
}

void KTTabBarController::loginAgain()
{
    // Only one log-in screen at a time: while one is up, a refused token only resets
    // the session.
    if (KTViewController::isLoginScreenUp()) {
        KTViewController::presentLoginAgain();
        return;
    }
    // The logoff is not waited for and its result is ignored. The signed-out state is posted and
    // the log-in screen requested straight away.
    if (auto* c = chatManager())
        c->asyncLogoff(
            true, [](const QJsonObject&, const kit::OptionalError&) {}, this);
    postLoginStateChange(false);
    KTViewController::presentLoginAgain();
}

void KTTabBarController::updateAppVersion()
{
    KTUpdateAPP::shareInterface().updateApp(
        [this](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("updateApp->%1").arg(logText(reply)));
            const KTReply answer = KTReply::update(reply);
            if (!answer.isSuccess())
                return;
            // Kept in a member because the button is pressed after this callback has ended;
            // KTAlertView_withButtonIndex reads it then.
            m_updateAppUrl = kit::textField(answer.value(QStringLiteral("download_url1")));
            // Shown in a dialog: a text of a dialog's length, anything else as described.
            const QJsonValue statementValue = answer.value(QStringLiteral("statement"));
            const QString statement = statementValue.isString() ? kit::Strings::cut(statementValue.toString(),
                                                                                    kit::kDescribeMaxLength)
                                                                : kit::describe(statementValue);
            const QString now = QStringLiteral("马上更新");
            // The tag tells the button handler which layout was shown. A recommended update has
            // the update button second, index 1. Any other type, a missing one included, counts as
            // required and has it first, index 0, with no text for a second button.
            if (answer.value(QStringLiteral("type")) == QJsonValue(QStringLiteral("recommend")))
                KTAlertWithTitleMessageTwoButtonDelegateTag(QStringLiteral("版本更新"), statement,
                                                            QStringLiteral("我知道了"), now, this,
                                                            kOptionalUpdateTag);
            else
                KTAlertWithTitleMessageTwoButtonDelegateTag(QStringLiteral("版本更新"), statement, now,
                                                            QString(), this, kRequiredUpdateTag);
        },
        [](const kit::HttpError&) {}, this);
}

void KTTabBarController::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    const int tag = alertView->tag();
    // The same index means different things per tag: 0 declines an optional update but accepts a
    // required one. Changing the button order in updateAppVersion means changing this test.
    const bool update =
        (tag == kOptionalUpdateTag && buttonIndex == 1) || (tag == kRequiredUpdateTag && buttonIndex == 0);
    if (update) {
        // Only web addresses go to the system opener: the address comes from the server.
        const QUrl url(m_updateAppUrl);
        const QString scheme = url.scheme().toLower();
        if (scheme == u"http" || scheme == u"https")
            kit::Application::sharedApplication().openURL(url);
        else
            KT_WARN(QStringLiteral("update address refused: ") + m_updateAppUrl);
        // Runs for any accepted update, whether or not the address was opened.
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token(QStringLiteral("0"));
    } else if (tag == kOptionalUpdateTag && buttonIndex == 0) {
        alertView->removeFromSuperview();
    }
}

void KTTabBarController::getEnvInfo()
{
    KTAppInterface::shareKTAppInterface().getEnvInfo(
        [this](const QJsonValue& reply) {
            // An object without "objlist" passes an undefined value on, which settingEnvInfo turns
            // away.
            if (reply.isObject())
                settingEnvInfo(reply[QStringLiteral("objlist")]);
        },
        [](const kit::HttpError&) {}, this);
}

void KTTabBarController::settingEnvInfo(const QJsonValue& objlist)
{
    if (!objlist.isObject())
        return;
    // Stored before the status is posted, so observers read the new values. Unlike
    // settingAuth2Internet, this starts neither an update check nor a messaging sign-in.
    KTSessionFields::store(KTSessionFields::fromEnvironment(objlist));
    notificationOlvanoWifiStatue(true);
}
