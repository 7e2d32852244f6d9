#include "KTViewController.h"

#include "KTAccessNetInfo.h"
#include "KTCoreResources.h"
#include "KTNavigationController.h"
#include "KTNotificationNames.h"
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

#include <QHash>
#include <QVariant>

namespace {

// The chat tab "私聊" is the third tab.
constexpr int kChatTabIndex = 2;

QString textFor(const QHash<qint64, QString>& table, qint64 code)
{
    const auto it = table.constFind(code);
    return it == table.constEnd() ? QString() : *it;
}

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
    if (name == u"KTMessageBoard")
        innerList = m_tapMessageIndex;
    else if (name == u"KTUserTopic")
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
    return mobile.size() == 11 && mobile.startsWith(u'1');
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

    if (auto* tabs = tabBarController()) {
        const auto tabsList = tabs->viewControllers();
        if (tabsList.size() > kChatTabIndex) {
            QString badge;
            if (total >= 100)
                badge = QStringLiteral("99+");
            else if (total > 0)
                badge = kit::Strings::format("%i", int(total));
            tabsList.at(kChatTabIndex)->tabBarItem()->setBadgeValue(badge);
        }
    }
    kit::Application::sharedApplication().setApplicationIconBadgeNumber(int(total));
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
                    KT_LOG(QStringLiteral("imcloud logoff error : ") + error->description);
            },
            &kit::Application::sharedApplication());
    }
    loginAgainAppCommon();
}

void KTViewController::loginAgainAppCommon()
{
    if (auto* tabs = tabBarController())
        tabs->setSelectedIndex(0);
    kit::NotificationCenter::defaultCenter().post(kKTUserCenterPopToRootVC);
    presentLoginAgain();
}

// The log-in screen belongs to a feature above this folder: it is known by its name.
static const QString kLoginScreen = QStringLiteral("KTUserLogin");

static bool holdsLoginScreen(kit::ViewController* controller)
{
    if (!controller)
        return false;
    if (controller->className() == kLoginScreen)
        return true;
    if (auto* navigation = qobject_cast<kit::NavigationController*>(controller))
        for (auto* child : navigation->viewControllers())
            if (child->className() == kLoginScreen)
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
    kit::ViewController* login = kit::ScreenFactory::create(kLoginScreen);
    if (!login)
        return false;
    top->presentViewController(new KTNavigationController(login), true, [] {});
    return true;
}

QString KTViewController::accountSystemHttpType(qint64 code)
{
    static const QHash<qint64, QString> table{
        {0, QStringLiteral("成功")},
        {-1, QStringLiteral("缺少必需的参数")},
        {-2, QStringLiteral("token无效,请重新登录。您将在重新登录后继续使用网络!")},
        {-3, QStringLiteral("账号/手机号码不存在")},
        {-4, QStringLiteral("密码不正确")},
        {-5, QStringLiteral("密码不符合要求")},
        {-6, QStringLiteral("切换终端登录太过频繁\n请于5分钟后再试")},
        {-7, QStringLiteral("用户被封禁")},
        {-8, QStringLiteral("无法识别的应用\n(client_id无效)")},
        {-20, QStringLiteral("昵称不符合要求")},
        {-21, QStringLiteral("昵称被使用")},
        {-22, QStringLiteral("您不能使用这样的昵称")},
        {-30, QStringLiteral("日期格式不正确")},
        {-31, QStringLiteral("无效的日期")},
        {-40, QStringLiteral("无法识别的现居地")},
        {-41, QStringLiteral("无法识别的故乡地")},
        {-50, QStringLiteral("接收图片失败")},
        {-51, QStringLiteral("不支持的图片格式")},
        {-52, QStringLiteral("图片过大")},
        {-100, QStringLiteral("失败")},
        {-101, QStringLiteral("无法识别的请求类型")},
        {-200, QStringLiteral("App 版本过低")},
        {-1000, QStringLiteral("无效的手机号码")},
        {-1001, QStringLiteral("手机号码被使用")},
        {-1002, QStringLiteral("手机号码未验证")},
        {-1010, QStringLiteral("该手机号码1分钟内\n只能获取1条短信")},
        {-1011, QStringLiteral("该手机号码1小时内\n最多获取5条短信")},
        {-1012, QStringLiteral("获取验证码过于频繁\n请稍后再试")},
        {-1020, QStringLiteral("验证码过期\n请重新验证")},
        {-1021, QStringLiteral("验证码有误")},
        {-1022, QStringLiteral("验证码已错误5次\n请重新获取验证码")},
        {-1023, QStringLiteral("验证码已使用\n请重新获取验证码")},
        {-2000, QStringLiteral("无效的渠道\n不存在的渠道")},
        {-2001, QStringLiteral("渠道与设备不匹配")},
        {-2002, QStringLiteral("没有订制该渠道下的任何套餐")},
        {-2003, QStringLiteral("已订制的套餐过期")},
    };
    return textFor(table, code);
}

QString KTViewController::appInterfaceHttpStatus(qint64 status)
{
    static const QHash<qint64, QString> table{
        {200, QStringLiteral("正常")},
        {400, QStringLiteral("未知错误")},
        {401, QStringLiteral("缺少必需的参数")},
        {402, QStringLiteral("参数解码不匹配")},
        {403, QStringLiteral("参数解码失败")},
        {404, QStringLiteral("没有找到该套餐")},
        {405, QStringLiteral("签名非法")},
        {406, QStringLiteral("请求已过期")},
        {411, QStringLiteral("时间到期")},
        {412, QStringLiteral("其他设备登录\n强制下线")},
        {413, QStringLiteral("密码被修改\n请重新登录")},
        {414, QStringLiteral("其他异常\n请重新登录")},
        {415, QStringLiteral("用户异常\n请重新登录")},
        {416, QStringLiteral("请重新一键上网")},
        {500, QStringLiteral("接口出错")},
        {501, QStringLiteral("CGI返回异常")},
        {502, QStringLiteral("CGI请求失败")},
    };
    return textFor(table, status);
}

QString KTViewController::indentHttpType(qint64 code)
{
    static const QHash<qint64, QString> table{
        {0, QStringLiteral("成功")},
        {-1, QStringLiteral("缺少参数")},
        {-2, QStringLiteral("当前token失效，请重新登录")},
        {-3, QStringLiteral("手机号码无效")},
        {-4, QStringLiteral("手机号码未注册")},
        {-5, QStringLiteral("手机号码已注册")},
        {-6, QStringLiteral("代充值的用户被Olvano管理员封禁")},
        {-7, QStringLiteral("暂时无法为他人充值")},
        {-100, QStringLiteral("请求失败")},
        {-101, QStringLiteral("请求超时")},
        {-500, QStringLiteral("请求用户中心超时")},
        {-501, QStringLiteral("请求支付系统超时")},
        {-502, QStringLiteral("请求管理平台超时")},
        {-1000, QStringLiteral("渠道不存在")},
        {-3000, QStringLiteral("商品不存在")},
        {-3001, QStringLiteral("无法识别的商品类型")},
        {-3002, QStringLiteral("商品发生变化，请重新下单")},
        {-3003, QStringLiteral("商品已下架")},
        {-4000, QStringLiteral("订单不存在")},
        {-4001, QStringLiteral("订单已经关闭")},
        {-4002, QStringLiteral("生成订单失败，请重新下单")},
        {-4003, QStringLiteral("订单已经支付")},
        {-4004, QStringLiteral("用户没有该订单")},
        {-4005, QStringLiteral("请先支付订单后再下单")},
        {-4006, QStringLiteral("用户已经订购过该套餐，不能重复订购")},
    };
    return textFor(table, code);
}
