/*
 * Tests the chat list screen against the in-process messaging library: which conversations get a
 * row and in what order, the unread badge, deleting, the screens a row opens, and what makes the
 * rows refresh. Each test writes messages straight into the library's store, opens the list inside
 * a navigation controller and tab bar as the app would show it, and then reads the rows, the badge
 * and the pushed screen. The environment, the logged-in account, the messaging library and the
 * profile store are shared state, so they are prepared before each test and put back after it.
 * Messages generally go in before the list is opened, because the rows are built when it appears;
 * the refresh tests add them afterwards on purpose.
 */
#include "PeopleEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTCommonResources.h"
#include "Common/KTNavigationController.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "PrivateChat/SubClass/KTChatListCell.h"
#include "PrivateChat/SubClass/KTContactsList.h"
#include "PrivateChat/SubClass/KTOfficialMessage.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/TabBarItem.h"
#include "support/TestRegistry.h"
#include "support/fixtures/ChatListFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using kt::test::PeopleEnvironment;
using namespace kt::test::fixtures;

namespace {

// A conversation whose peer carries this uuid in its message ext opens the official message screen
// instead of the ordinary chat screen.
const QString kListedOfficialUuid = QStringLiteral("20150425182331703432383583");

// `unread` unread text messages from `peer`, the last at `ms`.
void conversation(const QString& peer, const QString& nickname, qint64 ms, int unread = 0,
                  const QString& uuid = QString())
{
    // The peer is the sender here, so its nickname and uuid come first and the local user's
    // second. Without an explicit uuid the peer gets one made from its id, for example "u_hx_a"
    // for "hx_a".
    const QJsonObject ext = chatExt(nickname, "Me", 0, 0, uuid.isEmpty() ? "u_" + peer : uuid, "u_me");
    // Counting down keeps the messages in time order: with unread 2 and ms 1000 they land at 998
    // and 999, just before the closing message at 1000.
    for (int i = unread; i > 0; --i)
        inProcessChat().insertMessageToDB(
            peerMessage(peer, kChatListMe, kit::MessageBody::text("hi"), ext, ms - i), false);
    // The closing message is the local user's own. It makes the conversation exist with a known
    // last time even when unread is 0, and it adds nothing to the unread count. Sender and
    // recipient change places in its ext.
    inProcessChat().insertMessageToDB(
        ownMessage(kChatListMe, peer, kit::MessageBody::text("hello"),
                   chatExt("Me", nickname, 0, 0, "u_me", uuid.isEmpty() ? "u_" + peer : uuid), ms),
        false);
}

// Reduces the rows to their peer ids in display order, so that a single comparison checks both
// which rows there are and how they are sorted.
QStringList chatters(const ChatListViewController* list)
{
    QStringList out;
    for (const auto& row : list->dataSource())
        out << row->imcloudid();
    return out;
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function, and around each data row of a
// data-driven one, so no test sees the rows or messages of another.
class TestChatListViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;
    // Only watches the list, which lives in the controllers handed to the environment. The pointer
    // turns null when the list is destroyed, so it cannot dangle after cleanup().
    QPointer<ChatListViewController> list;

    // The list as the chat tab's page: the third of four tabs, in front.
    ChatListViewController* open()
    {
        // Call this after storing the messages a test wants in the first set of rows. What is
        // stored later shows only once something refreshes the list.
        list = new ChatListViewController;
        env->nav = new KTNavigationController(list);
        env->tabs = new kit::TabBarController;
        env->tabs->setViewControllers(
            {new kit::ViewController, new kit::ViewController, env->nav, new kit::ViewController});
        env->tabs->setSelectedIndex(2);
        env->window->setRootViewController(env->tabs);
        // Lets the appearance of the list finish, so that rows and badge are in place when the
        // caller reads them.
        env->settle();
        return list;
    }
    // The badge is on the navigation controller's tab bar item, since that controller is the tab's
    // page, not the list inside it.
    QString tabBadge() const { return env->nav->tabBarItem()->badgeValue(); }

private slots:
    void init()
    {
        env = std::make_unique<PeopleEnvironment>();
        // The fixtures address incoming messages to this id, so it has to be the logged-in account
        // as well.
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid(kChatListMe);
        // The profile store is a singleton that outlives a test. Names left in it would replace
        // the ids that tests expect for unknown peers.
        UserProfileManager::sharedInstance().clearProfileStore();
    }
    void cleanup()
    {
        // Cleared while the environment still stands, and before it is torn down on the next line.
        UserProfileManager::sharedInstance().clearProfileStore();
        env.reset();
    }

    // Empty conversations and chat rooms leave the store; the rest are newest first, equal
    // times in the library's order.
    void refreshListsNewestFirst()
    {
        conversation("hx_a", "A", 1000);
        conversation("hx_b", "B", 3000);
        // hx_c and hx_d share the time 2000 to create a tie that sorting by time alone cannot
        // settle.
        conversation("hx_c", "C", 2000);
        conversation("hx_d", "D", 2000);
        // Asking for an unknown chatter creates its conversation, here one without any message.
        inProcessChat().conversationForChatter("hx_empty", kit::MessageType::Chat);
        // At 5000 this is the newest message of all, so the room would be the first row if it were
        // not left out for being a chat room.
        inProcessChat().insertMessageToDB(
            peerMessage("room1", kChatListMe, kit::MessageBody::text("hi"), std::nullopt, 5000), false);
        inProcessChat().conversationForChatter("room1", kit::MessageType::ChatRoom);
        // The order of the tied pair is read from the library instead of being written down here.
        // It is read before open(), which removes conversations from the store.
        QStringList libraryOrder;
        for (const auto& c : inProcessChat().loadAllConversationsFromDatabase(false))
            if (c->chatter() == u"hx_c" || c->chatter() == u"hx_d")
                libraryOrder << c->chatter();

        open();
        QCOMPARE(chatters(list), QStringList({"hx_b"}) + libraryOrder + QStringList({"hx_a"}));
        // Checks the library's own conversations as well as the rows: the empty one and the room
        // must be gone from there, not merely hidden by the list.
        for (const auto& c : inProcessChat().conversations())
            QVERIFY2(c->chatter() != u"hx_empty" && c->chatter() != u"room1", qPrintable(c->chatter()));
        QVERIFY(list->noDataLabel()->isHidden());
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 4);
        QVERIFY(!list->tableView()->refreshHeader()->isRefreshing());
    }

    // The badge is the sum over all conversations. 40 + 59 = 99 is the largest number written out,
    // 40 + 60 = 100 turns into "99+", and a sum of 0 leaves the badge empty rather than showing
    // "0".
    void badge_data()
    {
        QTest::addColumn<QList<int>>("unread");
        QTest::addColumn<QString>("text");
        QTest::newRow("40 and 59") << QList<int>{40, 59} << "99";
        QTest::newRow("40 and 60") << QList<int>{40, 60} << "99+";
        QTest::newRow("all zero") << QList<int>{0, 0} << "";
    }
    void badge()
    {
        QFETCH(QList<int>, unread);
        QFETCH(QString, text);
        // The times differ by one millisecond per conversation, so the row order is definite,
        // although only the sum matters here.
        for (int i = 0; i < unread.size(); ++i)
            conversation(QStringLiteral("hx_%1").arg(i), "P", 1000 + i, unread[i]);
        open();
        QCOMPARE(tabBadge(), text);
    }

    // A delete takes the conversation and its messages out of the store, and its unread
    // messages off the badge at once; the last one leaves the empty label.
    void deleteRows()
    {
        // The unread counts differ, so the badge tells which conversation was deleted: 5 in total,
        // 3 once hx_b is gone, 2 if the wrong one went.
        conversation("hx_a", "A", 1000, 3);
        conversation("hx_b", "B", 2000, 2);
        open();
        QCOMPARE(tabBadge(), QStringLiteral("5"));
        // Row 0 is hx_b, the newer one. There is no settle() between the delete and the checks,
        // because rows and badge must be right as soon as the call returns.
        list->commitEditingStyle(list->tableView(), kit::TableViewCell::EditingStyleDelete, {0, 0});
        QCOMPARE(chatters(list), QStringList({"hx_a"}));
        QCOMPARE(tabBadge(), QStringLiteral("3"));
        // hx_a has moved up to row 0, so the same index path now deletes the other conversation.
        list->commitEditingStyle(list->tableView(), kit::TableViewCell::EditingStyleDelete, {0, 0});
        QVERIFY(chatters(list).isEmpty());
        QCOMPARE(tabBadge(), QString());
        // Reads the database again, so a delete that only changed the rows would fail here.
        QVERIFY(inProcessChat().loadAllConversationsFromDatabase(false).isEmpty());
        QVERIFY(!list->noDataLabel()->isHidden());
        QCOMPARE(list->noDataLabel()->text(), QStringLiteral("当前没有消息记录!"));
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 0);
    }

    void officialRowOpensItsMessages()
    {
        // The unread message comes from the peer, so the listed uuid is stored as the sender's.
        conversation("hx_official", "小助手", 1000, 1, kListedOfficialUuid);
        open();
        list->didSelectRowAtIndexPath(list->tableView(), {0, 0});
        env->settle();
        // The cast gives null if another kind of screen was pushed, which the next check reports.
        auto* screen = qobject_cast<KTOfficialMessage*>(env->nav->topViewController());
        QVERIFY(screen);
        QCOMPARE(screen->chatter(), QStringLiteral("hx_official"));
        QCOMPARE(screen->conversationType(), 0);
        QVERIFY(screen->hidesBottomBarWhenPushed());
    }

    // A row opens the conversation screen with what it needs; the list answers for the peer
    // opened last, whoever is asked about.
    void rowOpensTheConversation()
    {
        KTAccessNetInfo::shareKTAccessNetInfo().setNickname("Me");
        KTAccessNetInfo::shareKTAccessNetInfo().setUuid("u_me");
        // The ext is written from Ann's side, with her as sender. The screen's own ext must turn
        // this round and name her as the one written to.
        inProcessChat().insertMessageToDB(peerMessage("hx_ann", kChatListMe, kit::MessageBody::text("hi"),
                                                      chatExt("Ann", "Me", 1, 0, "u_ann", "u_me"), 1000),
                                          false);
        // A conversation whose message has no chat keys still opens.
        inProcessChat().insertMessageToDB(
            peerMessage("hx_bare", kChatListMe, kit::MessageBody::text("hi"), std::nullopt, 500), false);
        open();
        list->didSelectRowAtIndexPath(list->tableView(), {0, 0});
        env->settle();
        auto* screen = qobject_cast<ChatViewController*>(env->nav->topViewController());
        QVERIFY(screen);
        QCOMPARE(screen->chatter(), QStringLiteral("hx_ann"));
        QCOMPARE(screen->conversationType(), kit::MessageType::Chat);
        QCOMPARE(screen->title(), QStringLiteral("Ann"));
        QCOMPARE(screen->chatterUUID(), QStringLiteral("u_ann"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        const QJsonObject ext = screen->messageExt();
        // The size is checked besides the single keys, so a key added to or dropped from the
        // outgoing ext fails the test even if it is not one of those compared below.
        QCOMPARE(ext.size(), 9);
        QCOMPARE(ext.value("chat_to_nickname").toString(), QStringLiteral("Ann"));
        QCOMPARE(ext.value("chat_to_uuid").toString(), QStringLiteral("u_ann"));
        QCOMPARE(ext.value("chat_to_avatar").toString(),
                 QStringLiteral("http://127.0.0.1:1/avatar/u_ann.jpg"));
        QCOMPARE(ext.value("chat_follow_status").toInt(), 2);
        QCOMPARE(ext.value("chat_follow_type").toInt(), 0);
        QCOMPARE(ext.value("chat_defriend_status").toInt(), 0);
        // The screen gets the list as its delegate, through which it can ask for the peer's name,
        // picture and follow status.
        QCOMPARE(screen->delelgate(), static_cast<ChatViewControllerDelegate*>(list.data()));
        // "anyone" has no row. The answer is still Ann's, because the list remembers the peer it
        // opened last and does not look up the argument.
        QCOMPARE(list->nickNameWithChatter("anyone"), QStringLiteral("Ann"));
        QCOMPARE(list->avatarWithChatter("anyone"), QStringLiteral("http://127.0.0.1:1/avatar/u_ann.jpg"));
        QCOMPARE(list->followStatusWithChatter("hx_ann"), 0);
        // An empty chatter is the exception: it gets an empty name even though Ann was opened
        // last.
        QCOMPARE(list->nickNameWithChatter(QString()), QString());

        // Goes back to the list first, so that the next screen is pushed from it and the top
        // controller is the newly opened one.
        env->nav->popViewControllerAnimated(false);
        env->settle();
        // An index path is section, then row. This is the second row, hx_bare, whose message at
        // 500 is older than Ann's at 1000.
        list->didSelectRowAtIndexPath(list->tableView(), {0, 1});
        env->settle();
        screen = qobject_cast<ChatViewController*>(env->nav->topViewController());
        QVERIFY(screen);
        QCOMPARE(screen->chatter(), QStringLiteral("hx_bare"));
        // With no ext to take a name from, the chatter id serves as title and nickname, and the
        // uuid stays empty instead of being made up.
        QCOMPARE(screen->title(), QStringLiteral("hx_bare"));
        QCOMPARE(screen->messageExt().value("chat_to_nickname").toString(), QStringLiteral("hx_bare"));
        QCOMPARE(screen->chatterUUID(), QString());
    }

    // Another client than this app sends no ext: the row and the conversation's title name
    // the peer as the following list last did (its cached answer is read again at log-in),
    // with the list's picture; someone no list showed goes by the messaging user name.
    void peersOnOtherClientsAreNamed()
    {
        const QString zhangId = QStringLiteral("kt_20151201000000000010");
        const QJsonObject zhang{{"uuid", "20151201000000000010"},
                                {"imcloudid", zhangId},
                                {"nickname", "张三"},
                                {"avatar", "http://127.0.0.1:1/avatar/zhang.jpg"},
                                {"follow_status", 1}};
        // Hands the contacts list a reply directly, as if the server had answered, which leaves it
        // in the cache. The list object itself is a temporary and is gone after this statement.
        KTContactsList().takeReply(
            {{"Result", 0}, {"systemlist", QJsonArray()}, {"userlist", QJsonArray{zhang}}});
        auto& profiles = UserProfileManager::sharedInstance();
        // Emptying the store and loading it again, as log-in does, shows that the name comes from
        // the cached reply and not from what was still in memory.
        profiles.clearProfileStore();
        profiles.initProfileStore();

        inProcessChat().insertMessageToDB(
            peerMessage(zhangId, kChatListMe, kit::MessageBody::text("你好"), std::nullopt, 2000), false);
        inProcessChat().insertMessageToDB(
            peerMessage("hx_stranger", kChatListMe, kit::MessageBody::text("hi"), std::nullopt, 1000), false);
        open();
        QCOMPARE(chatters(list), (QStringList{zhangId, "hx_stranger"}));
        const auto rows = list->dataSource();
        // Neither message has an ext, so the difference between the two rows comes from the
        // profile store alone: one peer is known there, the other is not.
        QCOMPARE(rows[0]->nickName(), QStringLiteral("张三"));
        QCOMPARE(rows[0]->imagePath(), QStringLiteral("http://127.0.0.1:1/avatar/zhang.jpg"));
        QCOMPARE(rows[1]->nickName(), QStringLiteral("hx_stranger"));
        QCOMPARE(rows[1]->imagePath(), QString());
        // The cell is checked as well as the row's model, since the model could hold the right
        // name while the cell shows the id.
        auto* cell = qobject_cast<KTChatListCell*>(list->tableView()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->titleLabel->text(), QStringLiteral("张三"));

        list->didSelectRowAtIndexPath(list->tableView(), {0, 0});
        env->settle();
        auto* screen = qobject_cast<ChatViewController*>(env->nav->topViewController());
        QVERIFY(screen);
        QCOMPARE(screen->chatter(), zhangId);
        QCOMPARE(screen->title(), QStringLiteral("张三"));
    }

    // What rebuilds the rows at once: a new conversation shows only after one of these (or
    // at the list's next look, within a second).
    void refreshTriggers_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("rebuilds");
        QTest::newRow("appearance") << "appearance" << true;
        QTest::newRow("header") << "header" << true;
        QTest::newRow("container") << "container" << true;
        QTest::newRow("unread count") << "unread" << true;
        QTest::newRow("group list") << "groups" << true;
        QTest::newRow("offline messages") << "offline" << true;
        // The one row that expects no rebuild. It also shows that settling alone does not bring on
        // the periodic look, which would otherwise make the other rows pass by themselves.
        QTest::newRow("conversation list") << "conversations" << false;
    }
    void refreshTriggers()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, rebuilds);
        open();
        // The list is on screen and empty before the conversation is stored, so a row found later
        // can only come from a refresh after that.
        QVERIFY(chatters(list).isEmpty());
        // The two unread messages give the badge something to show whichever trigger is used.
        conversation("hx_new", "N", 1000, 2);
        if (trigger == u"appearance") {
            // Leaving the tab and coming back makes the list appear a second time.
            env->tabs->setSelectedIndex(0);
            env->settle();
            env->tabs->setSelectedIndex(2);
        } else if (trigger == u"header") {
            list->tableView()->refreshHeader()->beginRefreshing();
        } else if (trigger == u"container") {
            list->refreshDatsSourceAndView();
        } else if (trigger == u"unread") {
            // A received message raises the unread count, and it is that change which refreshes
            // the list.
            inProcessChat().receiveMessage(
                peerMessage("hx_new", kChatListMe, kit::MessageBody::text("x"), std::nullopt, 2000));
        } else if (trigger == u"groups") {
            // An empty group list is enough: the update itself is the trigger, not its content.
            inProcessChat().updateGroupList({});
        } else if (trigger == u"offline") {
            // The library sends it with its other offline callbacks, the unread count among them.
            list->didReceiveOfflineMessages({});
        } else if (trigger == u"conversations") {
            // Unlike the helper, this passes true as the last argument. Even so, the rows must
            // wait for the list's next look.
            inProcessChat().insertMessageToDB(
                peerMessage("hx_new", kChatListMe, kit::MessageBody::text("y"), std::nullopt, 3000), true);
        }
        env->settle();
        env->settle();
        QCOMPARE(chatters(list).contains("hx_new"), rebuilds);
        // The badge follows the store either way.
        QVERIFY(!tabBadge().isEmpty());
    }

    // On screen, the list shows another process's commit to the store file (here a second
    // store on it) at its next look, within a second and without a change of this app's:
    // the rows it changed are built again, the others stay. Off screen it does not look.
    void anotherProcessesChangeShowsWithinASecond()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        // Replaces the library with one that works on a file, so that a second store can open the
        // same messages. This must come before any message is stored and before the list is
        // opened.
        kit::Messaging::sharedInstance().install(
            std::make_unique<kit::InProcessChatManager>(kit::SqliteMessageStore::open(path)));
        conversation("hx_a", "A", 1000);
        conversation("hx_b", "B", 2000);
        open();
        QCOMPARE(chatters(list), QStringList({"hx_b", "hx_a"}));
        // Kept to compare identity later: finding the same object again proves that the row was
        // not rebuilt.
        const KTChatListModelPtr rowB = list->dataSource().at(0);
        // Writes to the file without going through the app's chat manager, so the app gets no
        // callback about it, just as with a real second process.
        const auto otherProcess = kit::SqliteMessageStore::open(path);
        const auto received = [](const QString& peer, qint64 ms) {
            return peerMessage(peer, kChatListMe, kit::MessageBody::text("hi"),
                               chatExt(peer, "Me", 0, 0, "u_" + peer, "u_me"), ms);
        };
        QVERIFY(otherProcess->insertMessage(received("hx_a", 3000)));
        // Half a second is too early for the next look, so the old order must still stand. The
        // second half completes the interval, and hx_a at 3000 then passes hx_b at 2000.
        env->clock.advance(0.5);
        QCOMPARE(chatters(list), QStringList({"hx_b", "hx_a"}));
        env->clock.advance(0.5);
        QCOMPARE(chatters(list), QStringList({"hx_a", "hx_b"}));
        // hx_b moved from row 0 to row 1, yet it is still the same model object, because only the
        // changed conversation was rebuilt.
        QCOMPARE(list->dataSource().at(1), rowB);
        QCOMPARE(list->dataSource().at(0)->unreadCount(), 1);
        QCOMPARE(tabBadge(), QStringLiteral("1"));
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 2);

        env->tabs->setSelectedIndex(0);
        env->settle();
        QVERIFY(otherProcess->insertMessage(received("hx_c", 4000)));
        // Five seconds would be time for several looks if the list still made them off screen.
        env->clock.advance(5);
        QCOMPARE(chatters(list), QStringList({"hx_a", "hx_b"}));
        // Coming back refreshes the rows through the appearance, so hx_c at 4000 shows without
        // moving the clock.
        env->tabs->setSelectedIndex(2);
        env->settle();
        QCOMPARE(chatters(list), QStringList({"hx_c", "hx_a", "hx_b"}));
        // The singleton outlives this test, while the directory holding its file is deleted at the
        // end of the scope, so the file-based manager has to go first.
        kit::Messaging::sharedInstance().reset();
    }

    void disconnectionHeader()
    {
        open();
        QVERIFY(!list->tableView()->tableHeaderView());
        // The two callbacks have opposite senses. The state 1 and isConnect(false) show the same
        // header view; the state 0 and isConnect(true) take it away.
        list->networkChanged(1);
        QCOMPARE(list->tableView()->tableHeaderView(), list->networkStateView());
        list->networkChanged(0);
        QVERIFY(!list->tableView()->tableHeaderView());
        list->isConnect(false);
        QCOMPARE(list->tableView()->tableHeaderView(), list->networkStateView());
        list->isConnect(true);
        QVERIFY(!list->tableView()->tableHeaderView());
    }

    // The header's failed-send mark shows before any conversation has loaded the chat
    // views' resources: it comes with the resources the program registers at start.
    void disconnectionSignNeedsNoChatResources()
    {
        KTCommonResources::load();
        // Other tests in the same program may have registered the chat resources already, so they
        // are taken out before looking for the image.
        Q_CLEANUP_RESOURCE(chat);
        // Kept in a variable instead of being checked at once: a failing check returns from the
        // function, and the chat resources would then stay unregistered for the tests that follow.
        const bool found = QFile::exists(QStringLiteral(":/images/messagesendfailure.svg"));
        Q_INIT_RESOURCE(chat);
        QVERIFY(found);
    }
};

KT_TEST(TestChatListViewController)
#include "tst_ChatListViewController.moc"
