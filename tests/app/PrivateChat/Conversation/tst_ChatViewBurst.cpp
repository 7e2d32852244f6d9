#include "ConversationEnvironment.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXMessageToolBar.h"
#include "kit/messaging/MessageStore.h"
#include "support/TestRegistry.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace kt::test;

namespace {

using Env = ConversationEnvironment;

// Stands between the table and the conversation's list and counts the rows the table
// measures: a whole reload measures every row, an update only the rows it names.
class MeasuredRows : public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    explicit MeasuredRows(KTChatMessageList* list) : m_list(list) {}
    int measured = 0;

    int numberOfRowsInSection(kit::TableView* table, int section) override
    {
        return m_list->numberOfRowsInSection(table, section);
    }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override
    {
        return m_list->cellForRowAtIndexPath(table, indexPath);
    }
    double heightForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override
    {
        ++measured;
        return m_list->heightForRowAtIndexPath(table, indexPath);
    }

private:
    KTChatMessageList* m_list;
};

}  // namespace

// The peer sends fast while the conversation is open and the user scrolls and types.
class TestChatViewBurst : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;

private slots:
    void init() { env = std::make_unique<Env>(); }
    void cleanup() { env.reset(); }

    // What came in a frame reaches the screen once: its rows in one update that measures
    // only them, its read marks in one write of the store, one acknowledgement (one write,
    // one marker to the peer) for the newest, which covers the others, and the peer's
    // acknowledgements redraw their rows, never the whole list. Everything is still added
    // and marked read, and nothing covered is acknowledged again later.
    void aBurstIsHandedOverOnceAFrame()
    {
        for (int i = 0; i < 40; ++i)
            env->store(QStringLiteral("早先 %1").arg(i), Env::kNow - 4000 + i * 10);
        ChatViewController* screen = env->open();
        const QStringList sent =
            env->sendTexts(screen, {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
        kit::TableView* table = screen->tableView();
        MeasuredRows rows(screen->list());
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->numberOfSections();  // the one reload a new data source takes
        const auto store = env->chat().store();
        const auto conversation = env->chat().conversationForChatter(Env::kPeer, kit::MessageType::Chat);
        XHMessageTextView* input = screen->chatToolBar()->inputTextView();
        QVERIFY(input->becomeFirstResponder());

        const auto markersBefore = env->chat().displayedMarkersSent().size();
        const auto acksBefore = env->chat().readAcksSent().size();
        constexpr int kFrames = 4;
        constexpr int kPerFrame = 50;
        QStringList burst;
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame == 2) {
                // The peer read two of ours; the last of them covers the first.
                env->chat().receiveReadAck(sent[1], Env::kPeer);
            }
            for (int i = 0; i < kPerFrame; ++i) {
                const auto message = kit::InProcessChatManager::incoming(
                    Env::kPeer, Env::kOwn, kit::MessageBody::text(QStringLiteral("快 %1").arg(burst.size())));
                env->chat().receiveMessage(message);
                burst << message->messageId();
            }
            // The user types and drags the list meanwhile.
            QTest::keyClick(input->editor(), Qt::Key_A);
            QTest::mousePress(table, Qt::LeftButton, {}, QPoint(160, 200));
            QTest::mouseMove(table, QPoint(160, 260));
            QTest::mouseRelease(table, Qt::LeftButton, {}, QPoint(160, 260));
            const quint64 writesBefore = store->generation();
            const int rowsBefore = int(screen->list()->dataSource().size());
            rows.measured = 0;
            env->settle();
            env->clock.advance(KTChatReceipts::kHandOverInterval);
            env->settle();
            const int added = int(screen->list()->dataSource().size()) - rowsBefore;
            QCOMPARE(screen->list()->messages().last()->messageId(), burst.last());
            QVERIFY2(added >= kPerFrame, qPrintable(QString::number(added)));
            // Only the new rows: the acknowledged ones keep their heights.
            QVERIFY2(
                rows.measured <= added,
                qPrintable(QStringLiteral("%1 rows measured for %2 added").arg(rows.measured).arg(added)));
            // One write for the read marks and one for the acknowledgements.
            QVERIFY2(store->generation() - writesBefore <= 2,
                     qPrintable(QString::number(store->generation() - writesBefore)));
        }

        QCOMPARE(input->text(), QStringLiteral("aaaa"));
        QCOMPARE(conversation->unreadMessagesCount(), 0);
        for (const QString& id : std::as_const(burst))
            QVERIFY(screen->list()->rowOfMessage(id));
        // One acknowledgement and one marker a frame, for the newest message of the frame.
        QStringList newest;
        for (int frame = 0; frame < kFrames; ++frame)
            newest << burst[(frame + 1) * kPerFrame - 1];
        QCOMPARE(env->chat().readAcksSent().mid(acksBefore), newest);
        QCOMPARE(env->chat().displayedMarkersSent().mid(markersBefore), newest);
        // Coming to the front again, and a reload, find everything covered.
        screen->setChatInFront(false);
        screen->setChatInFront(true);
        screen->list()->reloadData();
        env->settle();
        QCOMPARE(env->chat().readAcksSent().mid(acksBefore), newest);
        for (int i = 0; i < sent.size(); ++i)
            QCOMPARE(screen->list()->listedMessage(sent[i])->isReadAcked(), i < 2);
        table->setDataSource(screen->list());
        table->setDelegate(screen->list());
    }

    // A message that waits for its frame when an offline batch comes is listed once: the
    // list is read again after it, never before it.
    void aMessageWaitingForItsFrameIsListedOnceAfterAnOfflineBatch()
    {
        ChatViewController* screen = env->open();
        const auto live =
            kit::InProcessChatManager::incoming(Env::kPeer, Env::kOwn, kit::MessageBody::text("在线"));
        const auto offline =
            kit::InProcessChatManager::incoming(Env::kPeer, Env::kOwn, kit::MessageBody::text("离线"));
        offline->setTimestamp(qint64(Env::kNow - 5) * 1000);
        env->chat().receiveMessage(live);
        env->chat().receiveOfflineMessages({offline});
        env->settle();
        env->clock.advance(KTChatReceipts::kHandOverInterval);
        env->settle();
        int rows = 0;
        for (const ChatRow& row : screen->list()->dataSource())
            rows += !row.isTime() && row.model->messageId() == live->messageId();
        QCOMPARE(rows, 1);
        QVERIFY(screen->list()->rowOfMessage(offline->messageId()));
    }
};

KT_TEST(TestChatViewBurst)
#include "tst_ChatViewBurst.moc"
