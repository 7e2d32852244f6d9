/*
 * Checks how ChatMessageFormatter turns messages into list rows: where time rows go, whose name
 * and picture a row carries, how follow notices read, how an older page joins the listed one, and
 * that texts arrive already measured. Most tests build messages in memory with peerText() or
 * ownText() and pass them to a formatter along with the identity from session(). The paging test
 * stores its messages first, since the formatter loads those from a conversation. Times are
 * offsets from the environment's fixed `kNow`, so the expected clock texts don't depend on the day
 * of the run.
 */
#include "Common/KTChatMessgeExt.h"
#include "ConversationEnvironment.h"
#include "PrivateChat/SubClass/ChatView/ChatMessageFormatter.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "kit/core/SerialQueue.h"
#include "kit/messaging/Messaging.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

namespace {

using Env = ConversationEnvironment;

// The message is not stored; it exists for the formatter call it is passed to.
kit::MessagePtr peerText(double atSeconds, const QString& text = QStringLiteral("你好"),
                         const std::optional<QJsonObject>& ext = std::nullopt)
{
    auto message =
        kit::InProcessChatManager::incoming(Env::kPeer, Env::kOwn, kit::MessageBody::text(text), ext);
    message->setTimestamp(qint64(atSeconds * 1000));
    return message;
}

kit::MessagePtr ownText(double atSeconds, const QString& text = QStringLiteral("在吗"),
                        const std::optional<QJsonObject>& ext = std::nullopt)
{
    auto message = kit::Message::create(Env::kPeer, {kit::MessageBody::text(text)});
    // Names the same account that session() gives the formatter as its own, which the own/peer
    // expectations depend on.
    message->setFrom(Env::kOwn);
    if (ext)
        message->setExt(*ext);
    message->setTimestamp(qint64(atSeconds * 1000));
    return message;
}

int timeRows(const ChatRows& rows)
{
    // The cast gives QCOMPARE the int it needs, since it compares values of one type and the
    // expected counts are ints.
    return int(std::count_if(rows.begin(), rows.end(), [](const ChatRow& r) { return r.isTime(); }));
}

// With `knowsPeer` false the peer's name and picture stay unset, while the own ones are filled in
// either way.
ChatIdentity session(bool knowsPeer)
{
    ChatIdentity id{Env::kOwn, "我", "http://a/me.png", knowsPeer, {}, {}};
    if (knowsPeer) {
        id.peerNickname = "小明";
        id.peerAvatar = "http://a/peer.png";
    }
    return id;
}

}  // namespace

class TestChatMessageFormatter : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;

private slots:
    // Qt Test runs init() and cleanup() around every data row too, so no row sees messages or
    // shared state from the one before.
    void init() { env = std::make_unique<Env>(); }
    void cleanup() { env.reset(); }

    void timeRowsFollowTheMinuteRule_data()
    {
        QTest::addColumn<QList<double>>("offsets");
        QTest::addColumn<bool>("clearBetween");
        QTest::addColumn<int>("expected");
        // This row and the next pin the limit: a gap of exactly 60 s still shares the time row, 61
        // s starts a new one.
        QTest::newRow("60 s apart share a row") << QList<double>{0, 60} << false << 1;
        QTest::newRow("61 s apart do not") << QList<double>{0, 61} << false << 2;
        // The distance counts in both directions, so a message 120 s earlier than its predecessor
        // gets its own time row.
        QTest::newRow("2 minutes older than the one before") << QList<double>{0, -120} << false << 2;
        QTest::newRow("10 s apart share a row") << QList<double>{0, 10} << false << 1;
        QTest::newRow("the first after a clear") << QList<double>{0, 10} << true << 2;
    }
    void timeRowsFollowTheMinuteRule()
    {
        QFETCH(QList<double>, offsets);
        QFETCH(bool, clearBetween);
        QFETCH(int, expected);
        // One formatter serves both calls below, because the rule depends on the date it remembers
        // from one call to the next.
        ChatMessageFormatter formatter;
        ChatRows rows = formatter.formatMessages({peerText(Env::kNow - 600 + offsets[0])}, session(true));
        // Forgetting that date makes the next message count as a first one, so even a 10 s gap
        // yields two time rows.
        if (clearBetween)
            formatter.clearTagDate();
        rows += formatter.formatMessages({peerText(Env::kNow - 600 + offsets[1])}, session(true));
        QCOMPARE(timeRows(rows), expected);
        QVERIFY(rows.first().isTime());
        // kNow is 06:13:20, and 600 s earlier is 06:03:20.
        QCOMPARE(rows.first().time, QStringLiteral("06:03"));  // today in Shanghai
        // Two message rows plus the time rows: 3 in all for the 60 s case, 4 for the 61 s case.
        QCOMPARE(rows.size(), 2 + expected);
    }

    void olderPageSeamKeepsOneTimeRow()
    {
        // Four messages at 0, 10, 20 and 30 s, close enough together that one time row serves them
        // all.
        for (int i = 0; i < 4; ++i)
            env->store(QString::number(i), Env::kNow - 600 + i * 10);
        ChatMessageFormatter formatter;
        const auto conversation = env->chat().conversationForChatter(Env::kPeer, kit::MessageType::Chat);
        // The bound lies after all four messages, so a page of two takes the newest, "2" and "3".
        // With the time row above them that makes three rows.
        const auto first = formatter.loadPage(conversation, qint64(Env::kNow * 1000) + 1, 2, session(true));
        ChatRows rows = first.rows;
        QCOMPARE(rows.size(), 3);
        const auto older = formatter.loadOlderPage(conversation, 2, session(true));
        QCOMPARE(older.loaded.size(), 2);
        // `loaded` holds the two messages this call fetched, `messages` all four known after both
        // pages.
        QCOMPARE(older.messages.size(), 4);
        // The listed rows are time, 2, 3. Once "1" stands 10 s before "2", the old time row at the
        // seam is no longer needed, so two of the three rows are kept and the older page's time
        // row heads the list.
        const int kept = ChatMessageFormatter::joinOlderPage(rows, older.rows);
        QCOMPARE(kept, 2);
        QCOMPARE(timeRows(rows), 1);
        QStringList texts;
        for (const ChatRow& row : rows)
            texts << (row.isTime() ? QStringLiteral("time") : row.model->content);
        QCOMPARE(texts, (QStringList{"time", "0", "1", "2", "3"}));
        // The next message is compared with the newest one listed, not the page's.
        QCOMPARE(older.tagDate, qint64((Env::kNow - 570) * 1000));
        // Both pages together used up the four stored messages, so a further load finds nothing.
        QCOMPARE(formatter.loadOlderPage(conversation, 2, session(true)).loaded.size(), 0);
    }

    void rowsNameTheirSenders_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("knowsPeer");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("avatar");
        QTest::newRow("own: the session's") << true << true << "我"
                                            << "http://a/me.png";
        QTest::newRow("own, the peer unknown") << true << false << "我"
                                               << "http://a/me.png";
        QTest::newRow("peer: as known") << false << true << "小明"
                                        << "http://a/peer.png";
        QTest::newRow("peer unknown: none") << false << false << ""
                                            << "";
    }
    // Own rows take the session's name and picture whether or not the peer is known; a peer's row
    // depends on `knowsPeer`.
    void rowsNameTheirSenders()
    {
        QFETCH(bool, own);
        QFETCH(bool, knowsPeer);
        QFETCH(QString, nickname);
        QFETCH(QString, avatar);
        ChatMessageFormatter formatter;
        const auto message = own ? ownText(Env::kNow) : peerText(Env::kNow);
        const ChatRows rows = formatter.formatMessages({message}, session(knowsPeer));
        // A fresh formatter puts a time row before its first message, so the message is at index
        // 1. The size check returns from the test before that index could be out of range.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].model->isSender, own);
        QCOMPARE(rows[1].model->nickName, nickname);
        QCOMPARE(rows[1].model->headImageURL.toString(), avatar);
    }

    void relationNoticesReadAsLines_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QJsonValue>("followType");
        QTest::addColumn<QString>("content");
        QTest::newRow("own follow") << true << QJsonValue(1) << "你关注了小明";
        QTest::newRow("own unfollow") << true << QJsonValue(2) << "你取消了对小明的关注";
        QTest::newRow("own type 3") << true << QJsonValue(3) << "";
        QTest::newRow("own without a type") << true << QJsonValue() << "";
        // The name comes from the message's own extension: session() knows the peer as 小明, yet the
        // line reads 阿花, the sender named there.
        QTest::newRow("peer follow") << false << QJsonValue(1) << "阿花关注了你";
        QTest::newRow("peer unfollow") << false << QJsonValue(2) << "阿花取消了对你的关注";
        QTest::newRow("peer type 3") << false << QJsonValue(3) << "";
        QTest::newRow("peer without a type") << false << QJsonValue() << "";
    }
    void relationNoticesReadAsLines()
    {
        QFETCH(bool, own);
        QFETCH(QJsonValue, followType);
        QFETCH(QString, content);
        // Both names are present in every case, so a line built from the wrong one would show up.
        QJsonObject ext{{CHAT_TO_NICKNAME, "小明"}, {CHAT_FROM_NICKNAME, "阿花"}};
        // A null value stands for a missing key; inserting it would test a key that is present but
        // null.
        if (!followType.isNull())
            ext.insert(CHAT_FOLLOW_TYPE, followType);
        ChatMessageFormatter formatter;
        const auto message = own ? ownText(Env::kNow, "", ext) : peerText(Env::kNow, "", ext);
        const ChatRows rows = formatter.formatMessages({message}, session(true));
        QCOMPARE(rows[1].model->content, content);
        QCOMPARE(rows[1].model->isSender, own);
    }

    // Texts are measured where they are formatted, on the list's queue, so that the GUI
    // thread lays a row out without measuring it: the measure is the bubble's own, and the
    // row and the bubble come out as they do from the text itself.
    void textsComeMeasuredFromTheQueue()
    {
        // The order counts: the height checks at the end use index 0 as the one-line reference, 2
        // as the long text and 3 as the one with line breaks.
        const QStringList texts{"好", "message 12", QString(60, QChar(0x4F60)), "一行\n两行\r\n三行",
                                "看 🙂 www.example.com/a"};
        QList<kit::MessagePtr> messages;
        for (int i = 0; i < texts.size(); ++i)
            messages << peerText(Env::kNow - 100 + i, texts[i]);
        const QJsonObject follow{
            {CHAT_TO_NICKNAME, "小明"}, {CHAT_FROM_NICKNAME, "阿花"}, {CHAT_FOLLOW_TYPE, 1}};
        // The body carries no text of its own; the formatter makes the line from `follow`, so the
        // measure has to belong to the finished line. It comes 96 s after the last text, so a
        // second time row precedes it.
        messages << ownText(Env::kNow, "", follow);
        ChatMessageFormatter formatter;
        ChatRows rows;
        kit::SerialQueue queue;
        queue.run([&] { return formatter.formatMessages(messages, session(true)); }, this,
                  [&rows](const ChatRows& formatted) { rows = formatted; });
        // Formatting happens on the queue and the result comes back through the callback, so
        // `rows` is ready after the flush. Both lambdas hold references to locals, which must live
        // until then.
        queue.flush();
        QStringList shown;
        QList<double> heights;
        for (const ChatRow& row : std::as_const(rows)) {
            if (row.isTime())
                continue;
            const MessageModelPtr& model = row.model;
            shown << model->content;
            // Makes sure there is a measure before the next line dereferences it.
            QVERIFY2(model->textSize, qPrintable(model->content));
            QCOMPARE(*model->textSize, EMChatTextBubbleView::textSize(model->content));
            // A separate copy, so that dropping its measure leaves the row's model as the
            // formatter made it. The copy then shows what height and bubble size come out when the
            // text is measured on the spot.
            auto unmeasured = std::make_shared<MessageModel>(*model);
            unmeasured->textSize.reset();
            heights << EMChatViewCell::tableView(nullptr, {}, model);
            QCOMPARE(heights.last(), EMChatViewCell::tableView(nullptr, {}, unmeasured));
            EMChatTextBubbleView measured;
            EMChatTextBubbleView itself;
            measured.setModel(model);
            itself.setModel(unmeasured);
            QCOMPARE(measured.sizeThatFits({}), itself.sizeThatFits({}));
        }
        // Also proves that the loop met all six messages in order, which the indexes into
        // `heights` below rely on.
        QCOMPARE(shown, texts + QStringList{"你关注了小明"});
        QVERIFY(heights[2] > heights[0]);  // the long text wraps
        QVERIFY(heights[3] > heights[0]);  // and so do the line breaks
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included here, after the definition.
KT_TEST(TestChatMessageFormatter)
#include "tst_ChatMessageFormatter.moc"
