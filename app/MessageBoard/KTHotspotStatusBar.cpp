/*
 * Shows the state of the network access in a bar above the host's table, asks the server every
 * minute whether the device is still online, and raises the dialogs for package, account and chat
 * login trouble. pressed() puts the bar into an animated wait, and the next updateStatus() ends it
 * by removing the bar or by showing the result. Dialogs carry a tag and have the host as their
 * delegate; alertAnswered() picks the action by that tag. Chat notices end the chat login first
 * and then use the same dialogs. Apart from that, the first location received is uploaded once.
 */
#include "MessageBoard/KTHotspotStatusBar.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTApp.h"
#include "Common/KTAppInterface.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNavigator.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTReply.h"
#include "Common/KTRootTabs.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTViewController.h"
#include "Common/UIViewController+HUD.h"
#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "kit/location/Geocoder.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"

#include <QJsonObject>

namespace {

const QString kTransferFailed = QStringLiteral("网络不太顺畅哦~ ");
constexpr double kOnlineCheckSeconds = 60;
constexpr double kWifiFrameSeconds = 0.5;
// The frames are the images numbered 0 to 3, so one round takes two seconds.
constexpr int kWifiFrames = 4;

// Dialog tags.
constexpr int kBuyAlert = 8000;
constexpr int kExpiredAlert = 8008;
constexpr int kReloginAlert = 8009;
constexpr int kOtherDeviceAlert = 8014;
constexpr int kRemovedAlert = 8015;

const QString kOtherDeviceText = QStringLiteral(
    "你的账号已在其他设备登录，如果该操作非本人操作，请您及时修改账号密码防止账号丢失导致信息泄露和无法"
    "正常使用网络。您将在重新登录后继续使用网络！");

// Shared by the bars and kept between them: a new bar goes on at the frame where the last one
// stopped, unless resetImageFrame() is called.
qint64 s_wifiImageFrame = 0;

using KTApp::session;

using KTApp::chatManager;

bool reconnectHintsOn()
{
    const QJsonValue flag =
        kit::UserDefaults::standard().object(QStringLiteral("identifier_showreconnect_enable"));
    // A setting that is missing or null counts as off.
    return !flag.isUndefined() && !flag.isNull() && kit::boolValue(flag);
}

}  // namespace

KTHotspotStatusBar::KTHotspotStatusBar(KTHotspotStatusBarHost& host, QObject* parent)
    : QObject(parent), m_host(host)
{
}

KTHotspotStatusBar::~KTHotspotStatusBar()
{
    // Both timers call into this object, so they are stopped before it goes.
    stopTimer(m_checkOnlineTimer);
    stopTimer(m_loopWifiTimer);
}

qint64 KTHotspotStatusBar::imageFrame()
{
    return s_wifiImageFrame;
}

void KTHotspotStatusBar::resetImageFrame()
{
    s_wifiImageFrame = 0;
}

// Empties the caller's pointer as well as stopping the timer, because a null pointer is how the
// other methods know that no timer is running. A null timer is accepted.
void KTHotspotStatusBar::stopTimer(std::shared_ptr<kit::Timer>& timer)
{
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

// ---------------------------------------------------------------------------------------
// The bar's views

kit::View* KTHotspotStatusBar::headView()
{
    if (!m_headView) {
        m_headView = new kit::View(QRectF(0, 0, KTStyle::W(), 40));
        m_headView->setBackgroundColor(KTStyle::peach());
        m_headView->setObjectName(QStringLiteral("olvanoWIFIHeadView"));
    }
    return m_headView;
}

kit::ImageView* KTHotspotStatusBar::image()
{
    if (!m_image) {
        m_image = new kit::ImageView(QRectF(0, 0, 50, 40));
        m_image->setContentMode(kit::ContentMode::Center);
        m_image->setImage(kit::Image::named(QStringLiteral("KestrumNoWIFIImage")));
        m_image->setObjectName(QStringLiteral("olvanoWIFIImage"));
    }
    return m_image;
}

kit::Label* KTHotspotStatusBar::label()
{
    if (!m_label) {
        // The widths are drawn for a screen 320 wide. At 384 the scale is 1.2, so the label is 180
        // wide and reaches from 50 to 230, clear of the button at 314.
        const double scale = KTStyle::W() / 320;
        m_label = new kit::Label(QRectF(image()->frame().right(), 0, scale * 150, 40));
        m_label->setFont(KTStyle::bodyFont());
        m_label->setBackgroundColor(Qt::transparent);
        m_label->setTextAlignment(kit::TextAlignment::Left);
        m_label->setTextColor(kit::Color::darkGray());
        m_label->setText(QStringLiteral("正在开启极速上网"));
        m_label->setObjectName(QStringLiteral("olvanoWIFILabel"));
    }
    return m_label;
}

kit::Button* KTHotspotStatusBar::button()
{
    if (!m_button) {
        const double w = KTStyle::W();
        const QColor green = KTStyle::green();
        m_button = new kit::Button(QRectF(w - 70, 7.5, 60, 25));
        m_button->setTitle(QStringLiteral("开启"), kit::ControlStateNormal);
        m_button->titleLabel()->setFont(KTStyle::secondaryFont());
        m_button->setCornerRadius(10);
        m_button->setMasksToBounds(true);
        m_button->setBorderWidth(1);
        m_button->setBorderColor(green);
        m_button->setTitleColor(green, kit::ControlStateNormal);
        m_button->setTitleColor(kit::Color::darkGray(), kit::ControlStateDisabled);
        // The bar starts out waiting, so the button cannot be pressed until updateStatus() enables
        // it.
        m_button->setEnabled(false);
        m_button->addTarget(this, &KTHotspotStatusBar::pressed, kit::ControlEventTouchUpInside);
        m_button->setObjectName(QStringLiteral("olvanoWIFIButton"));
        // Making the button also starts the wait animation, unless one is already running.
        if (!m_loopWifiTimer)
            startAnimation();
    }
    return m_button;
}

void KTHotspotStatusBar::startAnimation()
{
    // This overwrites the stored timer, so callers first check that none is held.
    m_loopWifiTimer = kit::Timer::scheduled(
        kWifiFrameSeconds, true, [this] { loopImage(); }, this);
}

// ---------------------------------------------------------------------------------------
// The bar's states

void KTHotspotStatusBar::updateStatus(const kit::Notification* notification)
{
    // Must come before the timers are stopped: if this call makes the button, it also starts the
    // animation, which the next line then ends.
    button()->setEnabled(true);
    stopTimer(m_loopWifiTimer);
    // The online check stops on each update and starts again just in the branch with running
    // access, so two checks do not run side by side.
    stopTimer(m_checkOnlineTimer);
    // A notification without the success value counts as a failure, while no notification at all
    // means that the session alone decides. On failure the method returns before the purchase flag
    // is cleared, so a purchase dialog asked for by a tap waits for the next update.
    if (notification && !notification->userInfo.value(kKTAuth2InternetSuccess).toBool()) {
        label()->setText(QStringLiteral("极速上网开启失败!"));
        image()->setImage(kit::Image::named(QStringLiteral("KestrumNoWIFIImage")));
        kit::Toast::show(m_host.statusNoticeView(), kTransferFailed);
        return;
    }
    KTAccessNetInfo& info = session();
    // This channel takes the bar away like the next case, but starts no online check and shows no
    // toast.
    if (info.chan_id() == u"45") {
        registerNotifications();
        m_host.statusTable()->setTableHeaderView(nullptr);
    } else if (kit::integerValue(info.channel_expires()) > 0) {
        registerNotifications();
        m_host.statusTable()->setTableHeaderView(nullptr);
        if (!m_checkOnlineTimer)
            m_checkOnlineTimer = kit::Timer::scheduled(
                kOnlineCheckSeconds, true, [this] { checkOnline(); }, this);
        kit::Toast::show(m_host.statusNoticeView(), QStringLiteral("极速上网已成功开启"));
    } else {
        // No running access: the bar comes back with its button enabled, so the user can try
        // again.
        m_host.statusTable()->setTableHeaderView(headView());
        label()->setText(QStringLiteral("未开启极速上网"));
        image()->setImage(kit::Image::named(QStringLiteral("KestrumNoWIFIImage")));
        // The purchase dialog follows a press of the button; an update that comes without one just
        // shows the bar.
        if (m_isPopBuyAlert)
            KTAlertWithMessageTwoButtonDelegateTag(
                QStringLiteral("当前账号未购买套餐呢,点击购买前去购买套餐!"), QStringLiteral("切换账号"),
                QStringLiteral("购买"), &m_host, kBuyAlert);
    }
    m_isPopBuyAlert = false;
}

void KTHotspotStatusBar::pressed(kit::Button* sender)
{
    // A screen that does not stand in the root tabs gives null, and then the tabs are not told.
    if (auto* tabs = KTRootTabs::of(m_host.statusScreen()))
        tabs->olvanoNetworkChanged();
    // The sender may be null, for a call that does not come from the button. A disabled button
    // stays so until updateStatus() enables it again.
    if (sender)
        sender->setEnabled(false);
    m_isPopBuyAlert = true;
    // While an animation runs, a further press keeps its timer and its text.
    if (!m_loopWifiTimer) {
        startAnimation();
        label()->setText(QStringLiteral("正开启极速上网"));
    }
}

void KTHotspotStatusBar::loopImage()
{
    image()->setImage(kit::Image::named(
        kit::Strings::format("KestrumWIFIImage%lli", static_cast<long long>(s_wifiImageFrame))));
    // The frame is shown first and then moved on, giving 0, 1, 2, 3 and 0 again.
    s_wifiImageFrame = (s_wifiImageFrame + 1) % kWifiFrames;
}

// ---------------------------------------------------------------------------------------
// The online check and its dialogs

void KTHotspotStatusBar::checkOnline()
{
    const QString mac = session().mobileMac();
    // Six bytes written without separators make 12 characters. With colons there would be 17, and
    // the check would be skipped for this round.
    if (mac.size() != 12)
        return;
    QPointer<KTHotspotStatusBar> self(this);
    KTAppInterface::shareKTAppInterface().checkOnlineWithPmac(
        mac,
        [self](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("checkOnline = ") + kit::describe(reply));
            if (!self)
                return;
            // A reply without a status code raises nothing, and the timer asks again at its next
            // turn.
            if (const auto status = KTReply::status(reply).code())
                self->raiseOnlineDialog(*status);
        },
        {}, this);
}

void KTHotspotStatusBar::raiseOnlineDialog(qint64 status)
{
    // No dialog comes up over a login in progress. The timer keeps running, so the same status can
    // still raise one a minute later.
    if (session().isInUserLogin())
        return;
    // Without a chat manager the chat counts as logged out, so status 412 does raise its dialog.
    const bool chatLoggedIn = chatManager() && chatManager()->isLoggedIn();
    if (status == 411) {
        KTAlertWithMessageTwoButtonDelegateTag(
            QStringLiteral(
                "您上网套餐已过期！请您及时续费获取上网权限，以免影响您的使用。您将在续费后继续使用网络!"),
            QStringLiteral("我知道了"), QStringLiteral("续费"), &m_host, kExpiredAlert);
    } else if (status == 412 && !chatLoggedIn) {
        KTAlertWithMessageCancelButtonDelegateTag(kOtherDeviceText, QStringLiteral("确定"), &m_host,
                                                  kReloginAlert);
    } else if (status == 413) {
        KTAlertWithMessageCancelButtonDelegateTag(
            QStringLiteral(
                "您账号的密码已被修改，如果该操作不是您执行的，请您及时选择忘记密码并修改密码防止账号丢失导"
                "致信息泄露和无法正常使用网络。您将在重新登录后继续使用网络！"),
            QStringLiteral("确定"), &m_host, kReloginAlert);
    } else if (status == 414 || status == 415) {
        KTAlertWithMessageCancelButtonDelegateTag(
            QStringLiteral("您的账号异常，请重新登录。您将在重新登录后继续使用网络！"),
            QStringLiteral("确定"), &m_host, kReloginAlert);
    } else {
        // Other codes land here, and so does 412 while the chat is logged in; the checks then go
        // on.
        return;
    }
    // Once a dialog is up the checks stop, or the same dialog would come again every minute.
    // updateStatus() starts them anew.
    stopTimer(m_checkOnlineTimer);
}

void KTHotspotStatusBar::presentPackage()
{
    kit::ViewController* package = KTNavigator::shared().shop(QStringLiteral("AlertView"));
    if (!package)
        return;
    auto* nav = new KTNavigationController(package);
    kit::Window* window = kit::Application::sharedApplication().delegateWindow();
    // The shop is presented from the window's root controller and not from the bar's screen, so it
    // needs a window with a root.
    kit::ViewController* root = window ? window->rootViewController() : nullptr;
    if (root)
        root->presentViewController(nav, true);
    else
        kit::releaseController(nav);
}

void KTHotspotStatusBar::alertAnswered(KTAlertView* alertView, int buttonIndex)
{
    // The tag is read before the alert is taken off the screen, and the alert is not used after
    // that.
    const int tag = alertView->tag();
    alertView->removeFromSuperview();
    switch (tag) {
        case kBuyAlert:
            // Button 1 buys; any other index means changing the account and leads to the login.
            if (buttonIndex == 1)
                presentPackage();
            else
                m_host.statusScreen()->loginAgain();
            break;
        case kExpiredAlert:
            // Button 0 just closes this dialog: the user has read the notice and keeps the
            // account.
            if (buttonIndex == 1)
                presentPackage();
            break;
        case kReloginAlert:
            if (buttonIndex == 0)
                m_host.statusScreen()->loginAgain();
            break;
        case kOtherDeviceAlert:
            if (buttonIndex == 0) {
                // The login state is posted before the login here, while the next case does it in
                // the opposite order. Keep that in mind before merging the two.
                postLoginStateChange(false);
                m_host.statusScreen()->loginAgain();
            }
            break;
        case kRemovedAlert:
            // The dialog has a single button with index 0, so another index does nothing.
            if (buttonIndex == 0) {
                m_host.statusScreen()->loginAgain();
                postLoginStateChange(false);
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------
// The one location upload

kit::LocationManager* KTHotspotStatusBar::locationManager()
{
    // Made on first use, which is also the moment the user is asked for permission. Updates go to
    // the host, not to this object.
    if (!m_locationManager) {
        m_locationManager = new kit::LocationManager(m_host.statusScreen());
        m_locationManager->setDelegate(&m_host);
        m_locationManager->setDesiredAccuracy(kit::LocationManager::kAccuracyBest);
        m_locationManager->setDistanceFilter(kit::LocationManager::kDistanceFilterNone);
        m_locationManager->requestWhenInUseAuthorization();
    }
    return m_locationManager;
}

void KTHotspotStatusBar::locationUpdated(kit::LocationManager* manager, const kit::Location& location)
{
    // One position is enough, so updates stop at once, even when the location was already taken.
    manager->stopUpdatingLocation();
    if (m_locationTaken)
        return;
    // Set before the address lookup starts, so that a second update arriving meanwhile cannot
    // start another lookup and upload.
    m_locationTaken = true;
    auto* geocoder = new kit::Geocoder(this);
    // The geocoder is a child of this object and serves one lookup; the guarded pointer lets the
    // callback release it without touching one that is already gone.
    QPointer<kit::Geocoder> guard(geocoder);
    geocoder->reverseGeocodeLocation(location,
                                     [this, guard, location](const QList<kit::Placemark>& placemarks,
                                                             const std::optional<kit::GeocodeError>&) {
                                         if (guard)
                                             guard->deleteLater();
                                         // The error argument is not looked at: a lookup that
                                         // finds no place still uploads the coordinates, with an
                                         // empty name.
                                         if (placemarks.isEmpty()) {
                                             uploadLocation(location, QString(""));
                                             return;
                                         }
                                         if (const auto& name = placemarks.first().name)
                                             uploadLocation(location, *name);
                                     });
}

void KTHotspotStatusBar::uploadLocation(const kit::Location& location, const QString& name)
{
    // The longitude goes first and the latitude second, the reverse of the usual spoken order;
    // both are plain numbers, so a swap would compile.
    KTUserAccountInterface::shareKTAppInterface().uploadLocationWithlng(
        location.coordinate.longitude, location.coordinate.latitude, name,
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("uploadLocation = ") + kit::describe(reply)); },
        {});
}

// ---------------------------------------------------------------------------------------
// Messaging connection notices

void KTHotspotStatusBar::registerNotifications()
{
    // updateStatus() can come here many times, so the screen is removed first and is not
    // registered twice.
    unregisterNotifications();
    if (auto* c = chatManager())
        c->addDelegate(m_host.statusScreen(), kit::DelegateQueue::None);
}

void KTHotspotStatusBar::unregisterNotifications()
{
    if (auto* c = chatManager())
        c->removeDelegate(m_host.statusScreen());
}

// Logs the chat off and shows the dialog for `tag` when the logoff has answered, whether or not it
// reports an error. Without a chat manager there is neither a logoff nor a dialog. `unlessLoginUp`
// drops the dialog if a login is in progress by the time of the answer.
void KTHotspotStatusBar::logoffThenDialog(int tag, bool unlessLoginUp)
{
    auto* c = chatManager();
    if (!c)
        return;
    QPointer<KTViewController> screen(m_host.statusScreen());
    // The callback does not capture this object. It reaches the host through a plain pointer,
    // which it uses just after checking that the screen still lives.
    KTHotspotStatusBarHost* board = &m_host;
    c->asyncLogoff(
        true,
        [screen, board, tag, unlessLoginUp](const QJsonObject&, const kit::OptionalError&) {
            if (!screen || (unlessLoginUp && session().isInUserLogin()))
                return;
            // Two tags come here: the login on another device, and otherwise the removed account.
            if (tag == kOtherDeviceAlert)
                KTAlertWithMessageCancelButtonDelegateTag(kOtherDeviceText, QStringLiteral("确定"), board,
                                                          tag);
            else
                KTAlertWithMessageCancelButtonDelegateTag(QStringLiteral("你的账号已被从服务器端移除"),
                                                          QStringLiteral("确定"), board, tag);
        },
        m_host.statusScreen());
}

void KTHotspotStatusBar::loggedInFromOtherDevice()
{
    // A login that is already in progress makes this dialog needless, hence true.
    logoffThenDialog(kOtherDeviceAlert, true);
}

void KTHotspotStatusBar::removedFromServer()
{
    // This notice is shown even during a login, hence false.
    logoffThenDialog(kRemovedAlert, false);
}

void KTHotspotStatusBar::willAutoReconnect()
{
    if (!reconnectHintsOn())
        return;
    // The hint still on the screen goes first, so that two do not lie over each other.
    UIViewControllerHUD::hideHud(m_host.statusScreen());
    UIViewControllerHUD::showHint(m_host.statusScreen(),
                                  kit::localized(QStringLiteral("正在重连中..."), QString("")));
}

void KTHotspotStatusBar::autoReconnectFinished(const kit::OptionalError& error)
{
    if (!reconnectHintsOn())
        return;
    UIViewControllerHUD::hideHud(m_host.statusScreen());
    // An error means that this attempt failed, and the text then says that more will follow; no
    // error means that the connection is back.
    const QString text = error ? QStringLiteral("重连失败，稍候将继续重连") : QStringLiteral("重连成功！");
    UIViewControllerHUD::showHint(m_host.statusScreen(), kit::localized(text, QString("")));
}
