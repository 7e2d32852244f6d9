/*
 * Tests the messaging home screen, which holds a chat list and a contacts list as children and
 * shows one at a time. Requests go to scripted web servers and an in-process chat service, so each
 * test can hold, count or refuse answers. The usual path is open, then select to switch children,
 * then a look at the child in front or at the page views recorded under /kestrum/vLog. The
 * remaining tests cover the naming of a peer, log-in on appearance, reconnect hints and the
 * screens pushed from the navigation bar.
 */
#include "PeopleEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "PrivateChat/SubClass/ContactsViewController.h"
#include "PrivateChat/SubClass/KTChatListCell.h"
#include "PrivateChat/SubClass/KTIMViewController.h"
#include "PrivateChat/SubClass/KTNearbyViewController.h"
#include "kit/core/UserDefaults.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SegmentedControl.h"
#include "support/TestRegistry.h"
#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/ChatListFixtures.h"
#include "support/fixtures/PeopleFixtures.h"

#include <QTest>

using kt::test::PeopleEnvironment;
using kt::test::RecordedRequest;
using kt::test::Reply;
using namespace kt::test::fixtures;

namespace {

// Goes through the direct child widgets from last to first, because Qt stacks later siblings above
// earlier ones, and returns the controller owning the first view that is not hidden. Widgets
// without an owning controller are passed over. The result is nullptr when no child's view is
// showing.
kit::ViewController* front(KTIMViewController* home)
{
    const QList<QWidget*> views = home->view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (kit::ViewController* owner = kit::ViewController::owning(*it); owner && !(*it)->isHidden())
            return owner;
    return nullptr;
}

}  // namespace

class TestKTIMViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;
    // Turns null by itself once the controller is destroyed, so it cannot dangle into the next
    // test.
    QPointer<KTIMViewController> home;

    KTIMViewController* open()
    {
        home = new KTIMViewController;
        env->show(home);
        return home;
    }
    // Both steps are needed: the first moves the control, the second hands it to the handler that
    // swaps the children, as a tap would. The settle lets the swap finish before the caller looks.
    void select(int index)
    {
        home->segmentedControl()->setSelectedSegmentIndex(index);
        home->activeSegmentedControl(home->segmentedControl());
        env->settle();
    }
    // The page views sent: "refer>page:order".
    QStringList pageViews()
    {
        env->settle();
        QStringList out;
        // One entry for each request, in recorded order. A refer_tag of A, a page_tag of B and an
        // order_number of 0 give "A>B:0", so a test can match the start of an entry or just its
        // ">page:" part.
        for (const RecordedRequest& r : env->api.requests("/kestrum/vLog"))
            out << r.queryValue("refer_tag") + ">" + r.queryValue("page_tag") + ":" +
                       r.queryValue("order_number");
        return out;
    }
    // The count is a total since the start of the test, not a number of new requests, which is why
    // switchingChildren passes 1, 2, 3 and 4. More than count also passes, so exact totals are
    // checked through pageViews. A timeout returns from this helper alone; the calling test goes
    // on to its next check.
    void waitForViews(int count)
    {
        QTRY_VERIFY(env->api.requests("/kestrum/vLog").size() >= count);
        env->settle();
    }

private slots:
    void init()
    {
        env = std::make_unique<PeopleEnvironment>();
        // The screen logs in with this pair, and the chat service must know the same pair for that
        // to succeed. loginRefreshesTheChildInFront later breaks the match by changing just the
        // password held here.
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid(kChatListMe);
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudpwd("pw");
        inProcessChat().addAccount(kChatListMe, "pw");
    }
    void cleanup() { env.reset(); }

    // "消息" first; each child is made once; only a child brought back is recorded here.
    void switchingChildren()
    {
        open();
        QCOMPARE(home->containerType(), 1);
        QCOMPARE(home->segmentedControl()->selectedSegmentIndex(), 0);
        QCOMPARE(home->segmentedControl()->titleForSegment(1), QStringLiteral("关注"));
        ChatListViewController* list = home->chatList();
        QVERIFY(list);
        QCOMPARE(front(home), list);
        QVERIFY(!home->contacts());
        waitForViews(1);
        const QStringList first = pageViews();
        QCOMPARE(first.size(), 1);  // the list's own appearance

        select(1);
        ContactsViewController* contacts = home->contacts();
        QVERIFY(contacts);
        QCOMPARE(front(home), contacts);
        // The container type is one more than the segment index: 1 for segment 0, 2 for segment 1.
        QCOMPARE(home->containerType(), 2);
        QVERIFY(contacts->isVisible());  // it appeared once, as a child does
        waitForViews(2);
        QVERIFY(pageViews().last().contains(">FollowListFragment:"));

        select(0);
        waitForViews(3);
        QCOMPARE(home->chatList(), list);
        QCOMPARE(front(home), list);
        // Coming back reports the page just left as the refer tag and the page returned to as the
        // page tag.
        QVERIFY(pageViews().last().startsWith("FollowListFragment>OVChatListFragment:"));
        select(1);
        waitForViews(4);
        QCOMPARE(home->contacts(), contacts);
        // Four appearances gave four page views, so no switch was reported twice.
        QCOMPARE(pageViews().size(), 4);
        QCOMPARE(home->childViewControllers().size(), 2);
    }

    // A peer on another client sends no name: his row and his conversation go by his
    // messaging user name until a people list names him, and take the name as soon as the
    // following list's answer comes, though the user has answered him meanwhile.
    void peerRenamedWhenTheFollowingListNamesHim()
    {
        const QString zhang = messagingIdOf("20151201000000000010");  // "张三" in the list
        auto& profiles = UserProfileManager::sharedInstance();
        // The profile store is a shared instance, not a part of the environment object. A name
        // already known for this peer would make the first check, which expects the bare messaging
        // id, fail.
        profiles.clearProfileStore();
        inProcessChat().insertMessageToDB(
            peerMessage(zhang, kChatListMe, kit::MessageBody::text("你好"), std::nullopt, 2000), false);
        // Must be registered before select(1), which creates the contacts list and so sends the
        // request. Holding the answer lets the test open the conversation while the peer is still
        // unnamed.
        env->account.on(env->path("getfollowlist"), Reply::hold(Reply::json(followListReply())));
        open();
        env->settle();
        ChatListViewController* list = home->chatList();
        QCOMPARE(list->dataSource().value(0)->nickName(), zhang);
        select(1);  // the following list asks, and its answer waits
        env->account.waitForRequest(env->path("getfollowlist"));
        select(0);
        // The conversation opens under the messaging id, so the name released later has to reach a
        // screen that is already on the stack, not just one opened afterwards.
        list->didSelectRowAtIndexPath(list->tableView(), {0, 0});
        env->settle();
        auto* chat = qobject_cast<ChatViewController*>(env->nav->topViewController());
        QVERIFY(chat);
        QCOMPARE(chat->title(), zhang);
        chat->outbox()->sendTextMessage(QStringLiteral("在吗"));
        env->settle();

        env->account.release();
        env->waitFor("getfollowlist");
        QCOMPARE(chat->title(), QStringLiteral("张三"));
        // The name has to arrive here as well as in the title; a check of the title alone would
        // miss a conversation that still carries the id in its message data.
        QCOMPARE(chat->messageExt().value("chat_to_nickname").toString(), QStringLiteral("张三"));
        QCOMPARE(list->dataSource().value(0)->nickName(), QStringLiteral("张三"));
        // The renamed entry in the data source does not prove that the row was redrawn, so the
        // list is brought back and its cell is read.
        env->nav->popViewControllerAnimated(false);
        env->settle();
        auto* cell = qobject_cast<KTChatListCell*>(list->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->titleLabel->text(), QStringLiteral("张三"));
        // Clears the shared store and the value kept under the user's contacts key, so that names
        // learnt here do not reach later tests.
        profiles.clearProfileStore();
        KTUtility::removeObjectForKey(QStringLiteral("kKTContactsDataDic") + PeopleEnvironment::kUsername);
    }

    void orderNumber_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("refer");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("sent");
        const QString now = QString::number(qint64(PeopleEnvironment::kNow));
        // The rows with KTUserLogin as refer or page expect the time passed: kNow - 600 is stored,
        // so 600 is sent. In the other rows a stored 600 is sent as it is, while an empty value,
        // the current time and 66667 are sent as 0.
        const QString before = QString::number(qint64(PeopleEnvironment::kNow) - 600);
        QTest::newRow("empty") << ""
                               << "X"
                               << "ChatListViewController"
                               << "0";
        QTest::newRow("equal to now") << now << "X"
                                      << "ChatListViewController"
                                      << "0";
        QTest::newRow("log-in before") << before << "KTUserLogin"
                                       << "ChatListViewController"
                                       << "600";
        QTest::newRow("log-in page") << before << "X"
                                     << "KTUserLogin"
                                     << "600";
        QTest::newRow("600") << "600"
                             << "X"
                             << "ChatListViewController"
                             << "600";
        QTest::newRow("66667") << "66667"
                               << "X"
                               << "ChatListViewController"
                               << "0";
    }
    void orderNumber()
    {
        QFETCH(QString, stored);
        QFETCH(QString, refer);
        QFETCH(QString, page);
        QFETCH(QString, sent);
        // The controller is made but not shown, so the page view waited for below is the one from
        // pvStatistics and not one from a child appearing.
        home = new KTIMViewController;
        KTVlogSingleton& state = KTVlogSingleton::shareKTVlogSingleton();
        // The order number and refer tag live in a shared object that pvStatistics reads, so they
        // are set before the call.
        state.setPv_order_number(stored);
        state.setPv_refer_tag(refer);
        home->setPage_tagClass(page);
        home->pvStatistics();
        waitForViews(1);
        const RecordedRequest r = env->api.requests("/kestrum/vLog").last();
        QCOMPARE(r.queryValue("order_number"), sent);
        QCOMPARE(r.queryValue("refer_tag"), refer);
        // The page just reported becomes the refer tag for the next view: in the "600" row X is
        // replaced by ChatListViewController.
        QCOMPARE(state.pv_refer_tag(), page);
        // This controller was not handed to the environment, so the test deletes it itself.
        delete home;
    }

    void loginOnAppearance_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("logins");
        // The last column is the number of log-in calls expected from the appearance. Being logged
        // in is not enough to avoid one; the connection must be up too.
        QTest::newRow("logged out") << false << false << 1;
        QTest::newRow("logged in, connected") << true << true << 0;
        QTest::newRow("logged in, disconnected") << true << false << 1;
    }
    void loginOnAppearance()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, connected);
        QFETCH(int, logins);
        if (loggedIn) {
            bool done = false;
            inProcessChat().asyncLogin(
                kChatListMe, "pw", [&done](const QJsonObject&, const kit::OptionalError&) { done = true; });
            QTRY_VERIFY(done);
            // The connection is cut after the log-in has completed, which gives the state wanted
            // here: logged in but offline.
            if (!connected)
                inProcessChat().changeConnectionState(kit::ConnectionState::Disconnected);
            env->settle();
        }
        // The counter already includes the log-in made above, so the screen's own calls are the
        // difference between two readings.
        const int before = inProcessChat().loginCalls();
        open();
        env->settle();
        QCOMPARE(inProcessChat().loginCalls() - before, logins);
        // Checked for each row: the screen registers as a delegate even when it has no log-in to
        // make.
        QVERIFY(inProcessChat().hasDelegate(home));
    }

    // A log-in that succeeds refreshes the child in front; one that fails changes nothing.
    void loginRefreshesTheChildInFront()
    {
        open();
        env->settle();
        QVERIFY(home->chatList()->dataSource().isEmpty());
        // Inserted after the list has loaded as empty, so the message stays unseen until something
        // refreshes the list. Its later appearance is the sign of a refresh.
        inProcessChat().insertMessageToDB(
            ownMessage(kChatListMe, "hx_new", kit::MessageBody::text("hi"), std::nullopt, 1000), false);
        // A wrong password: nothing changes.
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudpwd("wrong");
        inProcessChat().changeConnectionState(kit::ConnectionState::Disconnected);
        // The screen is taken through a full disappearance and the user is logged off, so that the
        // viewWillAppear below acts as a new appearance that has to log in.
        home->beginAppearanceTransition(false, false);
        home->endAppearanceTransition();
        inProcessChat().asyncLogoff(false, {});
        env->settle();
        home->viewWillAppear(false);
        env->settle();
        QVERIFY(home->chatList()->dataSource().isEmpty());
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudpwd("pw");
        home->viewWillAppear(false);
        // The refresh can start only after the log-in has been answered, so pending work is run
        // twice before the list is read.
        env->settle();
        env->settle();
        QCOMPARE(home->chatList()->dataSource().size(), 1);
    }

    void reconnectHints_data()
    {
        QTest::addColumn<QJsonValue>("enabled");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("hints");
        // Undefined marks the row in which the key is not written at all; the test looks for it
        // before touching the defaults.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("absent") << absent << true << QStringList();
        QTest::newRow("false") << QJsonValue(false) << true << QStringList();
        QTest::newRow("true, failed") << QJsonValue(true) << true << QStringList{"重连失败，稍候将继续重连"};
        QTest::newRow("true, succeeded") << QJsonValue(true) << false << QStringList{"重连成功！"};
    }
    void reconnectHints()
    {
        QFETCH(QJsonValue, enabled);
        QFETCH(bool, failed);
        QFETCH(QStringList, hints);
        if (!enabled.isUndefined())
            kit::UserDefaults::standard().set(enabled, "identifier_showreconnect_enable");
        open();
        env->settle();
        home->willAutoReconnect();
        // The starting hint is the same in both enabled rows, so it is written out here, and the
        // hints column holds just the closing text.
        if (!hints.isEmpty())
            QCOMPARE(env->hints(), QStringList{"正在重连中..."});
        else
            QVERIFY(env->hints().isEmpty());
        if (failed)
            home->didAutoReconnectFinished(kit::ChatError{kit::ChatError::ServerNotReachable, "down"});
        else
            home->didAutoReconnectFinished(std::nullopt);
        // With hints enabled the closing text is compared with the last hint, since the starting
        // one may still be in the list.
        if (hints.isEmpty())
            QVERIFY(env->hints().isEmpty());
        else
            QCOMPARE(env->hints().last(), hints.last());
    }

    void nearbyAndBlockList()
    {
        open();
        QCOMPARE(home->navigationItem()->rightBarButtonItem()->title(), QStringLiteral("附近"));
        home->navigationItem()->rightBarButtonItem()->trigger();
        env->settle();
        auto* nearby = qobject_cast<KTNearbyViewController*>(env->nav->topViewController());
        QVERIFY(nearby);
        QVERIFY(nearby->hidesBottomBarWhenPushed());
        // Returns to the home screen first, so that the controller found on top at the end was
        // pushed by the left item's handler.
        env->nav->popViewControllerAnimated(false);
        env->settle();
        home->activeLeftBarButtonItem();
        env->settle();
        QCOMPARE(env->nav->topViewController()->className(), QStringLiteral("KTDefriendListController"));
    }

    // The flip between children (nothing sends it) swaps the only child for the other.
    void flipTransition()
    {
        home = new KTIMViewController;
        // Builds the view and with it the first child, without showing the screen in a window.
        home->loadViewIfNeeded();
        QCOMPARE(home->childViewControllers().size(), 1);
        home->viewController(home->chatList(), 2);
        // Both children are attached while the flip runs. After the clock has moved on by 0.35 the
        // old one must be gone and the contacts list must be the single child left.
        QCOMPARE(home->childViewControllers().size(), 2);
        env->clock.advance(0.35);
        env->settle();
        QCOMPARE(home->childViewControllers(), QList<kit::ViewController*>{home->contacts()});
        delete home;
    }
};

KT_TEST(TestKTIMViewController)
#include "tst_KTIMViewController.moc"
