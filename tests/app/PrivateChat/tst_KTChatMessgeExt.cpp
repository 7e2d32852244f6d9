/*
 * Checks how the chat-message extension is built from the session and the call's arguments, how a
 * follow status changes, and how a message carrying that extension is sent and later read back as
 * a line of text. The tests set up the shared session, call the helper, then read what an
 * in-process chat manager recorded, or hand the helper a message made to look received. The
 * session and the manager are process-wide, so both are reset around every test function.
 * Table-driven tests take their rows from the matching _data function.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTChatMessgeExt.h"
#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QTest>
#include <memory>

class TestKTChatMessgeExt : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> m_app;
    std::unique_ptr<kit::VirtualClock> m_clock;
    // Borrowed: Messaging owns the manager once it is installed, so this is valid only until
    // cleanup() resets Messaging.
    kit::InProcessChatManager* m_chat = nullptr;

    // Fetched anew on each call, so no test holds on to the session across a resetShared().
    static KTAccessNetInfo& session() { return KTAccessNetInfo::shareKTAccessNetInfo(); }

private slots:
    // Qt Test runs this before every test function and again for each data row, so no row sees
    // another's session values or sent messages.
    void init()
    {
        m_app = std::make_unique<kt::test::AppFixture>();
        m_clock = std::make_unique<kit::VirtualClock>();
        KTAccessNetInfo::resetShared();
        kit::Messaging::sharedInstance().reset();
        auto chat = std::make_unique<kit::InProcessChatManager>();
        // The raw pointer has to be taken first, because the move into install() leaves chat
        // empty.
        m_chat = chat.get();
        kit::Messaging::sharedInstance().install(std::move(chat));
    }
    void cleanup()
    {
        // Takes things down in the reverse order of init(): the manager goes first, while the
        // session, the clock and the app still exist.
        kit::Messaging::sharedInstance().reset();
        KTAccessNetInfo::resetShared();
        m_clock.reset();
        m_app.reset();
    }

    void extensionHoldsNineTypedPairs()
    {
        session().setNickname("小明");
        session().setAvatar("http://127.0.0.1/a/me.jpg");
        session().setUuid("1001");
        // The "from" pairs are expected from the session set above, the "to" pairs and the three
        // numbers from these arguments.
        const QJsonObject ext = KTChatMessgeExt().messageWithMessageExtNickname(
            "小红", "http://127.0.0.1/a/her.jpg", 3, 1, "2002", 0);
        // Keys are spelled out here instead of using the constants, so renaming a key on the wire
        // makes this test fail.
        const QJsonObject expected{
            {"chat_from_nickname", "小明"},
            {"chat_to_nickname", "小红"},
            {"chat_from_avatar", "http://127.0.0.1/a/me.jpg"},
            {"chat_to_avatar", "http://127.0.0.1/a/her.jpg"},
            {"chat_follow_status", 3},
            {"chat_follow_type", 1},
            {"chat_from_uuid", "1001"},
            {"chat_to_uuid", "2002"},
            {"chat_defriend_status", 0},
        };
        // Compares whole objects, so a missing or an extra pair fails as well; the order of the
        // keys does not matter.
        QCOMPARE(ext, expected);
        // The numbers are numbers on the wire, not texts.
        for (const QString& key : {CHAT_FOLLOW_STATUS, CHAT_FOLLOW_TYPE, CHAT_DEFRIEND_STATUS})
            QVERIFY2(ext.value(key).isDouble(), qPrintable(key));
    }

    void unsetSessionTextsGoOutEmpty()
    {
        // A fresh session: nothing stored for the avatar, and the nickname cleared.
        session().setNickname(QString());
        const QJsonObject ext = KTChatMessgeExt().messageWithMessageExtNickname("", "", 0, 0, "", 0);
        // Empty values must keep their keys: all nine pairs are still there.
        QCOMPARE(ext.size(), 9);
        for (const QString& key :
             {CHAT_FROM_NICKNAME, CHAT_FROM_AVATAR, CHAT_TO_NICKNAME, CHAT_TO_AVATAR, CHAT_TO_UUID}) {
            // The type is checked first because a missing key or a JSON null would also give an
            // empty toString().
            QVERIFY2(ext.value(key).isString(), qPrintable(key));
            QCOMPARE(ext.value(key).toString(), QString(""));
        }
        // Only the type is checked, as this test sets no uuid and assumes no value for it.
        QVERIFY(ext.value(CHAT_FROM_UUID).isString());
        // Searching the serialized text finds a null under any key, including those not listed
        // above.
        QVERIFY(!QJsonDocument(ext).toJson().contains("null"));
    }

    // Following (type 1) adds 1 to a status that lacks it, and unfollowing (type 2) takes it away,
    // while the other side's 2 is kept: 2 becomes 3 on a follow back, and 3 becomes 2 on an
    // unfollow. Repeating an action changes nothing, and the unknown 7 comes back as it was.
    void followStatusTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("sent");
        QTest::newRow("follow a stranger") << 1 << 0 << 1;
        QTest::newRow("follow back") << 1 << 2 << 3;
        QTest::newRow("follow again") << 1 << 1 << 1;
        QTest::newRow("follow mutual") << 1 << 3 << 3;
        QTest::newRow("unfollow") << 2 << 1 << 0;
        QTest::newRow("unfollow mutual") << 2 << 3 << 2;
        QTest::newRow("unfollow nobody") << 2 << 0 << 0;
        QTest::newRow("unknown status") << 1 << 7 << 7;
    }
    void followStatusTable()
    {
        QFETCH(int, type);
        QFETCH(int, before);
        QFETCH(int, sent);
        // The status is the first argument and the type the second, the reverse of the column
        // order.
        QCOMPARE(KTChatMessgeExt::followStatusAfter(before, type), sent);
    }

    void followNoticeGoesOutThroughTheLibrary()
    {
        session().setNickname("小明");
        session().setAvatar("http://127.0.0.1/a/me.jpg");
        session().setUuid("1001");
        KTChatMessgeExt helper;
        // The other side already follows (2), so following back gives 3, and the extension carries
        // this new status.
        const int status = KTChatMessgeExt::followStatusAfter(2, 1);
        const QJsonObject ext =
            helper.messageWithMessageExtNickname("小红", "http://127.0.0.1/a/her.jpg", status, 1, "2002", 0);
        // The text is empty on purpose: relationLine() gives a line only for empty text, so the
        // follow travels in the extension alone.
        helper.sendMessageWithChatter("hx_2002", "", ext);
        m_clock->advance(1);

        QCOMPARE(m_chat->sentMessages().size(), 1);
        const kit::MessagePtr sent = m_chat->sentMessages().first();
        QCOMPARE(sent->to(), QString("hx_2002"));
        QCOMPARE(sent->messageType(), kit::MessageType::Chat);
        QCOMPARE(sent->messageBodies().size(), 1);
        QCOMPARE(sent->firstBody()->messageBodyType(), kit::MessageBodyType::Text);
        QCOMPARE(sent->firstBody()->text(), QString(""));
        // The message may have no extension at all, hence the value_or() below; this comparison
        // fails in that case too.
        QCOMPARE(sent->ext(), ext);
        QCOMPARE(sent->ext().value_or(QJsonObject()).value(CHAT_FOLLOW_STATUS).toInt(), 3);
        QCOMPARE(sent->ext().value_or(QJsonObject()).value(CHAT_FOLLOW_TYPE).toInt(), 1);
    }

    void textIsSentAsGiven()
    {
        const QJsonObject ext = KTChatMessgeExt().messageWithMessageExtNickname("小红", "", 1, 0, "2002", 0);
        // A second helper sends what the first one built, so nothing has to be carried over
        // between the two calls. The bracketed characters must reach the body unchanged.
        KTChatMessgeExt().sendMessageWithChatter("hx_2002", "你好[):]", ext);
        QCOMPARE(m_chat->sentMessages().size(), 1);
        QCOMPARE(m_chat->sentMessages().first()->firstBody()->text(), QString("你好[):]"));
        QCOMPARE(m_chat->sentMessages().first()->ext().value_or(QJsonObject()).value(CHAT_FOLLOW_TYPE).toInt(), 0);
        QCOMPARE(m_chat->sentMessages().first()->ext().value_or(QJsonObject()).value(CHAT_DEFRIEND_STATUS).toInt(), 0);
    }

    // The extension holds the sender's view. With status 1, a received message reads as 2 (the
    // other one follows me), while the reader's own message stays 1. The line names the sender
    // when received and the recipient when sent; any text, or type 0, gives no line.
    void readerSeesTheRelationFromItsSide_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("readerStatus");
        QTest::addColumn<QString>("line");
        QTest::newRow("received follow") << "hx_1001"
                                         << "" << 1 << 2 << "小明关注了你";
        QTest::newRow("received unfollow") << "hx_1001"
                                           << "" << 2 << 2 << "小明取消了对你的关注";
        QTest::newRow("own follow") << "hx_2002"
                                    << "" << 1 << 1 << "你关注了小红";
        QTest::newRow("own unfollow") << "hx_2002"
                                      << "" << 2 << 1 << "你取消了对小红的关注";
        QTest::newRow("text is never a notice") << "hx_1001"
                                                << "hi" << 1 << 2 << "";
        QTest::newRow("ordinary empty message") << "hx_1001"
                                                << "" << 0 << 2 << "";
    }
    void readerSeesTheRelationFromItsSide()
    {
        QFETCH(QString, from);
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(int, readerStatus);
        QFETCH(QString, line);
        QJsonObject ext{{CHAT_FROM_NICKNAME, "小明"},
                        {CHAT_TO_NICKNAME, "小红"},
                        {CHAT_FOLLOW_STATUS, 1},
                        {CHAT_FOLLOW_TYPE, type}};
        // The recipient is whichever of the two accounts is not the sender, so each row stays
        // within the same conversation.
        const kit::MessagePtr message = kit::InProcessChatManager::incoming(
            from, from == "hx_2002" ? "hx_1001" : "hx_2002", kit::MessageBody::text(text), ext);
        // The reader is hx_2002.
        const bool mine = message->from() == "hx_2002";
        QCOMPARE(KTChatMessgeExt::followStatusForReader(message->ext().value_or(QJsonObject()), mine), readerStatus);
        QCOMPARE(KTChatMessgeExt::relationLine(*message, "hx_2002"), line);
    }

    void sideComesFromTheLibrarySenderNotTheExt()
    {
        // A peer that writes the reader's own uuid and nickname into "from" is still the peer.
        QJsonObject ext{{CHAT_FROM_NICKNAME, "小红"},
                        {CHAT_FROM_UUID, "2002"},
                        {CHAT_TO_NICKNAME, "小红"},
                        {CHAT_FOLLOW_STATUS, 1},
                        {CHAT_FOLLOW_TYPE, 1}};
        const kit::MessagePtr message =
            kit::InProcessChatManager::incoming("hx_evil", "hx_2002", kit::MessageBody::text(""), ext);
        // Judged by the uuid in the extension, the message would count as the reader's own and
        // give "你关注了小红". The sender is not hx_2002, so it reads as received.
        QCOMPARE(KTChatMessgeExt::relationLine(*message, "hx_2002"), QString("小红关注了你"));
    }
};

// The .moc file is included because the Q_OBJECT class is defined in a .cpp file.
KT_TEST(TestKTChatMessgeExt)
#include "tst_KTChatMessgeExt.moc"
