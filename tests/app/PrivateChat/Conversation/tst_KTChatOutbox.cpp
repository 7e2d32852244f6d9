/*
 * Checks how an outbox turns send calls into messages for the library and rows for the chat
 * screen. Each test builds a Fixture, whose three doubles stand where the library, the rows and
 * the screen host would be and write down what reaches them. A call on the outbox goes to the
 * library double first, and its answer ends up in the rows double, so a test reads both ends.
 * Results, refusals and resends are then tied to a row by message id alone. The outbox runs on its
 * own, with no view controller behind it.
 */
#include "PrivateChat/SubClass/ChatView/KTChatOutbox.h"
#include "PrivateChat/SubClass/ChatView/KTChatRows.h"
#include "PrivateChat/SubClass/ChatView/KTChatScreenHost.h"
#include "PrivateChat/SubClass/ChatView/MessageView/MessageModel.h"
#include "support/TestRegistry.h"

#include <QHash>
#include <QTest>

namespace {

const QString kPeer = QStringLiteral("peer_im");

// The library's sending side: keeps what it is given and answers with its own copy of
// each message, as a library that stores what it sends may.
class LibraryDouble : public KTChatOutbox::Library {
public:
    // The copy shares id, receiver and bodies with the original but is a different object. That
    // lets a test tell which of the two was listed, by comparing pointers.
    kit::MessagePtr send(const kit::MessagePtr& message) override
    {
        sent << message;
        auto copy = kit::Message::withId(message->messageId(), message->to(), message->messageBodies());
        copy->setDeliveryState(kit::MessageDeliveryState::Delivering);
        return copy;
    }
    // Hands back the same object, unlike send(), so a resend keeps its identity as well as its id.
    kit::MessagePtr resend(const kit::MessagePtr& message) override
    {
        resent << message;
        return message;
    }
    QList<kit::MessagePtr> sent;
    QList<kit::MessagePtr> resent;
};

// The rows: what they list by id, and each redraw asked for.
class RowsDouble : public KTChatRows {
public:
    // An id that was never listed gives a null pointer, which is how the outbox learns that a
    // result or refusal has no row here.
    kit::MessagePtr listedMessage(const QString& messageId) const override { return listed.value(messageId); }
    void addMessage(const kit::MessagePtr& message) override { listed.insert(message->messageId(), message); }
    // Records the request even when no such row is listed. The prefix keeps the two kinds of
    // redraw apart, so tests can demand exactly one of them.
    void redrawMessage(const QString& messageId, bool rebuild) override
    {
        redraws << (rebuild ? "rebuild " : "reload ") + messageId;
    }
    QHash<QString, kit::MessagePtr> listed;
    QStringList redraws;
};

// Screen host without a screen: there is no controller, the chat always counts as in front, and
// only hints and toasts are kept. A hint shown over the input bar gets a suffix, so its placement
// is compared along with its text.
class HostDouble : public KTChatScreenHost {
public:
    KTViewController* chatController() override { return nullptr; }
    ChatIdentity chatIdentity() const override { return {}; }
    bool isChatInFront() const override { return true; }
    void setChatInFront(bool) override {}
    void chatHint(const QString& text, bool overInputBar) override
    {
        hints << text + (overInputBar ? " (over the bar)" : "");
    }
    void chatToast(const QString& text) override { toasts << text; }
    void hideChatKeyboard() override {}
    void keepChatScrollPosition() override {}
    QStringList hints;
    QStringList toasts;
};

// Wires one outbox to fresh doubles. The outbox holds pointers to the other members, so it has to
// stay declared last: members are built in order and destroyed in reverse, which keeps the doubles
// alive for its whole life.
struct Fixture {
    explicit Fixture(qint64 conversationType = 0) : outbox(kPeer, conversationType, &host, &rows, &library) {}
    LibraryDouble library;
    RowsDouble rows;
    HostDouble host;
    KTChatOutbox outbox;
};

// A text message to the peer, put straight into the given delivery state without passing through
// the outbox or the library.
kit::MessagePtr own(kit::MessageDeliveryState state)
{
    auto message = kit::Message::text(kPeer, QStringLiteral("重发我"));
    message->setDeliveryState(state);
    return message;
}

}  // namespace

// Every slot makes its own Fixture, so no recorded message, redraw or hint carries over from one
// test or data row to the next.
class TestKTChatOutbox : public QObject {
    Q_OBJECT

private slots:
    void everyKindGoesThroughTheLibraryAndIsListed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("conversationType");
        QTest::addColumn<int>("messageType");
        // The kind does double duty: it picks the send call in the switch and is also the number
        // expected from messageBodyType(), so cases and body types must keep the same numbering.
        for (int kind = 1; kind <= 5; ++kind)
            QTest::addRow("kind %d", kind) << kind << qint64(0) << int(kit::MessageType::Chat);
        QTest::newRow("a group's") << 1 << qint64(1) << int(kit::MessageType::GroupChat);
        QTest::newRow("a room's") << 1 << qint64(2) << int(kit::MessageType::ChatRoom);
        // A conversation type outside the known ones falls back to a one-to-one chat: 7 is
        // expected to give Chat, just as 0 does.
        QTest::newRow("an unknown type") << 1 << qint64(7) << int(kit::MessageType::Chat);
    }
    void everyKindGoesThroughTheLibraryAndIsListed()
    {
        QFETCH(int, kind);
        QFETCH(qint64, conversationType);
        QFETCH(int, messageType);
        Fixture f(conversationType);
        const QJsonObject ext{{"chat_to_nickname", "小明"}};
        // The ext is set once on the outbox, before sending, and is expected on whichever kind of
        // message goes out next.
        f.outbox.setMessageExt(ext);
        switch (kind) {
            case 1:
                // The emoji is there to be rewritten: 😊好 must leave as [):]好, with the plain
                // character untouched.
                f.outbox.sendTextMessage(QStringLiteral("😊好"));
                break;
            case 2:
                f.outbox.sendImageMessage(QImage(8, 8, QImage::Format_RGB32));
                break;
            case 3:
                f.outbox.sendVideoMessage({"/tmp/v.mp4", "video.mp4", 2});
                break;
            case 4:
                f.outbox.sendLocationLatitude(31.2, 121.5, QStringLiteral("上海"));
                break;
            case 5:
                f.outbox.sendAudioMessage({"/tmp/a.amr", "audio", 3});
                break;
        }
        QCOMPARE(f.library.sent.size(), 1);
        const kit::MessagePtr sent = f.library.sent.first();
        QCOMPARE(sent->to(), kPeer);
        QCOMPARE(int(sent->firstBody()->messageBodyType()), kind);
        QCOMPARE(int(sent->messageType()), messageType);
        QCOMPARE(sent->ext().value_or(QJsonObject()), ext);
        QVERIFY(!sent->requireEncryption());
        if (kind == 1)
            QCOMPARE(sent->firstBody()->text(), "[):]好");
        // The rows list what the library answered, not what went in.
        QCOMPARE(f.rows.listed.size(), 1);
        // Looking up by the sent id works because the double's copy keeps that id. A pointer equal
        // to the sent one would mean the outbox had listed its own object and ignored the answer.
        const kit::MessagePtr listed = f.rows.listed.value(sent->messageId());
        QVERIFY(listed && listed != sent);
    }

    // An image without pixels is dropped before the library is called, so no row is left waiting
    // for a result that cannot come.
    void aNullImageSendsNothing()
    {
        Fixture f;
        f.outbox.sendImageMessage(QImage());
        QVERIFY(f.library.sent.isEmpty());
        QVERIFY(f.rows.listed.isEmpty());
    }

    // The library may answer with another object than the one listed: the listed one
    // takes its state, and its row is drawn again.
    void aSendResultReachesTheListedMessage()
    {
        Fixture f;
        f.outbox.sendTextMessage(QStringLiteral("一"));
        // This is the library double's copy, still in the Delivering state, so both states checked
        // below must come from didSendMessage().
        const kit::MessagePtr listed = f.rows.listed.values().first();
        auto answer = kit::Message::withId(listed->messageId(), kPeer, listed->messageBodies());
        answer->setDeliveryState(kit::MessageDeliveryState::Failed);
        f.outbox.didSendMessage(answer, kit::ChatError{1005, "down"});
        QCOMPARE(listed->deliveryState(), kit::MessageDeliveryState::Failed);
        // The same message may first fail and later succeed; the later result replaces the earlier
        // state and asks for a second reload.
        answer->setDeliveryState(kit::MessageDeliveryState::Delivered);
        f.outbox.didSendMessage(answer, std::nullopt);
        QCOMPARE(listed->deliveryState(), kit::MessageDeliveryState::Delivered);
        QCOMPARE(f.rows.redraws, QStringList(2, "reload " + listed->messageId()));
        QVERIFY(f.host.hints.isEmpty());
        // A result for a message that is not listed changes nothing listed.
        f.outbox.didSendMessage(kit::Message::text(kPeer, QStringLiteral("别处")), std::nullopt);
        QCOMPARE(listed->deliveryState(), kit::MessageDeliveryState::Delivered);
    }

    // Code 1014 is the one that also shows a hint; 1008 fails the row silently. The last two rows
    // each break one condition, the chatter or the listing, and expect no effect at all.
    void aRefusalFailsItsRow_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("inappropriate content")
            << 1014 << true << true << "你的消息包含不当言论 (over the bar)";
        QTest::newRow("another code") << 1008 << true << true << "";
        QTest::newRow("another chatter's") << 1014 << false << true << "";
        QTest::newRow("not listed") << 1014 << true << false << "";
    }
    void aRefusalFailsItsRow()
    {
        QFETCH(int, code);
        QFETCH(bool, ours);
        QFETCH(bool, listed);
        QFETCH(QString, hint);
        Fixture f;
        // Starts as Delivered, so a Failed state afterwards can only be the work of the refusal.
        const kit::MessagePtr message = own(kit::MessageDeliveryState::Delivered);
        if (listed)
            f.rows.addMessage(message);
        f.outbox.didReceiveMessageRefused(message->messageId(), ours ? kPeer : QStringLiteral("other_im"),
                                          kit::ChatError{code, {}});
        const bool fails = ours && listed;
        QCOMPARE(message->deliveryState() == kit::MessageDeliveryState::Failed, fails);
        // A refusal asks for a rebuild, where a send result asks for a plain reload.
        QCOMPARE(f.rows.redraws, fails ? QStringList{"rebuild " + message->messageId()} : QStringList());
        QCOMPARE(f.host.hints, hint.isEmpty() ? QStringList() : QStringList{hint});
    }

    // Walks through four delivery states and expects two resends, for Pending and Failed. A
    // message under way or already delivered must not go out twice.
    void onlyPendingOrFailedIsResent()
    {
        using State = kit::MessageDeliveryState;
        Fixture f;
        QStringList redrawn;
        for (State state : {State::Pending, State::Delivering, State::Delivered, State::Failed}) {
            auto model = std::make_shared<MessageModel>();
            model->message = own(state);
            f.outbox.resend(model);
            if (state == State::Pending || state == State::Failed) {
                // The same message goes again, under its own id.
                QCOMPARE(f.library.resent.last(), model->message);
                redrawn << "reload " + model->messageId();
            }
        }
        // A null model is ignored: the counts below stay at two.
        f.outbox.resend(nullptr);
        QCOMPARE(f.library.resent.size(), 2);
        QCOMPARE(f.rows.redraws, redrawn);
        // Resending has its own library call; going through send() would show up here.
        QVERIFY(f.library.sent.isEmpty());
    }

    // Sending is allowed with defriend 0 and chat 1. A set defriend flag refuses even when chat is
    // 1, and chat values 0 and -2 both refuse.
    void thePeerStatusGatesWhatTheUserSends_data()
    {
        QTest::addColumn<int>("defriend");
        QTest::addColumn<int>("chat");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << 0 << 1 << true;
        QTest::newRow("blocked") << 1 << 1 << false;
        QTest::newRow("not allowed") << 0 << 0 << false;
        QTest::newRow("punished") << 0 << -2 << false;
    }
    void thePeerStatusGatesWhatTheUserSends()
    {
        QFETCH(int, defriend);
        QFETCH(int, chat);
        QFETCH(bool, allowed);
        Fixture f;
        // Until a peer status arrives nothing is refused. This call must not toast either, since
        // the toast list below allows one entry at most, from the second call.
        QVERIFY(!f.outbox.refusesSend());
        f.outbox.setPeerStatus(defriend, chat);
        QCOMPARE(f.outbox.refusesSend(), !allowed);
        QCOMPARE(f.host.toasts, allowed ? QStringList() : QStringList{kKTAlertViewString});
        // What the outbox is asked to send still goes: the gate is the caller's to ask.
        f.outbox.sendLocationLatitude(1, 2, QStringLiteral("某地"));
        QCOMPARE(f.library.sent.size(), 1);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included at the end,
// after the class is complete.
KT_TEST(TestKTChatOutbox)
#include "tst_KTChatOutbox.moc"
