#include "support/ScreenEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTViewController.h"
#include "UserLogin/KTUserLogin.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/messaging/Message.h"
#include "kit/ui/Application.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TabBarItem.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <algorithm>

using namespace kt::test;

namespace {

// A screen reported under a name of its own.
class NamedScreen : public KTViewController {
public:
    explicit NamedScreen(const QString& name) : m_name(name) {}
    // The name decides how the screen is treated: the page tags checked below are derived from it,
    // so a plain base screen can act as the board or the user centre.
    QString className() const override { return m_name; }

private:
    QString m_name;
};

// The login screen that is up, if any: the window's root or one presented over it.
KTUserLogin* loginUp(kit::Window* window, int* count = nullptr)
{
    // Follows the chain of presented controllers from the root upwards and looks at the bottom
    // screen of each KTNavigationController. `found` ends up as the topmost log-in screen, while
    // `n` counts them all, which lets a test prove that there is just one. value(0) gives null for
    // an empty stack, and qobject_cast passes that null on.
    KTUserLogin* found = nullptr;
    int n = 0;
    for (auto* c = window->rootViewController(); c; c = c->presentedViewController())
        if (auto* nav = qobject_cast<KTNavigationController*>(c))
            if (auto* login = qobject_cast<KTUserLogin*>(nav->viewControllers().value(0))) {
                found = login;
                ++n;
            }
    if (count)
        *count = n;
    return found;
}

}  // namespace

class TestKTViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<ScreenEnvironment> env;

    // Four tabs of base screens, the window's root; answers the tab screen.
    kit::TabBarController* installTabs()
    {
        // The tests address the tabs by position: 0 is the board, 1 the topics, 2 the chat tab
        // that carries the unread badge, and 3 the user centre. Changing the order of the names
        // breaks them. After settle the board is on screen and its first page view has been set
        // off.
        auto* tabs = new kit::TabBarController;
        QList<kit::ViewController*> screens;
        for (const char* name : {"KTMessageBoard", "KTUserTopic", "KTIMViewController", "KTUserCenter"})
            screens << new NamedScreen(QString::fromLatin1(name));
        tabs->setViewControllers(screens);
        env->window->setRootViewController(tabs);
        env->settle();
        return tabs;
    }

    void receiveUnread(int count)
    {
        // Delivers `count` separate messages from one peer. The screens may hear of them later, so
        // callers run settle before they read a badge.
        for (int i = 0; i < count; ++i)
            env->chat().receiveMessage(kit::InProcessChatManager::incoming(
                QStringLiteral("peer"), QStringLiteral("me"), kit::MessageBody::text(QStringLiteral("hi"))));
    }

private slots:
    void init() { env = std::make_unique<ScreenEnvironment>(); }
    void cleanup() { env.reset(); }

    // The same number means different things in the three tables, so each row names its table.
    // Code -2 differs between tables 0 and 2 in wording and in the kind of comma, and -8 is listed
    // in the first but not in the last.
    void statusCodeTexts_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // 0 account server, 1 API server, 2 order server.
        QTest::newRow("account 0") << 0 << 0 << "成功";
        QTest::newRow("account -2, ASCII punctuation")
            << 0 << -2 << "token无效,请重新登录。您将在重新登录后继续使用网络!";
        QTest::newRow("account -8, line break") << 0 << -8 << "无法识别的应用\n(client_id无效)";
        QTest::newRow("account -200") << 0 << -200 << "App 版本过低";
        QTest::newRow("account -2003, last") << 0 << -2003 << "已订制的套餐过期";
        QTest::newRow("account -9 unlisted") << 0 << -9 << QString();
        QTest::newRow("api 200") << 1 << 200 << "正常";
        QTest::newRow("api 412") << 1 << 412 << "其他设备登录\n强制下线";
        QTest::newRow("api 502") << 1 << 502 << "CGI请求失败";
        QTest::newRow("api 201 unlisted") << 1 << 201 << QString();
        QTest::newRow("order -2, full-width comma") << 2 << -2 << "当前token失效，请重新登录";
        QTest::newRow("order -6") << 2 << -6 << "代充值的用户被Olvano管理员封禁";
        QTest::newRow("order -4006") << 2 << -4006 << "用户已经订购过该套餐，不能重复订购";
        QTest::newRow("order -8 unlisted") << 2 << -8 << QString();
    }
    void statusCodeTexts()
    {
        QFETCH(int, table);
        QFETCH(int, code);
        QFETCH(QString, text);
        const QString got = table == 0   ? KTViewController::accountSystemHttpType(code)
                            : table == 1 ? KTViewController::appInterfaceHttpStatus(code)
                                         : KTViewController::indentHttpType(code);
        QCOMPARE(got, text);
        // An unlisted code must give a null string. The comparison above cannot show that, since
        // QString treats null and empty as equal.
        QCOMPARE(got.isNull(), text.isNull());
    }

    // The rule looks at two things, a length of 11 and a leading 1. The row "1abcdefghij" passes
    // because the other characters are not examined.
    void mobileRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("11 digits from 1") << "13800138000" << true;
        QTest::newRow("11 characters from 1, not digits") << "1abcdefghij" << true;
        QTest::newRow("10 characters") << "1380013800" << false;
        QTest::newRow("12 characters") << "138001380001" << false;
        QTest::newRow("11 from 2") << "23800138000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void mobileRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(KTViewController::isValidateMobile(text), valid);
    }

    void loadingSetsLookAndRefreshFrames()
    {
        // Hidden beforehand, so that the check below proves that loading the view shows the status
        // bar again.
        kit::Application::sharedApplication().setStatusBarHidden(true);
        NamedScreen screen(QStringLiteral("KTUserInfo"));
        screen.loadViewIfNeeded();
        QCOMPARE(kit::Application::sharedApplication().statusBarStyle(),
                 kit::Application::StatusBarStyleLightContent);
        QVERIFY(!kit::Application::sharedApplication().isStatusBarHidden());
        QVERIFY(env->chat().hasDelegate(&screen));
        // Loading has already made the screen a chat delegate. Registering again must leave the
        // count at 1, otherwise one message would reach the screen twice.
        screen.registerNotifications();
        QCOMPARE(env->chat().delegateCount(), 1);
        QCOMPARE(screen.headerRefreshingImageArray().size(), 4);
        QCOMPARE(screen.headerIdleImageArray().size(), 1);
    }

    void unreadBadge_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }
    void unreadBadge()
    {
        QFETCH(int, unread);
        QFETCH(QString, badge);
        auto* tabs = installTabs();
        // A stale badge is planted so that the row with no unread messages has to clear it, not
        // merely leave an empty one alone.
        tabs->viewControllers().at(2)->tabBarItem()->setBadgeValue("5");
        receiveUnread(unread);
        // The unread callback reaches the screen on screen, which recounts.
        env->settle();
        auto* board = static_cast<KTViewController*>(tabs->viewControllers().at(0));
        // The direct call covers the row in which no message arrives and no callback can be
        // counted on. The cast holds because installTabs fills the tabs with NamedScreen objects.
        board->setupUnreadMessageCount();
        QCOMPARE(board->unReadCount(), qint64(unread));
        // The icon takes the plain number while the tab text is capped: 100 unread messages give
        // 100 on the icon and "99+" on the tab.
        QCOMPARE(kit::Application::sharedApplication().applicationIconBadgeNumber(), unread);
        QCOMPARE(tabs->viewControllers().at(2)->tabBarItem()->badgeValue(), badge);
    }

    void unreadCallbackUpdatesBadges()
    {
        auto* tabs = installTabs();
        // No screen method is called here, so the badge can change only through the chat callback.
        receiveUnread(3);
        env->settle();
        QCOMPARE(tabs->viewControllers().at(2)->tabBarItem()->badgeValue(), QStringLiteral("3"));
        QCOMPARE(kit::Application::sharedApplication().applicationIconBadgeNumber(), 3);

        // Outside a tab screen only the icon badge changes.
        NamedScreen loose(QStringLiteral("KTUserInfo"));
        loose.loadViewIfNeeded();
        receiveUnread(1);
        env->settle();
        // The count covers all unread messages, not just the new one: 3 from before plus 1.
        QCOMPARE(kit::Application::sharedApplication().applicationIconBadgeNumber(), 4);
    }

    void loginAgainShowsLoginAtOnce()
    {
        auto* tabs = installTabs();
        // Starting on the last tab makes the switch back to tab 0 visible.
        tabs->setSelectedIndex(3);
        env->settle();
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // Real-looking values are stored first, so that the reset to "0" can be told from a
        // session that was never filled.
        session.setAccess_token("tok-1234567890");
        session.setImcloudpwd("pw-123");
        int popped = 0;
        QObject observer;
        kit::NotificationCenter::defaultCenter().addObserver(&observer, kKTUserCenterPopToRootVC,
                                                             [&](const kit::Notification&) { ++popped; });
        QList<bool> states;
        kit::NotificationCenter::defaultCenter().addObserver(
            &observer, kKTLoginStateChange, [&](const kit::Notification& n) { states << loginStateOf(n); });

        static_cast<KTViewController*>(tabs->viewControllers().at(3))->loginAgain();

        // Before the messaging library answers anything.
        QCOMPARE(tabs->selectedIndex(), 0);
        QCOMPARE(popped, 1);
        QCOMPARE(session.access_token(), QStringLiteral("0"));
        QCOMPARE(session.imcloudpwd(), QStringLiteral("0"));
        KTUserLogin* login = loginUp(env->window.get());
        QVERIFY(login);
        QCOMPARE(login->comeFrom(), 0u);
        QCOMPARE(env->chat().logoffCalls(), QList<bool>{true});
        // The log-off has been requested but not answered. The state change is posted only after
        // the answer, while the log-in screen is already up.
        QVERIFY(states.isEmpty());

        // Nobody was logged in: the library answers 1002, which counts as logged off.
        env->settle();
        QCOMPARE(states, QList<bool>{false});
    }

    // A genuine log-off failure does not keep the log-in screen away, but it suppresses the login
    // state notification and is written to the log once.
    void loginAgainLogoffError()
    {
        auto* tabs = installTabs();
        env->chat().setLogoffError(kit::ChatError{kit::ChatError::ServerNotReachable, "unreachable"});
        QStringList lines;
        kit::Log::setSink([&lines](const QString& line) { lines << line; });
        int posted = 0;
        QObject observer;
        kit::NotificationCenter::defaultCenter().addObserver(&observer, kKTLoginStateChange,
                                                             [&](const kit::Notification&) { ++posted; });
        static_cast<KTViewController*>(tabs->viewControllers().at(0))->loginAgain();
        env->settle();
        QVERIFY(loginUp(env->window.get()));
        QCOMPARE(posted, 0);
        QVERIFY(lines.filter("imcloud logoff error : unreachable").size() == 1);
    }

    void loginAgainOnlyOneLoginScreenOverModal()
    {
        auto* tabs = installTabs();
        // A modal screen is up: the log-in screen goes over it.
        auto* modal = new NamedScreen(QStringLiteral("KTUserInfo"));
        tabs->presentViewController(new KTNavigationController(modal), false);
        env->settle();
        modal->loginAgain();
        env->clock.advance(1);
        int count = 0;
        QVERIFY(loginUp(env->window.get(), &count));
        QCOMPARE(count, 1);
        // The chain must be tabs, then the modal's navigation controller, then the one holding the
        // log-in screen. This shows that the modal was covered and not replaced.
        QCOMPARE(tabs->presentedViewController()->presentedViewController()->className(),
                 QStringLiteral("KTNavigationController"));

        // A second forced log-in (a late reply of another screen) only resets the values.
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token("tok-1234567890");
        static_cast<KTViewController*>(tabs->viewControllers().at(0))->loginAgain();
        env->clock.advance(1);
        loginUp(env->window.get(), &count);
        QCOMPARE(count, 1);
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QStringLiteral("0"));
        // Still one log-off: with the log-in screen up, the second call does not ask the messaging
        // library again.
        QCOMPARE(env->chat().logoffCalls().size(), 1);
    }

    void pageViewsOnAppearAndDisappear()
    {
        auto* tabs = installTabs();
        // The board is on screen first: from an empty referrer, dwell "0".
        auto* board = static_cast<KTViewController*>(tabs->viewControllers().at(0));
        QCOMPARE(board->page_tagClass(), QStringLiteral("KTMessageBoard"));
        env->clock.advance(30);
        tabs->setSelectedIndex(1);
        env->settle();
        env->clock.advance(5);
        // Its hottest list selected, the board reports under the second list's tag.
        board->tapMessageBoardIndex("1");
        tabs->setSelectedIndex(0);
        env->settle();
        QCOMPARE(board->page_tagClass(), QStringLiteral("KTMessageBoard2"));
        // Separate requests: they may reach the server in any order.
        auto views = env->pageViews(3);
        // Sorting by referrer removes the dependence on arrival order. The three referrers differ,
        // and the empty one sorts first.
        std::sort(views.begin(), views.end());
        QCOMPARE(views, (QList<QStringList>{{"", "ChatNewestFragment", "0"},
                                            {"ChatNewestFragment", "TopicAllFragment", "30"},
                                            {"TopicAllFragment", "ChatHotestFragment", "5"}}));
        // The screen keeps the plain screen name as its referrer, while the request carries the
        // table's tag, TopicAllFragment.
        QCOMPARE(static_cast<KTViewController*>(tabs->viewControllers().at(1))->refer_tagClass(),
                 QStringLiteral("KTUserTopic"));
    }

    // On a desktop the background is a minimised window as well.
    void dwellExcludesBackground_data()
    {
        QTest::addColumn<bool>("minimise");
        QTest::newRow("background") << false;
        QTest::newRow("minimised window") << true;
    }
    // Dwell must count foreground time only: 20 s before and 10 s after a pause of 600 s give
    // "30", not "630". Both rows expect the same result, one by setting the application state
    // directly and one by minimising the real window.
    void dwellExcludesBackground()
    {
        QFETCH(bool, minimise);
        auto* tabs = installTabs();
        // The first report is answered before the clock jumps ten minutes, so the jump
        // does not time the request out.
        int answered = 0;
        kit::Log::setSink([&answered](const QString& line) { answered += line.contains("pv_upLoadLog = "); });
        QTRY_COMPARE(answered, 1);
        // The sink refers to the local counter, so it is removed as soon as the reply has been
        // seen.
        kit::Log::setSink({});
        auto& app = kit::Application::sharedApplication();
        env->clock.advance(20);
        if (minimise) {
            // From here the application state comes from the window system, so minimising and
            // restoring the window has to change it without an explicit call.
            app.followSystemState();
            env->window->showMinimized();
        } else {
            app.setApplicationState(kit::Application::StateBackground);
        }
        QCOMPARE(app.applicationState(), kit::Application::StateBackground);
        env->clock.advance(600);
        if (minimise)
            env->window->showNormal();
        else
            app.setApplicationState(kit::Application::StateActive);
        QCOMPARE(app.applicationState(), kit::Application::StateActive);
        env->clock.advance(10);
        tabs->setSelectedIndex(3);
        env->settle();
        const auto views = env->pageViews(2);
        QCOMPARE(views.size(), 2);
        // Membership is tested instead of position, because the two reports are separate requests.
        QVERIFY(views.contains(QStringList{"ChatNewestFragment", "MyselfFragment", "30"}));
        // Leaves the shared application in an explicitly set active state, after the minimised row
        // let it follow the system.
        app.setApplicationState(kit::Application::StateActive);
    }
};

KT_TEST(TestKTViewController)
#include "tst_KTViewController.moc"
