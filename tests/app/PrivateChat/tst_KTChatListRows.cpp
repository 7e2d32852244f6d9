/*
 * Tests the conversation list at two levels. The first hands finished row models to a cell and
 * reads its labels, fonts and frames; the second puts messages into a store and compares the rows
 * that loadRows() builds from them. Drafts are kept per conversation outside the message store and
 * are passed to loadRows() separately. With a RowCache the list can be kept between loads, and
 * listChanges() tells whether the store has changed since; the last tests check that such a list
 * never differs from one built anew.
 */
#include "ChatEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "PrivateChat/SubClass/KTChatListCell.h"
#include "PrivateChat/SubClass/KTChatListRows.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "support/TestRegistry.h"
#include "support/fixtures/ChatListFixtures.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using kt::test::ChatEnvironment;
using namespace kt::test::fixtures;

namespace {

const QString kPeer = QStringLiteral("hx_peer");
const QString kLongId = QStringLiteral("20151201000000000000001234");  // 26 characters

// A row made by hand, without a store. Only the values the cell tests vary are parameters; the
// rest is fixed.
KTChatListModelPtr row(const QString& nickName, const QString& chatter, int follow, qint64 unread,
                       const QString& detail = QStringLiteral("你好"))
{
    return std::make_shared<KTChatListModel>("", nickName, "", "uuid", chatter, follow, "", detail,
                                             "1700000000000", unread, 0, 1);
}

}  // namespace

// The conversation row, and the rows the list builds from the library's latest messages.
class TestKTChatListRows : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatEnvironment> env;

private slots:
    void init()
    {
        env = std::make_unique<ChatEnvironment>();
        // The messages in these tests go to or from this id, so it has to be set before any rows
        // are built.
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid(kChatListMe);
    }
    void cleanup() { env.reset(); }

    // The font size follows the width of the text, and the rows sit on both sides of each change:
    // 8 has size 13, 9 has 10, 10 and 98 have 12, and 99 has 10 again. From 100 on the text is
    // "99+". Zero and negative counts hide the badge.
    void badge_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::newRow("0") << qint64(0) << false << "" << 0.0;
        QTest::newRow("1") << qint64(1) << true << "1" << 13.0;
        QTest::newRow("8") << qint64(8) << true << "8" << 13.0;
        QTest::newRow("9") << qint64(9) << true << "9" << 10.0;
        QTest::newRow("10") << qint64(10) << true << "10" << 12.0;
        QTest::newRow("98") << qint64(98) << true << "98" << 12.0;
        QTest::newRow("99") << qint64(99) << true << "99" << 10.0;
        QTest::newRow("100") << qint64(100) << true << "99+" << 10.0;
        QTest::newRow("250") << qint64(250) << true << "99+" << 10.0;
        QTest::newRow("-1") << qint64(-1) << false << "" << 0.0;
    }
    void badge()
    {
        QFETCH(qint64, count);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(double, size);
        KTChatListCell cell;
        // A reused row: an earlier conversation's badge must not stay.
        cell.setDataForCell(row("old", "hx_old", 0, 5));
        cell.setDataForCell(row("A", kPeer, 0, count));
        QCOMPARE(!cell.unreadCountLabel->isHidden(), shown);
        // Text and size are read only for a visible badge; the values in the hidden rows are
        // fillers.
        if (shown) {
            QCOMPARE(cell.unreadCountLabel->text(), text);
            QCOMPARE(kit::Font::pointSize(cell.unreadCountLabel->font()), size);
        }
    }

    void followMarks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("icon");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("I follow") << 1 << "OK";
        QTest::newRow("follows me") << 2 << "";
        QTest::newRow("both") << 3 << "huguan";
    }
    void followMarks()
    {
        QFETCH(int, status);
        QFETCH(QString, icon);
        KTChatListCell cell;
        // The cell first shows a mutual follow, so a mark that is not cleared on reuse would be
        // seen in the rows that expect none.
        cell.setDataForCell(row("old", "hx_old", 3, 0));
        cell.setDataForCell(row("A", kPeer, status, 0));
        QCOMPARE(cell.followLabel->isHidden(), icon.isEmpty());
        if (!icon.isEmpty())
            QVERIFY(cell.followImageView->image() == kit::Image::named(icon));
        QCOMPARE(cell.detailFollow->text(), QStringLiteral("关注"));
    }

    // The draft's mark is red; once the draft is gone the same reused row is plain again.
    void draftMark()
    {
        KTChatListCell cell;
        // The draft has to be stored before the cell is filled: the stored draft is what makes the
        // cell colour the mark, as the later steps show.
        KTChatMemento::setDraft("明天见", kPeer);
        cell.setDataForCell(row("A", kPeer, 0, 0, "[草稿]明天见"));
        const kit::AttributedText& marked = cell.detailMsgLabel->attributedText();
        QCOMPARE(marked.text(), QStringLiteral("[草稿]明天见"));
        // The mark "[草稿]" is 4 characters long, so index 3 is its closing bracket and still red,
        // while index 4 is the first character of the draft and has no colour.
        QCOMPARE(marked.styleAt(3).color, std::optional<QColor>(kit::Color::systemRed()));
        QVERIFY(!marked.styleAt(4).color.has_value());

        KTChatMemento::removeDraft(kPeer);
        cell.setDataForCell(row("A", kPeer, 0, 0, "你好"));
        QVERIFY(cell.detailMsgLabel->attributedText().ranges().isEmpty());
        QCOMPARE(cell.detailMsgLabel->text(), QStringLiteral("你好"));

        // A row built before its draft was stored: a text shorter than the mark is red whole.
        KTChatMemento::setDraft("x", kPeer);
        cell.setDataForCell(row("A", kPeer, 0, 0, "hi"));
        QCOMPARE(cell.detailMsgLabel->attributedText().styleAt(1).color,
                 std::optional<QColor>(kit::Color::systemRed()));
    }

    // The fonts grow by one point from the narrow to the wider screen. The widths follow the cell:
    // name = width - 140, message = width - 80, follow mark x = width - 70. For 320 that gives
    // 180, 240 and 250, for 375 it gives 235, 295 and 305.
    void fontsAndFrames_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("fonts");   // name, message, time, word
        QTest::addColumn<QList<double>>("widths");  // name, message, follow mark x
        QTest::newRow("320") << 320.0 << QList<double>{15, 12, 9, 12} << QList<double>{180, 240, 250};
        QTest::newRow("375") << 375.0 << QList<double>{16, 13, 10, 13} << QList<double>{235, 295, 305};
    }
    void fontsAndFrames()
    {
        QFETCH(double, width);
        QFETCH(QList<double>, fonts);
        QFETCH(QList<double>, widths);
        // The screen size is set before the cell is made, so that fonts chosen during construction
        // see it too. The cell's own width is set separately below.
        kit::Screen::mainScreen().setSize(QSizeF(width, width == 320 ? 568 : 667));
        KTChatListCell cell;
        cell.setFrame(QRectF(0, 0, width, 80));
        cell.setDataForCell(row("A", kPeer, 1, 3));
        cell.layoutSubviews();
        QCOMPARE(kit::Font::pointSize(cell.titleLabel->font()), fonts[0]);
        QCOMPARE(kit::Font::pointSize(cell.detailMsgLabel->font()), fonts[1]);
        QCOMPARE(kit::Font::pointSize(cell.timeLabel->font()), fonts[2]);
        QCOMPARE(kit::Font::pointSize(cell.detailFollow->font()), fonts[3]);
        QCOMPARE(cell.titleLabel->frame(), QRectF(70, 15, widths[0], 20));
        QCOMPARE(cell.detailMsgLabel->frame(), QRectF(70, 38, widths[1], 18));
        QCOMPARE(cell.timeLabel->frame(), QRectF(70, 56, 100, 18));
        QCOMPARE(cell.followLabel->frame(), QRectF(widths[2], 8, 60, 25));
        QCOMPARE(cell.unreadCountLabel->frame(), QRectF(43, 12, 20, 20));
        // The table's row height and the height worked out for a model are separate answers, 80
        // and 70, and both are pinned here.
        QCOMPARE(KTChatListCell::tableView_heightForRowAtIndexPath(nullptr, {0, 0}), 80.0);
        QCOMPARE(KTChatListCell::cellHeightForModel(*row("A", kPeer, 0, 0)), 70.0);
    }

    void selectionKeepsTheBadgeRed()
    {
        KTChatListCell cell;
        cell.setDataForCell(row("A", kPeer, 0, 3));
        // The colour is wiped by hand first, so the check passes only if setSelected() itself puts
        // the red back. The same is done for setHighlighted().
        cell.unreadCountLabel->setBackgroundColor(kit::Color::clear());
        cell.setSelected(true, false);
        QCOMPARE(cell.unreadCountLabel->backgroundColor(), kit::Color::systemRed());
        cell.unreadCountLabel->setBackgroundColor(kit::Color::clear());
        cell.setHighlighted(true, false);
        QCOMPARE(cell.unreadCountLabel->backgroundColor(), kit::Color::systemRed());
        // A hidden badge is left as it is.
        cell.setDataForCell(row("A", kPeer, 0, 0));
        cell.unreadCountLabel->setBackgroundColor(kit::Color::clear());
        cell.setSelected(false, false);
        QCOMPARE(cell.unreadCountLabel->backgroundColor(), kit::Color::clear());
    }

    // One latest message per conversation: name, second line, follow state, user id.
    void rows_data()
    {
        QTest::addColumn<kit::MessagePtr>("latest");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("follow");
        QTest::addColumn<QString>("uuid");
        const qint64 t = 1'700'000'000'000;
        // The two directions of one chat. In these rows the fourth argument tells a plain message
        // (0) from a follow notice (1) and an unfollow notice (2).
        const QJsonObject fromPeer = chatExt("Ann", "Me", 0, 0, "u_ann", "u_me");
        const QJsonObject fromMe = chatExt("Me", "Ann", 0, 0, "u_me", "u_ann");
        // Takes the object by value, so a row can change a key without altering fromPeer or fromMe
        // for the rows after it.
        auto with = [](QJsonObject ext, const QString& key, const QJsonValue& value) {
            ext.insert(key, value);
            return ext;
        };
        // A voice body has no text of its own, so the second line shows a label for its type.
        QTest::newRow("peer's voice")
            << peerMessage(kPeer, kChatListMe, kit::MessageBody::empty(kit::MessageBodyType::Voice), fromPeer,
                           t)
            << ""
            << "Ann"
            << "[语音]" << 0 << "u_ann";
        // The second line has an order of precedence: a draft wins over the message, and in the
        // next row a title in the ext wins over the label for the type.
        QTest::newRow("draft over a photo")
            << peerMessage(kPeer, kChatListMe, kit::MessageBody::empty(kit::MessageBodyType::Image), fromPeer,
                           t)
            << "晚点聊"
            << "Ann"
            << "[草稿]晚点聊" << 0 << "u_ann";
        QTest::newRow("title over a photo")
            << peerMessage(kPeer, kChatListMe, kit::MessageBody::empty(kit::MessageBodyType::Image),
                           with(fromPeer, "title", "活动通知"), t)
            << ""
            << "Ann"
            << "活动通知" << 0 << "u_ann";
        // Notices arrive with an empty text, and the line is made up from the ext. The row is
        // named after the other person whichever side sent the message, so "Ann" stands here
        // although "Me" is the sender.
        QTest::newRow("own follow notice") << ownMessage(kChatListMe, kPeer, kit::MessageBody::text(""),
                                                         chatExt("Me", "Ann", 1, 1, "u_me", "u_ann"), t)
                                           << ""
                                           << "Ann"
                                           << "你关注了Ann" << 1 << "u_ann";
        QTest::newRow("peer's unfollow notice") << peerMessage(kPeer, kChatListMe, kit::MessageBody::text(""),
                                                               chatExt("Ann", "Me", 0, 2, "u_ann", "u_me"), t)
                                                << ""
                                                << "Ann"
                                                << "Ann取消了对你的关注" << 0 << "u_ann";
        // The same empty text without a notice type: nothing is made up, and the second line stays
        // empty.
        QTest::newRow("empty text, type 0")
            << peerMessage(kPeer, kChatListMe, kit::MessageBody::text(""), fromPeer, t) << ""
            << "Ann"
            << "" << 0 << "u_ann";
        QTest::newRow("emoticon codes")
            << peerMessage(kPeer, kChatListMe, kit::MessageBody::text("好[):]"), fromPeer, t) << ""
            << "Ann"
            << "好😊" << 0 << "u_ann";
        // Another client: no list showed the peer, so the messaging user name.
        QTest::newRow("no chat keys")
            << peerMessage(kPeer, kChatListMe, kit::MessageBody::text("hi"), std::nullopt, t) << "" << kPeer
            << "hi" << 0 << "";
        // The status in a message is the sender's view. From a peer, 1 means that they follow me,
        // which is 2 from my side. A mutual 3 reads the same from both sides, and in my own
        // message 1 stays 1.
        QTest::newRow("peer's status 1") << peerMessage(kPeer, kChatListMe, kit::MessageBody::text("hi"),
                                                        with(fromPeer, "chat_follow_status", 1), t)
                                         << ""
                                         << "Ann"
                                         << "hi" << 2 << "u_ann";
        QTest::newRow("peer's status 3") << peerMessage(kPeer, kChatListMe, kit::MessageBody::text("hi"),
                                                        with(fromPeer, "chat_follow_status", 3), t)
                                         << ""
                                         << "Ann"
                                         << "hi" << 3 << "u_ann";
        QTest::newRow("own status 1") << ownMessage(kChatListMe, kPeer, kit::MessageBody::text("hi"),
                                                    with(fromMe, "chat_follow_status", 1), t)
                                      << ""
                                      << "Ann"
                                      << "hi" << 1 << "u_ann";
        // With no nickname the name is the user id from its 15th character on, here
        // "000000001234".
        QTest::newRow("empty nickname, 26-character id")
            << peerMessage(kPeer, kChatListMe, kit::MessageBody::text("hi"),
                           with(with(fromPeer, "chat_from_nickname", ""), "chat_from_uuid", kLongId), t)
            << "" << kLongId.mid(14) << "hi" << 0 << kLongId;
        // An id of 4 characters has nothing left after 14, so the name falls back to the messaging
        // user name and does not stay empty.
        QTest::newRow("empty nickname, short id")
            << peerMessage(kPeer, kChatListMe, kit::MessageBody::text("hi"),
                           with(with(fromPeer, "chat_from_nickname", ""), "chat_from_uuid", "1234"), t)
            << "" << kPeer << "hi" << 0 << "1234";
    }
    void rows()
    {
        QFETCH(kit::MessagePtr, latest);
        QFETCH(QString, draft);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        QFETCH(int, follow);
        QFETCH(QString, uuid);
        // Rows without a draft store an empty one, so this also checks that an empty draft does
        // not put the mark in front of the message.
        KTChatMemento::setDraft(draft, kPeer);
        QVERIFY(env->chat().insertMessageToDB(latest, false));
        const KTChatListRows::Rows built = KTChatListRows::loadRows(KTChatMemento::drafts());
        QCOMPARE(built.rows.size(), 1);
        const KTChatListModelPtr r = built.rows.first();
        QCOMPARE(r->nickName(), name);
        QCOMPARE(r->detailMsg(), detail);
        QCOMPARE(r->followStatus(), follow);
        QCOMPARE(r->buddyUUID(), uuid);
        // The conversation is identified by its chatter, not by anything in the ext, which can be
        // absent altogether.
        QCOMPARE(r->imcloudid(), kPeer);
        QCOMPARE(r->time(), QString::number(latest->timestamp()));
        QCOMPARE(r->chatStatus(), 1);
    }

    // A refresh leaves out, and removes from the store, the conversations without a message
    // and the chat rooms; newest first, with the unread total of what it shows.
    void refreshRemovesEmptyConversationsAndRooms()
    {
        const QJsonObject ext = chatExt("Ann", "Me", 0, 0, "u_ann", "u_me");
        // room1 gets the latest time, 5000, so it would head the list if chat rooms were not left
        // out.
        for (const auto& [chatter, ms] : {std::pair{"hx_old", 1000}, {"hx_new", 3000}, {"room1", 5000}})
            QVERIFY(env->chat().insertMessageToDB(
                peerMessage(chatter, kChatListMe, kit::MessageBody::text("hi"), ext, ms), false));
        // Turns room1 into a chat room although it has a message, while hx_empty is a chat without
        // any; each is left out for its own reason.
        env->chat().conversationForChatter("room1", kit::MessageType::ChatRoom);
        env->chat().conversationForChatter("hx_empty", kit::MessageType::Chat);

        const KTChatListRows::Rows built = KTChatListRows::loadRows({});
        QStringList shown;
        for (const KTChatListModelPtr& r : built.rows)
            shown << r->imcloudid();
        QCOMPARE(shown, (QStringList{"hx_new", "hx_old"}));
        // One unread message each from hx_new and hx_old. The message in the room does not count.
        QCOMPARE(built.unreadTotal, 2);
        QStringList kept;
        // Looks into the store itself: the two conversations must be gone from there, not just
        // missing from the rows.
        for (const kit::ConversationPtr& c : env->chat().conversations())
            kept << c->chatter();
        kept.sort();
        QCOMPARE(kept, (QStringList{"hx_new", "hx_old"}));
        // Loading again after the clean-up must give the same two rows.
        QCOMPARE(KTChatListRows::loadRows({}).rows.size(), 2);
    }

    // A list kept across refreshes reads only what changed in the store (and the drafts and
    // people lists): after every kind of change, another process's commit to the file
    // among them, it shows what a list built anew shows, and the rows the change did not
    // touch stay the very objects they were. A look for changes (the list on screen asks
    // once a second) finds each change of the store once, and nothing after it.
    void keptListFollowsEveryChange()
    {
        QTemporaryDir dir;
        // Two stores are opened on one file. Writing through the second stands in for another
        // process, whose commits the first has to notice by way of the file.
        const auto store = kit::SqliteMessageStore::open(dir.filePath("messages.sqlite"));
        const auto otherProcess = kit::SqliteMessageStore::open(dir.filePath("messages.sqlite"));
        // Puts the file store behind the shared messaging object, which is where loadRows() finds
        // its messages. It is shared by the whole program, so the end of the test resets it.
        kit::Messaging::sharedInstance().install(std::make_unique<kit::InProcessChatManager>(store));
        auto& people = UserProfileManager::sharedInstance();
        // The people lists are shared as well; names left by another test would change the rows
        // built here.
        people.clearProfileStore();
        const auto ext = [](const QString& name) { return chatExt(name, "Me", 0, 0, "u_" + name, "u_me"); };
        const auto text = [&](const QString& peer, const QString& name, qint64 ms) {
            return peerMessage(peer, kChatListMe, kit::MessageBody::text("hi " + name), ext(name), ms);
        };
        // Six conversations, hx_0 to hx_5, at times 1000 to 1050. With hx_bare that makes the 7
        // rows expected below.
        for (int i = 0; i < 6; ++i)
            QVERIFY(
                store->insertMessage(text(QString("hx_%1").arg(i), QString("P%1").arg(i), 1000 + i * 10)));
        // This message has no ext, so nothing names the person until a people list does so in one
        // of the changes.
        QVERIFY(store->insertMessage(
            peerMessage("hx_bare", kChatListMe, kit::MessageBody::text("hi"), std::nullopt, 1500)));
        KTChatMemento::setDraft("还没写完", "hx_2");
        // Turns a list into plain strings, with the unread total first, so that two lists can be
        // compared by content. Whether the row objects are the same is checked separately.
        const auto described = [](const KTChatListRows::Rows& rows) {
            QStringList out{QString::number(rows.unreadTotal)};
            for (const KTChatListModelPtr& r : rows.rows)
                out << QStringList{r->imcloudid(),
                                   r->nickName(),
                                   r->imagePath(),
                                   r->buddyUUID(),
                                   QString::number(r->followStatus()),
                                   r->detailMsg(),
                                   r->time(),
                                   QString::number(r->unreadCount()),
                                   QString::number(r->conversationType())}
                           .join('|');
            return out;
        };
        KTChatListRows::RowCache cache;
        KTChatListRows::Rows before = KTChatListRows::loadRows(KTChatMemento::drafts(), &cache);
        QCOMPARE(before.rows.size(), 7);
        // Kept in a variable because later changes rename and remove this very message by its id.
        const kit::MessagePtr newest = text("hx_1", "P1", 5000);
        const QJsonObject bare{{"userlist", QJsonArray{QJsonObject{{"imcloudid", "hx_bare"},
                                                                   {"nickname", "Bare"},
                                                                   {"avatar", "http://127.0.0.1:1/b.jpg"}}}}};
        // "touched" names the conversations whose rows may be rebuilt by the change; every other
        // row must remain the same object.
        struct Change {
            const char* name;
            QStringList touched;
            std::function<void()> change;
            bool inStore = true;  // else the list hears of it apart (drafts, people lists)
        };
        // The changes build on one another, so their order matters. For example, hx_3 gets time
        // 5000 to tie with hx_1's newest message, and the message of time 10 for hx_0 is older
        // than the 1000 it already has, so it must not become the latest.
        const QList<Change> changes{
            {"received", {"hx_1"}, [&] { store->insertReceivedMessages({newest}); }},
            {"the same time as another", {"hx_3"}, [&] { store->insertMessage(text("hx_3", "P3", 5000)); }},
            {"an older message", {"hx_0"}, [&] { store->insertReceivedMessages({text("hx_0", "P0", 10)}); }},
            {"read", {"hx_0"}, [&] { store->markAllRead("hx_0", true); }},
            {"renamed by its ext", {"hx_1"}, [&] { store->updateExt(newest->messageId(), ext("P1 again")); }},
            {"draft written", {"hx_4"}, [&] { KTChatMemento::setDraft("草稿", "hx_4"); }, false},
            {"draft removed", {"hx_2"}, [&] { KTChatMemento::removeDraft("hx_2"); }, false},
            {"another process's", {"hx_2"}, [&] { otherProcess->insertMessage(text("hx_2", "P2", 5500)); }},
            {"new conversation", {"hx_new"}, [&] { store->insertMessage(text("hx_new", "N", 3000)); }},
            {"named by a people list", {"hx_bare"}, [&] { people.savePeopleInMemory(bare); }, false},
            {"latest removed", {"hx_1"}, [&] { store->removeMessage("hx_1", newest->messageId()); }},
            {"emptied", {"hx_5"}, [&] { store->removeAllMessages("hx_5"); }},
            {"chat room",
             {"room1"},
             [&] {
                 // The conversation is made a chat room before its message arrives. Time 6000 is
                 // the newest so far, yet the room must not appear in either list.
                 store->ensureConversation({"room1", kit::MessageType::ChatRoom});
                 store->insertMessage(text("room1", "R", 6000));
             }},
            {"conversation removed", {"hx_4"}, [&] { store->removeConversation("hx_4", true); }},
            {"all removed", {}, [&] { store->removeAllConversations(true); }},
            {"after all", {"hx_9"}, [&] { store->insertMessage(text("hx_9", "P9", 9000)); }},
        };
        for (const Change& c : changes) {
            // The load of the previous round must have taken in everything. That includes what
            // loading itself removes from the store, such as the chat room, which must not be
            // reported as a fresh change.
            QVERIFY2(!KTChatListRows::listChanges(cache), c.name);
            c.change();
            QCOMPARE(bool(KTChatListRows::listChanges(cache)), c.inStore);
            // The result of the look above was dropped, and the load must still show the change:
            // looking for changes alone does not use them up.
            const KTChatListRows::Rows kept = KTChatListRows::loadRows(KTChatMemento::drafts(), &cache);
            // The second list is built without a cache and serves as the reference for the kept
            // one.
            QCOMPARE(described(kept), described(KTChatListRows::loadRows(KTChatMemento::drafts())));
            for (const KTChatListModelPtr& row : kept.rows) {
                if (c.touched.contains(row->imcloudid()))
                    continue;
                const auto was = std::find_if(before.rows.cbegin(), before.rows.cend(), [&](const auto& r) {
                    return r->imcloudid() == row->imcloudid();
                });
                // Compares the shared pointers, so a row rebuilt with equal content would fail as
                // well. It also fails if a row turns up that the change did not announce.
                QVERIFY2(was != before.rows.cend() && *was == row, c.name);
            }
            before = kept;
        }
        // Everything was removed in the last change but one, so only hx_9 is left.
        QCOMPARE(before.rows.size(), 1);
        QVERIFY(!KTChatListRows::listChanges(cache));
        people.clearProfileStore();
        kit::Messaging::sharedInstance().reset();
    }

    // Over the memory store (before a log-in opens the user's file) a look for changes
    // also finds nothing while nothing changed, and each change once.
    void memoryStoreChangesAreFoundOnce()
    {
        const auto text = [](const QString& peer, qint64 ms) {
            return peerMessage(peer, kChatListMe, kit::MessageBody::text("hi"),
                               chatExt(peer, "Me", 0, 0, "u_" + peer, "u_me"), ms);
        };
        QVERIFY(env->chat().insertMessageToDB(text("hx_a", 1000), false));
        KTChatListRows::RowCache cache;
        // An empty cache has not read anything yet, so the first look reports a change.
        QVERIFY(KTChatListRows::listChanges(cache));
        QCOMPARE(KTChatListRows::loadRows({}, &cache).rows.size(), 1);
        QVERIFY(!KTChatListRows::listChanges(cache));
        QVERIFY(env->chat().insertMessageToDB(text("hx_b", 2000), false));
        auto changes = KTChatListRows::listChanges(cache);
        QVERIFY(changes);
        // The changes found are handed on to the load, the way a caller that looks first and loads
        // only when needed would do it. hx_b comes first because its time 2000 is later than
        // hx_a's 1000.
        const KTChatListRows::Rows rows = KTChatListRows::loadRows({}, &cache, std::move(changes));
        QCOMPARE(rows.rows.value(0)->imcloudid(), QString("hx_b"));
        QCOMPARE(rows.rows.size(), 2);
        // Loading with the handed-over changes must settle them just as a load that looks for
        // itself does.
        QVERIFY(!KTChatListRows::listChanges(cache));
    }
};

KT_TEST(TestKTChatListRows)
#include "tst_KTChatListRows.moc"
