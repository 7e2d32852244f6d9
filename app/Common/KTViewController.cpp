#include "KTViewController.h"

#include "KTAccessNetInfo.h"
#include "KTCoreResources.h"
#include "KTNavigationController.h"
#include "KTNotificationNames.h"
#include "KTScreenNames.h"
#include "KTStatusTexts.h"
#include "KTVlogSingleton.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <QVariant>

namespace {

// The chat tab "私聊" is the third tab.
constexpr int kChatTabIndex = 2;

}  // namespace

KTViewController::KTViewController(QObject* parent) : kit::ViewController(parent) {}

KTViewController::~KTViewController()
{
    unregisterNotifications();
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

QList<kit::Image>& KTViewController::headerIdleImageArray()
{
    KTCoreResources::load();
    if (m_idle.isEmpty())
        m_idle = {kit::Image::named(QStringLiteral("TableUpLoad"))};
    return m_idle;
}

QList<kit::Image>& KTViewController::headerPullingImageArray()
{
    KTCoreResources::load();
    if (m_pulling.isEmpty())
        m_pulling = {kit::Image::named(QStringLiteral("TableDownLoad3"))};
    return m_pulling;
}

QList<kit::Image>& KTViewController::headerRefreshingImageArray()
{
    KTCoreResources::load();
    if (m_refreshing.isEmpty())
        for (long i = 0; i < 4; ++i)
            m_refreshing.append(kit::Image::named(kit::Strings::format("TableDownLoad%li", i)));
    return m_refreshing;
}

void KTViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::whiteColor());
    registerNotifications();
    setStatusBarStyle(kit::Application::StatusBarStyleLightContent);
    setStatusBarHidden(false);
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::UIApplicationDidEnterBackgroundNotification,
                       [this](const kit::Notification&) { someBackgroundMethod(); });
    center.addObserver(this, kit::UIApplicationDidBecomeActiveNotification,
                       [this](const kit::Notification&) { someActiveMethod(); });
}

void KTViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    setupUnreadMessageCount();
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    const QString name = className();
    QString innerList;
    if (name == KTScreenNames::board)
        innerList = m_tapMessageIndex;
    else if (name == KTScreenNames::topics)
        innerList = m_tapUserTopicIndex;
    m_page_tagClass = vlog.pageDidAppear(name, innerList);
}

void KTViewController::viewDidDisappear(bool animated)
{
    kit::ViewController::viewDidDisappear(animated);
    m_refer_tagClass = KTVlogSingleton::shareKTVlogSingleton().pageDidDisappear();
}

void KTViewController::someBackgroundMethod()
{
    KTVlogSingleton::shareKTVlogSingleton().applicationDidEnterBackground();
}

void KTViewController::someActiveMethod()
{
    KTVlogSingleton::shareKTVlogSingleton().applicationDidBecomeActive();
}

void KTViewController::registerNotifications()
{
    unregisterNotifications();
    if (auto* chat = kit::Messaging::sharedInstance().chatManager())
        chat->addDelegate(this, kit::DelegateQueue::None);
}

void KTViewController::unregisterNotifications()
{
    if (auto* chat = kit::Messaging::sharedInstance().chatManager())
        chat->removeDelegate(this);
}

void KTViewController::pv_upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                                 const QString& order_number)
{
    KTVlogSingleton::shareKTVlogSingleton().pv_upLoadLogWithRefer_tag(refer_tag, page_tag, order_number);
}

bool KTViewController::isValidateMobile(const QString& mobile)
{
    return mobile.size() == kMobileLength && mobile.startsWith(u'1');
}

void KTViewController::setStatusBarHidden(bool hidden)
{
    kit::Application::sharedApplication().setStatusBarHidden(hidden);
}

void KTViewController::setStatusBarNetworkActivity(bool visible)
{
    kit::Application::sharedApplication().setNetworkActivityIndicatorVisible(visible);
}

void KTViewController::setStatusBarStyle(int style)
{
    kit::Application::sharedApplication().setStatusBarStyle(kit::Application::StatusBarStyle(style));
}

void KTViewController::setupUnreadMessageCount()
{
    m_unReadCount = 0;
    qint64 total = 0;
    if (auto* chat = kit::Messaging::sharedInstance().chatManager())
        for (const auto& conversation : chat->conversations())
            total += conversation->unreadMessagesCount();
    m_unReadCount = total;

    QString badge;
    if (total >= 100)
        badge = QStringLiteral("99+");
    else if (total > 0)
        badge = kit::Strings::format("%i", int(total));
    setChatTabBadgeValue(badge);
    kit::Application::sharedApplication().setApplicationIconBadgeNumber(int(total));
}

void KTViewController::setChatTabBadgeValue(const QString& badge)
{
    if (auto* tabs = tabBarController()) {
        const auto tabsList = tabs->viewControllers();
        if (tabsList.size() > kChatTabIndex)
            tabsList.at(kChatTabIndex)->tabBarItem()->setBadgeValue(badge);
    }
}

void KTViewController::didUpdateConversationList(const QList<std::shared_ptr<kit::Conversation>>&)
{
    setupUnreadMessageCount();
}

void KTViewController::didUnreadMessagesCountChanged()
{
    setupUnreadMessageCount();
}

void KTViewController::didFinishedReceiveOfflineMessages(const QList<kit::MessagePtr>&)
{
    setupUnreadMessageCount();
}

void KTViewController::loginAgain()
{
    loginAgainFrom(tabBarController());
}

void KTViewController::loginAgainFrom(kit::TabBarController* tabs)
{
    // Only one log-in screen at a time: another forced log-in just resets the session.
    if (isLoginScreenUp()) {
        presentLoginAgain();
        return;
    }
    if (auto* chat = kit::Messaging::sharedInstance().chatManager()) {
        chat->asyncLogoff(
            true,
            [](const QJsonObject&, const kit::OptionalError& error) {
                if (!error || error->code == kit::ChatError::NotLoggedIn)
                    postLoginStateChange(false);
                else
                    KT_WARN(QStringLiteral("imcloud logoff error : ") + error->description);
            },
            &kit::Application::sharedApplication());
    }
    if (tabs)
        tabs->setSelectedIndex(0);
    kit::NotificationCenter::defaultCenter().post(kKTUserCenterPopToRootVC);
    presentLoginAgain();
}

void KTViewController::loginAgainAppCommon()
{
    if (auto* tabs = tabBarController())
        tabs->setSelectedIndex(0);
    kit::NotificationCenter::defaultCenter().post(kKTUserCenterPopToRootVC);
    presentLoginAgain();
}

static bool holdsLoginScreen(kit::ViewController* controller)
{
    if (!controller)
        return false;
    if (controller->className() == KTScreenNames::login)
        return true;
    if (auto* navigation = qobject_cast<kit::NavigationController*>(controller))
        for (auto* child : navigation->viewControllers())
            if (child->className() == KTScreenNames::login)
                return true;
    return false;
}

bool KTViewController::isLoginScreenUp()
{
    auto* window = kit::Application::sharedApplication().delegateWindow();
    for (auto* c = window ? window->rootViewController() : nullptr; c; c = c->presentedViewController())
        if (holdsLoginScreen(c))
            return true;
    return false;
}

bool KTViewController::presentLoginAgain()
{
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("0"));
    session.setImcloudpwd(QStringLiteral("0"));
    if (isLoginScreenUp())
        return false;
    auto* window = kit::Application::sharedApplication().delegateWindow();
    auto* top = window ? window->rootViewController() : nullptr;
    if (!top)
        return false;
    while (top->presentedViewController())
        top = top->presentedViewController();
    kit::ViewController* login = kit::ScreenFactory::create(KTScreenNames::login);
    if (!login)
        return false;
    top->presentViewController(new KTNavigationController(login), true, [] {});
    return true;
}

QString KTViewController::accountSystemHttpType(qint64 code)
{
    return KTStatusTexts::accountSystemHttpType(code);
}

QString KTViewController::appInterfaceHttpStatus(qint64 status)
{
    return KTStatusTexts::appInterfaceHttpStatus(status);
}

QString KTViewController::indentHttpType(qint64 code)
{
    return KTStatusTexts::indentHttpType(code);
}
