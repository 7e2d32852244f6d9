/*
 * Tests the chat part of the kit library, mostly against its embedded manager, with temporary
 * folders where files matter. A case makes its calls, checks what must hold at once, then calls
 * settle() so that queued completions and delegate callbacks run before the remaining checks.
 * Completions append to string lists and RecordingDelegate turns callbacks into lines, so one list
 * comparison covers content, order and count together. Cases that go through the Messaging
 * singleton reset it at both ends, because its state outlives a single case.
 */
#include "ChatCallbacks.h"
#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "kit/messaging/Messaging.h"
#include "support/TestRegistry.h"

#include "kit/messaging/MessageLimits.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "kit/messaging/XmppChatManager.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

namespace {

// Records every callback as a line, and whether it came on the GUI thread.
class RecordingDelegate : public kit::ChatManagerDelegate {
public:
    // One entry per callback, in order of arrival. Cases clear it after their setup so that the
    // next comparison sees just the step under test.
    QStringList lines;
    // Stays true once set, so a single check at the end covers the callbacks recorded before it.
    bool offGuiThread = false;

    // The overrides below all report through here, which is what makes the thread check cover
    // them. The comparison is with the thread the application object lives in.
    void note(const QString& line)
    {
        offGuiThread = offGuiThread || QThread::currentThread() != qApp->thread();
        lines << line;
    }
    // Gives "ok" when there is no error, otherwise the code in decimal, such as "1002". It is
    // static so that the chat room case can format its completions the same way.
    static QString code(const kit::OptionalError& e) { return e ? QString::number(e->code) : QString("ok"); }

    // Reads the first body without a check, so a message delivered to this delegate must have one.
    void didReceiveMessage(const kit::MessagePtr& m) override { note("message " + m->firstBody()->text()); }
    void didReceiveCmdMessage(const kit::MessagePtr& m) override { note("cmd " + m->firstBody()->action()); }
    void didUnreadMessagesCountChanged() override { note("unread"); }
    // Success and failure share one format, "sent <id> ok" or "sent <id> 1001", so a case can tell
    // them apart by the last word.
    void didSendMessage(const kit::MessagePtr& m, const kit::OptionalError& e) override
    {
        note("sent " + m->messageId() + " " + code(e));
    }
    // A missing or empty username leaves two spaces in a row, which is why the expected lines for
    // the empty name read "willAutoLogin  1005".
    void willAutoLogin(const QJsonObject& info, const kit::OptionalError& e) override
    {
        note("willAutoLogin " + info.value("username").toString() + " " + code(e));
    }
    void didAutoLogin(const QJsonObject& info, const kit::OptionalError& e) override
    {
        note("didAutoLogin " + info.value("username").toString() + " " + code(e));
    }
    void didLoginFromOtherDevice() override { note("otherDevice"); }
    void didReceiveMessageRefused(const QString& id, const QString& chatter, const kit::ChatError& e) override
    {
        note("refused " + id + " " + chatter + " " + QString::number(e.code));
    }
    void didReceiveHasReadResponse(const QString& id, const QString& from) override
    {
        note("readAck " + id + " " + from);
    }
    // The reason is left out of the line, so a comparison proves which room was left but not why.
    void beKickedOutFromChatroom(const kit::ChatroomPtr& room, kit::ChatroomBeKickedReason) override
    {
        note("kicked " + room->chatroomId());
    }
};

}  // namespace

// Qt Test runs the private slots as test functions, apart from init(). The helpers above them stay
// outside the slots section so that they are not run as tests themselves.
class TestMessaging : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::InProcessChatManager> chat;
    // Assigning to chat destroys the previous case's manager, so accounts, session and delegates
    // do not carry over. Both accounts are needed: many cases log in as one and use the other as
    // the peer.
    kit::InProcessChatManager* makeChat()
    {
        chat = std::make_unique<kit::InProcessChatManager>();
        chat->addAccount("alice", "pw-a");
        chat->addAccount("bob", "pw-b");
        return chat.get();
    }
    // Passes no completion, so a refused log-in goes unnoticed here and shows up in the caller's
    // later checks. On return the queued log-in has been processed.
    void login(const QString& user, const QString& pwd)
    {
        chat->asyncLogin(user, pwd, nullptr);
        settle();
    }

private slots:
    // Qt Test calls this before every test function, which lets the cases run alone or in any
    // order.
    void init() { makeChat(); }

    // Follows one session through a wrong password, a log-in, a log-off, a repeated log-off and
    // finally a log-off that fails.
    void logInAndLogOffWithErrorCodes()
    {
        QStringList answers;
        // Captures the list by reference, so the list has to outlive the settle() that delivers
        // the answers. A success without a username, as after a log-off, adds an empty string.
        auto answer = [&](const QJsonObject& info, const kit::OptionalError& e) {
            answers << (e ? QString::number(e->code) : info.value("username").toString());
        };
        // Bound before any log-in, so that the successful log-off further down has a token to
        // release.
        chat->bindDeviceToken(QByteArray::fromHex("abcd1234"));
        QVERIFY(!chat->loginInfo());
        chat->asyncLogin("alice", "wrong", answer);
        // Issued while the wrong attempt is still unanswered. The expected list, 1003 and then
        // alice, shows that answers follow the order of the calls and that a failure does not
        // block the next attempt.
        chat->asyncLogin("alice", "pw-a", answer);
        QVERIFY(answers.isEmpty());  // never inside the call
        settle();
        QCOMPARE(answers, QStringList({"1003", "alice"}));
        QCOMPARE(chat->loginInfo()->value("username").toString(), QString("alice"));
        QVERIFY(chat->isConnected());

        answers.clear();
        chat->asyncLogoff(true, answer);
        chat->asyncLogoff(true, answer);  // already logged off
        settle();
        QCOMPARE(answers, QStringList({"", "1002"}));
        QVERIFY(!chat->loginInfo());
        QVERIFY(!chat->isDeviceTokenBound());
        // Two entries show that the second log-off is recorded with its flag even though it was
        // answered with 1002.
        QCOMPARE(chat->logoffCalls(), QList<bool>({true, true}));

        // A failing log-off still ends the session on this side; the device token stays
        // bound, since the service never took the log-off.
        login("bob", "pw-b");
        chat->bindDeviceToken(QByteArray::fromHex("abcd1234"));
        // Makes the log-off below answer 1005 instead of succeeding, while a session and a bound
        // token both exist.
        chat->setLogoffError(kit::ChatError{1005, "unreachable"});
        answers.clear();
        chat->asyncLogoff(true, answer);
        settle();
        QCOMPARE(answers, QStringList({"1005"}));
        QVERIFY(!chat->isLoggedIn());
        QVERIFY(!chat->loginInfo());
        QVERIFY(chat->isDeviceTokenBound());
    }

    // No settle() stands between the four calls, so they are all pending together. The second
    // log-in as alice succeeds like the first, bob gets 1004 because alice holds the session, and
    // the empty name gets 1001.
    void overlappingLogInsAreEachAnswered()
    {
        // Two authorisation runs at launch both log the same user in.
        QStringList answers;
        auto answer = [&](const QJsonObject& info, const kit::OptionalError& e) {
            answers << (e ? QString::number(e->code) : info.value("username").toString());
        };
        chat->asyncLogin("alice", "pw-a", answer);
        chat->asyncLogin("alice", "pw-a", answer);
        chat->asyncLogin("bob", "pw-b", answer);
        chat->asyncLogin("", "", answer);
        settle();
        QCOMPARE(answers, QStringList({"alice", "alice", "1004", "1001"}));
        QCOMPARE(chat->loginInfo()->value("username").toString(), QString("alice"));
        // Refused attempts count too: two successes and two failures make four.
        QCOMPARE(chat->loginCalls(), 4);
    }

    // The last argument of asyncLogin is an object whose lifetime guards the completion. A caller
    // that may be destroyed early passes itself and is not called back afterwards.
    void completionSkippedWhenContextGone()
    {
        bool called = false;
        auto* context = new QObject;
        chat->asyncLogin(
            "alice", "pw-a", [&](const QJsonObject&, const kit::OptionalError&) { called = true; }, context);
        // Has to come before settle(): the completion is still queued at this point, so this is
        // the moment at which delivery must notice that the context has gone.
        delete context;
        settle();
        QVERIFY(!called);
        QVERIFY(chat->isLoggedIn());  // the log-in itself still happened
    }

    // A chat message produces two callbacks, the message and then the unread count, while a
    // command message produces just one and leaves the unread count alone.
    void delegatesHearOnGuiThreadInOrder()
    {
        RecordingDelegate d;
        chat->addDelegate(&d);
        const auto m = kit::InProcessChatManager::incoming("bob", "alice", kit::MessageBody::text("hi"));
        chat->receiveMessage(m);
        chat->receiveCmdMessage(
            kit::InProcessChatManager::incoming("bob", "alice", kit::MessageBody::command("x")));
        // Still empty after both calls, which shows that delegates are notified from the event
        // loop and not from inside the receive call.
        QVERIFY(d.lines.isEmpty());
        settle();
        QCOMPARE(d.lines, QStringList({"message hi", "unread", "cmd x"}));
        QVERIFY(!d.offGuiThread);
        // The authenticated sender is exposed, whatever the ext claims.
        QCOMPARE(m->from(), QString("bob"));
        // For a received message the conversation partner is the sender, not the addressee alice.
        QCOMPARE(m->conversationChatter(), QString("bob"));
    }

    // Covers registering the same delegate twice, and delegates that leave between an event and
    // its delivery.
    void delegateRegistration()
    {
        RecordingDelegate kept;
        chat->addDelegate(&kept);
        chat->addDelegate(&kept, kit::DelegateQueue::None);
        // Takes away the registration whole, although addDelegate was called twice. If the second
        // call had added another entry, the count below would be 2.
        chat->removeDelegate(&kept);
        chat->addDelegate(&kept);  // remove-then-add leaves one registration
        QCOMPARE(chat->delegateCount(), 1);

        RecordingDelegate removedBeforeDelivery;
        chat->addDelegate(&removedBeforeDelivery);
        auto* destroyed = new RecordingDelegate;
        chat->addDelegate(destroyed);
        // Three delegates are registered when the event is raised, and two of them leave before
        // settle(). Only the one still registered at delivery may be called; a call to the deleted
        // one would touch freed memory.
        chat->loginFromOtherDevice();
        chat->removeDelegate(&removedBeforeDelivery);
        delete destroyed;
        // The count falls from 3 to 1: one delegate was removed by hand, the other unregistered by
        // being destroyed.
        QCOMPARE(chat->delegateCount(), 1);
        settle();
        QCOMPARE(kept.lines, QStringList({"otherDevice"}));
        QVERIFY(removedBeforeDelivery.lines.isEmpty());

        // A manager that goes first leaves its delegates nothing to unregister from.
        chat.reset();
    }

    // The error handed to autoLogin reaches both callbacks of its pair, and the pairs of two
    // back-to-back calls do not interleave.
    void autoLogInCallbacksInOrder()
    {
        RecordingDelegate d;
        chat->addDelegate(&d);
        chat->autoLogin("alice", std::nullopt);
        chat->autoLogin("", kit::ChatError{1005, "unreachable"});
        settle();
        QCOMPARE(d.lines, QStringList({"willAutoLogin alice ok", "didAutoLogin alice ok",
                                       "willAutoLogin  1005", "didAutoLogin  1005"}));
    }

    // Follows one message object through its states: Delivering on return, Delivered after
    // settle(), Failed once the service refuses it.
    void sendReturnsTheMessageLaterCallbacksName()
    {
        // The clock counts in seconds and timestamps in milliseconds, so 1'700'000'000.5 becomes
        // 1'700'000'000'500. The half second proves that the fraction is not cut off.
        kit::VirtualClock clock(1'700'000'000.5);
        RecordingDelegate d;
        chat->addDelegate(&d);
        login("alice", "pw-a");

        auto msg = kit::Message::text("bob", "hello");
        msg->setFrom("mallory");  // the library sends as the logged-in user
        msg->setExt({{"chat_from_nickname", "A"}});
        // Returns the very object passed in, with sender, time and state already filled in.
        // Callers can keep the pointer or its id and match later callbacks against it.
        const auto sent = chat->asyncSendMessage(msg, nullptr);
        QCOMPARE(sent, msg);
        QCOMPARE(sent->deliveryState(), kit::MessageDeliveryState::Delivering);
        QCOMPARE(sent->from(), QString("alice"));
        QCOMPARE(sent->timestamp(), qint64(1'700'000'000'500));
        QCOMPARE(sent->messageType(), kit::MessageType::Chat);
        settle();
        QCOMPARE(d.lines, QStringList({"sent " + msg->messageId() + " ok"}));
        QCOMPARE(sent->deliveryState(), kit::MessageDeliveryState::Delivered);
        // The stored conversation holds the same object too, so state changes are seen there
        // without another read.
        QCOMPARE(chat->conversationForChatter("bob", kit::MessageType::Chat)->latestMessage(), msg);

        // Refused afterwards; then a send while logged off fails.
        chat->refuseMessage(msg->messageId(), {kit::ChatError::MessageContainsInappropriateContent, ""});
        // Queued behind the refusal, so one settle() runs both. The refusal is still reported
        // although the session ends.
        chat->asyncLogoff(false, nullptr);
        settle();
        QCOMPARE(msg->deliveryState(), kit::MessageDeliveryState::Failed);
        // Sending while logged off still returns a message. The failure arrives later, as a state
        // of Failed and a callback with code 1002.
        const auto offline = chat->asyncSendMessage(kit::Message::text("bob", "later"), nullptr);
        settle();
        QCOMPARE(offline->deliveryState(), kit::MessageDeliveryState::Failed);
        // Skips the first line, the successful send that was compared above.
        QCOMPARE(d.lines.mid(1), QStringList({"refused " + msg->messageId() + " bob 1014",
                                              "sent " + offline->messageId() + " 1002"}));
    }

    // setExt changes the message in memory, and updateMessageExtToDB is the separate step that
    // writes the ext to the store. The case checks the store before and after to keep the two
    // apart.
    void extReplacedAndStoredFromAnotherThread()
    {
        login("bob", "pw-b");
        const auto voice = kit::InProcessChatManager::incoming(
            "alice", "bob", kit::MessageBody::voice({"/tmp/v.amr", "audio", 3}));
        chat->receiveMessage(voice);
        // An unchecked cast, valid because init() builds a manager on which no persistent store
        // was set up.
        auto* store = static_cast<kit::MemoryMessageStore*>(chat->store().get());
        QVERIFY(!store->storedExt(voice->messageId()));

        // The chat screen's formatting queue marks voice messages unplayed.
        const bool stored = QtConcurrent::run([&] {
                                // Runs on a pool thread while result() blocks the GUI thread. An
                                // update that needed the GUI event loop to finish would therefore
                                // hang here instead of returning.
                                voice->setExt({{"isPlayed", false}});
                                return voice->updateMessageExtToDB();
                            }).result();
        QVERIFY(stored);
        QCOMPARE(store->storedExt(voice->messageId()), std::optional(QJsonObject({{"isPlayed", false}})));

        // A message the library never kept has nowhere to go.
        auto loose = kit::Message::text("bob", "x");
        // This message was neither sent nor received, so no store holds it and the update has to
        // report false.
        loose->setExt({{"a", 1}});
        QVERIFY(!loose->updateMessageExtToDB());
    }

    // Follows unread counts and paging through one conversation, then removes conversations singly
    // and together.
    void conversationsUnreadCountsAndPaging()
    {
        login("alice", "pw-a");
        QList<kit::MessagePtr> fromBob;
        for (int i = 0; i < 5; ++i) {
            auto m = kit::InProcessChatManager::incoming("bob", "alice",
                                                         kit::MessageBody::text(QString::number(i)));
            // Gives the times 1000, 1010, 1020, 1030 and 1040, which the paging bounds below refer
            // to.
            m->setTimestamp(1000 + i * 10);
            fromBob << m;
        }
        // Out of order arrival still pages by time.
        chat->receiveOfflineMessages({fromBob[3], fromBob[0], fromBob[4], fromBob[1], fromBob[2]});
        chat->receiveMessage(
            kit::InProcessChatManager::incoming("carol", "alice", kit::MessageBody::text("c")));
        chat->receiveMessage(kit::InProcessChatManager::incoming(
            "carol", "group1", kit::MessageBody::text("g"), {}, kit::MessageType::GroupChat));

        // Five messages from bob, one from carol and one in the group make three conversations. A
        // group message is filed under the group's name, not under its sender carol.
        const auto convs = chat->loadAllConversationsFromDatabase(false);
        QCOMPARE(convs.size(), 3);
        QCOMPARE(convs[0]->chatter(), QString("bob"));
        QCOMPARE(convs[0]->unreadMessagesCount(), 5);
        QCOMPARE(convs[2]->chatter(), QString("group1"));
        QCOMPARE(convs[2]->conversationType(), kit::MessageType::GroupChat);
        QCOMPARE(chat->conversationForChatter("bob", kit::MessageType::Chat), convs[0]);  // same object

        // Asks for two messages before time 1040. The bound is exclusive, so 1000 to 1030 qualify;
        // the newest two, 1020 and 1030, come back oldest first.
        const auto page = convs[0]->loadNumbersOfMessages(2, 1040);
        QCOMPARE(page, QList<kit::MessagePtr>({fromBob[2], fromBob[3]}));
        // A time of 0 means no upper bound, and a limit above the number stored returns what there
        // is.
        QCOMPARE(convs[0]->loadNumbersOfMessages(20, 0).size(), 5);
        QCOMPARE(convs[0]->latestMessage(), fromBob[4]);
        // The rows read with the list stay current as the store changes.
        const auto newer = kit::InProcessChatManager::incoming("bob", "alice", kit::MessageBody::text("5"));
        // Later than 1040, so this message has to become the latest one.
        newer->setTimestamp(2000);
        chat->receiveMessage(newer);
        QCOMPARE(convs[0]->latestMessage(), newer);
        QCOMPARE(convs[0]->unreadMessagesCount(), 6);
        // Removing the unread message takes the count from 6 to 5, and marking one more as read
        // takes it to 4.
        QVERIFY(convs[0]->removeMessage(newer));
        QVERIFY(convs[0]->markMessageWithId(fromBob[4]->messageId(), true));
        QCOMPARE(convs[0]->unreadMessagesCount(), 4);
        convs[0]->markAllMessagesAsRead(true);
        QCOMPARE(convs[0]->unreadMessagesCount(), 0);

        QVERIFY(chat->removeConversationByChatter("carol", true, false));
        QCOMPARE(chat->conversations().size(), 2);
        chat->removeAllConversations(true, false);
        QVERIFY(chat->conversations().isEmpty());
        // Asking for bob again yields a usable conversation without messages, so the removal took
        // the history and not just the list entry.
        QVERIFY(chat->conversationForChatter("bob", kit::MessageType::Chat)
                    ->loadNumbersOfMessages(20, 0)
                    .isEmpty());
    }

    // An acknowledgement counts only if it names a message the user sent in a one-to-one chat and
    // comes from that message's recipient.
    void readAcknowledgementOnlyFromTheMessagesPeer()
    {
        login("alice", "pw-a");
        RecordingDelegate d;
        chat->addDelegate(&d);
        // Kept as the one message that can validly be acknowledged. It appears both in the
        // rejected rows, with the wrong sender, and in the accepted call at the end.
        const auto own = chat->asyncSendMessage(kit::Message::text("bob", "to bob"), nullptr);
        const auto received =
            kit::InProcessChatManager::incoming("bob", "alice", kit::MessageBody::text("from bob"));
        chat->receiveMessage(received);
        const auto group = kit::Message::text("group1", "to the group");
        // Set before sending, since a text message starts out as a one-to-one chat message.
        group->setMessageType(kit::MessageType::GroupChat);
        chat->asyncSendMessage(group, nullptr);
        settle();
        // Drops the lines for the two sends and the received message, so that an empty list below
        // means no acknowledgement got through.
        d.lines.clear();

        struct Row {
            kit::MessagePtr message;
            QString from;
        };
        // Each dropped: a third user, the sender of a message the user received, a group
        // message, and an id nothing is stored under.
        for (const Row& row : {Row{own, "carol"}, Row{received, "bob"}, Row{group, "group1"},
                               Row{kit::Message::text("bob", "never kept"), "bob"}})
            chat->receiveReadAck(row.message->messageId(), row.from);
        settle();
        QVERIFY(d.lines.isEmpty());
        // The flags are checked as well as the callbacks: an acknowledgement that is dropped must
        // not mark the message silently.
        QVERIFY(!own->isReadAcked() && !received->isReadAcked() && !group->isReadAcked());

        chat->receiveReadAck(own->messageId(), "bob");
        settle();
        QCOMPARE(d.lines, QStringList({"readAck " + own->messageId() + " bob"}));
        QVERIFY(own->isReadAcked());
    }

    // The message id is chosen by the sending side, so an id that is already stored must not let
    // incoming content overwrite it.
    void receivedMessageNeverReplacesAStoredOne()
    {
        login("alice", "pw-a");
        RecordingDelegate d;
        chat->addDelegate(&d);
        const auto own = chat->asyncSendMessage(kit::Message::text("bob", "mine"), nullptr);
        settle();
        d.lines.clear();

        // A peer sends a message under the id of one of the user's own.
        const auto forged =
            kit::InProcessChatManager::incoming("bob", "alice", kit::MessageBody::text("forged"));
        forged->setMessageId(own->messageId());
        chat->receiveMessage(forged);
        // Offline messages arrive by a separate call, so the same rule is checked there too.
        chat->receiveOfflineMessages({forged});
        // Nor does one over a limit reach the store.
        const auto huge =
            kit::InProcessChatManager::incoming("bob", "alice", kit::MessageBody::text(QString(4097, 'x')));
        // One character over the text limit of 4096, the same boundary that the sending case uses.
        chat->receiveMessage(huge);
        settle();
        // A dropped message produces no callback at all, not even a changed unread count.
        QVERIFY(d.lines.isEmpty());
        QVERIFY(!chat->store()->message(huge->messageId()));
        QCOMPARE(chat->store()->message(own->messageId()), own);
        QCOMPARE(chat->store()->message(own->messageId())->firstBody()->text(), QString("mine"));

        // A resend of one's own message keeps the id and still updates it.
        chat->asyncResendMessage(own, nullptr);
        settle();
        QCOMPARE(d.lines, QStringList({"sent " + own->messageId() + " ok"}));
        // One message in the conversation shows that the resend updated the existing entry and did
        // not add a second.
        QCOMPARE(
            chat->conversationForChatter("bob", kit::MessageType::Chat)->loadNumbersOfMessages(20, 0).size(),
            1);
    }

    // Pairs each limit with a value exactly on it, which must pass, and one just past it, which
    // must fail. A comparison that is off by one breaks one row of a pair.
    void sendsOverALimitFailWith1001()
    {
        QTemporaryDir dir;
        chat->setDataFolder(dir.path());
        login("alice", "pw-a");
        QFile big(dir.filePath("big.amr"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Sets the length without writing any content, which is enough because the limit concerns
        // the file size.
        QVERIFY(big.resize(kit::MessageLimits::maxAttachmentBytes + 1));
        big.close();
        QFile fits(dir.filePath("fits.amr"));
        QVERIFY(fits.open(QIODevice::WriteOnly));
        QVERIFY(fits.resize(kit::MessageLimits::maxAttachmentBytes));
        fits.close();
        // The value is plain ASCII, so one character is one byte: for 8192 it is 8184 characters
        // long, plus the 8 around it.
        const auto withExt = [](int bytes) {
            auto m = kit::Message::text("bob", "x");
            // {"k":"…"} is 8 bytes of JSON around the value.
            m->setExt({{"k", QString(bytes - 8, QChar('e'))}});
            return m;
        };
        // The ext and `levels - 1` lists inside it.
        const auto nestedExt = [](int levels) {
            auto m = kit::Message::text("bob", "x");
            // Starts with the innermost list and wraps outwards. For 64 levels the loop runs 62
            // times, giving 63 lists, and the ext itself is the last level.
            QJsonValue inner = QJsonArray();
            for (int i = 2; i < levels; ++i)
                inner = QJsonArray{inner};
            m->setExt({{"k", inner}});
            return m;
        };

        struct Row {
            // Printed when a row's check fails, since the message id alone would not say which
            // limit was involved.
            const char* name;
            kit::MessagePtr message;
            bool fails;
        };
        // The text at the limit uses a character that takes three bytes in UTF-8. Its 4096
        // characters are 12288 bytes and still pass, so the text limit counts characters, not
        // bytes.
        const QList<Row> rows{
            {"text at the limit", kit::Message::text("bob", QString(4096, QChar(0x4e2d))), false},
            {"text over the limit", kit::Message::text("bob", QString(4097, QChar('a'))), true},
            {"ext at the limit", withExt(8192), false},
            {"ext over the limit", withExt(8193), true},
            {"ext 64 levels deep", nestedExt(64), false},
            {"ext 65 levels deep", nestedExt(65), true},
            {"voice file at the limit",
             kit::Message::create("bob", {kit::MessageBody::voice({fits.fileName(), "audio", 3})}), false},
            {"voice file over the limit",
             kit::Message::create("bob", {kit::MessageBody::voice({big.fileName(), "audio", 3})}), true},
        };
        RecordingDelegate d;
        chat->addDelegate(&d);
        // Sends every row before settling, so a failing send must not disturb the ones queued
        // around it.
        for (const Row& row : rows)
            chat->asyncSendMessage(row.message, nullptr);
        settle();
        for (const Row& row : rows) {
            const QString expected = "sent " + row.message->messageId() + (row.fails ? " 1001" : " ok");
            // Searches for the line instead of comparing the whole list, so the order in which the
            // sends finish does not matter here.
            QVERIFY2(d.lines.contains(expected), row.name);
            QCOMPARE(row.message->deliveryState(),
                     row.fails ? kit::MessageDeliveryState::Failed : kit::MessageDeliveryState::Delivered);
        }
    }

    // The picture exists only in memory at first. Sending has to write it and its thumbnail to
    // files and then update the body to point at them.
    void pictureWrittenAsJpegWithThumbnailUnderGeneratedNames()
    {
        QTemporaryDir dir;
        chat->setDataFolder(dir.path());
        login("alice", "pw-a");
        QImage picture(1200, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The body is kept in its own variable because the checks below read the paths and sizes
        // that sending fills in.
        const auto body = kit::MessageBody::image(kit::ChatImage{picture, "image", 0.6});
        const auto m = chat->asyncSendMessage(kit::Message::create("bob", {body}), nullptr);
        settle();
        QCOMPARE(m->deliveryState(), kit::MessageDeliveryState::Delivered);
        const QString folder = dir.path() + "/attachments/";
        QVERIFY2(body->localPath().startsWith(folder) && body->localPath().endsWith(".jpg"),
                 qPrintable(body->localPath()));
        // The display name given to the picture must not show up in the path, as the file name is
        // generated.
        QVERIFY(!body->localPath().contains("image"));
        QCOMPARE(QImageReader(body->localPath()).format(), QByteArray("jpeg"));
        QCOMPARE(QImageReader(body->localPath()).size(), QSize(1200, 600));
        // The width shrinks from 1200 to 240, a factor of 5, and the height from 600 to 120, so
        // the proportions are kept.
        QCOMPARE(QImageReader(body->thumbnailLocalPath()).size(), QSize(240, 120));
        QCOMPARE(body->thumbnailSize(), QSizeF(240, 120));
        QCOMPARE(body->fileLength(), QFileInfo(body->localPath()).size());
        // Once the files are written the body lets go of the picture, so sent messages do not keep
        // full images in memory.
        QVERIFY(body->pendingImage().isNull());
    }

    // Code that reads the ext has to tell "no ext" from "an ext with nothing in it". The first is
    // an empty optional, the second an optional holding an empty object, and removeExt leads back
    // to the first.
    void extAbsentIsNotAnEmptyDictionary()
    {
        login("bob", "pw-b");
        const auto none = kit::InProcessChatManager::incoming("alice", "bob", kit::MessageBody::text("a"));
        const auto empty =
            kit::InProcessChatManager::incoming("alice", "bob", kit::MessageBody::text("b"), QJsonObject());
        QVERIFY(!none->ext() && !none->hasExt());
        QCOMPARE(empty->ext(), std::optional(QJsonObject()));
        empty->removeExt();
        QVERIFY(!empty->hasExt());
    }

    // Joining twice fails with 1041 but still hands over the room. Leaving twice fails with 1001
    // and hands over none.
    void chatRoomsJoinOnceAndLeave()
    {
        login("alice", "pw-a");
        chat->setChatroomSubject("room1", "Lobby");
        QStringList answers;
        // The room can be null, so it is tested before use and written as "-". A normal answer
        // reads "room1/Lobby ok".
        auto answer = [&](const kit::ChatroomPtr& room, const kit::OptionalError& e) {
            answers << (room ? room->chatroomId() + "/" + room->chatroomSubject() : QString("-")) + " " +
                           RecordingDelegate::code(e);
        };
        chat->asyncJoinChatroom("room1", answer);
        chat->asyncJoinChatroom("room1", answer);
        chat->asyncLeaveChatroom("room1", answer);
        chat->asyncLeaveChatroom("room1", answer);
        settle();
        QCOMPARE(answers, QStringList({"room1/Lobby ok", "room1/Lobby 1041", "room1/Lobby ok", "- 1001"}));

        // Registered after the first round of joins and leaves, so the kick is the one event it
        // should record.
        RecordingDelegate d;
        chat->addDelegate(&d);
        chat->asyncJoinChatroom("room1", nullptr);
        settle();
        chat->kickFromChatroom("room1", kit::ChatroomBeKickedReason::BeRemoved);
        settle();
        QCOMPARE(d.lines, QStringList({"kicked room1"}));
        // Being removed by the service also has to clear the local list, without a call to leave
        // the room.
        QVERIFY(chat->joinedChatrooms().isEmpty());
    }

    // One thread reads a message, its body and the log-in record while this one keeps changing
    // them. The values read are not compared; the case is there to provoke a crash or a data race
    // report if a getter stops locking.
    void messagesAndLogInRecordReadWhileTheGuiThreadWrites()
    {
        // The chat screen formats on its own queue while the library updates messages.
        login("alice", "pw-a");
        auto body = kit::MessageBody::voice({"/tmp/a.amr", "audio", 2});
        const auto m =
            kit::InProcessChatManager::incoming("bob", "alice", body, QJsonObject{{"isPlayed", false}});
        chat->receiveMessage(m);
        // Atomic because the two threads share it without a lock.
        std::atomic<bool> stop = false;
        auto reader = QtConcurrent::run([&] {
            int seen = 0;
            // The do loop guarantees one pass even if the writer finishes before the pool thread
            // starts. As the ext is never empty, the sum is then above 0.
            do {
                seen += m->ext().value_or(QJsonObject()).size() + body->localPath().size() +
                        m->conversationChatter().size() + (chat->loginInfo() ? 1 : 0);
            } while (!stop);
            return seen;
        });
        for (int i = 0; i < 2000; ++i) {
            body->setLocalPath(QString("/tmp/attachments/%1.amr").arg(i));
            m->setExt({{"isPlayed", i % 2 == 0}, {"n", i}});
            m->setDeliveryState(kit::MessageDeliveryState::Delivered);
        }
        // Must be set before result(), which waits for the reader; otherwise the wait would not
        // end. The wait also keeps the captured locals alive until the reader is done with them.
        stop = true;
        QVERIFY(reader.result() > 0);
    }

    // Local file names must not be taken from the remote path, which the sending side controls.
    // The address used here contains "../" parts that would lead out of the folder.
    void attachmentsLandInTheLibraryFolder()
    {
        QTemporaryDir dir;
        chat->setDataFolder(dir.path());
        chat->addRemoteFile("http://files/../../escape.amr", "AMR");
        auto body = kit::MessageBody::voice({"", "audio", 2});
        body->setRemotePath("http://files/../../escape.amr");
        body->setAttachmentDownloadStatus(kit::DownloadStatus::Pending);
        const auto m = kit::InProcessChatManager::incoming("bob", "alice", body);
        // No remote file is registered for this thumbnail, so its download has to fail.
        auto missing = kit::MessageBody::image("", {10, 10});
        missing->setThumbnailRemotePath("http://files/gone.jpg");
        const auto m2 = kit::InProcessChatManager::incoming("bob", "alice", missing);

        QStringList results;
        // Records the local path on success and the code on failure, which lets one list cover
        // both downloads.
        auto done = [&](const kit::MessagePtr& msg, const kit::OptionalError& e) {
            results << (e ? QString::number(e->code) : msg->firstBody()->localPath());
        };
        chat->asyncFetchMessage(m, done);
        chat->asyncFetchMessageThumbnail(m2, done);
        // Checked before settle(): the status changes within the call, so a screen can show
        // progress immediately.
        QCOMPARE(body->attachmentDownloadStatus(), kit::DownloadStatus::Downloading);
        settle();
        QCOMPARE(results.size(), 2);
        QVERIFY2(results[0].startsWith(dir.path() + "/attachments/") && results[0].endsWith(".amr"),
                 qPrintable(results[0]));
        // Only the extension survives from the remote name; the rest is generated.
        QVERIFY(!results[0].contains("escape"));
        QCOMPARE(body->attachmentDownloadStatus(), kit::DownloadStatus::Succeeded);
        QCOMPARE(results[1], QString::number(kit::ChatError::AttachmentNotFound));
        // The thumbnail has a download status separate from that of the attachment.
        QCOMPARE(missing->thumbnailDownloadStatus(), kit::DownloadStatus::Failed);
    }

    // Plays two launches of the app on one data folder, to show that stores are kept per user and
    // that registration reopens the last user's store.
    void eachUserHasAStoreAndTheLastOneOpensAtRegistration()
    {
        QTemporaryDir dir;
        auto& lib = kit::Messaging::sharedInstance();
        // Stands for a launch: reset() drops what is in memory while the files in the folder
        // remain. Folder, persistence and accounts have to be set again each time.
        const auto start = [&] {
            lib.reset();
            lib.setDataFolder(dir.path());
            lib.setPersistentStores(true);
            auto* c = static_cast<kit::InProcessChatManager*>(lib.chatManager());
            c->addAccount("Alice/../Ω", "pw");
            c->addAccount("bob", "pw");
            return c;
        };
        auto* c = start();
        QVERIFY(!lib.registerSDKWithAppKey("org#app", "cert"));
        // Held on to so that the store in use before the log-in can still be inspected after the
        // switch.
        const auto memory = c->store();
        c->asyncLogin("Alice/../Ω", "pw", nullptr);
        settle();
        // The cast yields null for any other kind of store, so the check below proves that the
        // log-in switched to the SQLite one.
        const auto* aliceStore = dynamic_cast<kit::SqliteMessageStore*>(c->store().get());
        QVERIFY(aliceStore);
        // The folder is named by a digest: the name never becomes part of a path.
        const QString folder = lib.userFolder("Alice/../Ω");
        QCOMPARE(QFileInfo(aliceStore->path()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(QFileInfo(folder).fileName().contains(QRegularExpression("^[0-9a-f]{32}$")));
        // The user name contains "/../", so finding the folder directly under "users" shows that
        // the name did not lead anywhere else.
        QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(dir.path() + "/users").absoluteFilePath());
        QCOMPARE(c->attachmentFolder(), folder + "/attachments");
        c->receiveMessage(
            kit::InProcessChatManager::incoming("bob", "Alice/../Ω", kit::MessageBody::text("hi")));
        settle();
        // The message went to Alice's own store and not to the one used before she logged in.
        QVERIFY(memory->conversations().isEmpty());

        // The next launch has Alice's history before anyone logs in.
        c = start();
        // Empty until registration, which is the step that opens the last user's store. Checking
        // both sides of it pins down when that happens.
        QVERIFY(c->conversations().isEmpty());
        QVERIFY(!lib.registerSDKWithAppKey("org#app", "cert"));
        QCOMPARE(lib.lastUser(), QString("Alice/../Ω"));
        QCOMPARE(c->conversations().size(), 1);
        QCOMPARE(c->conversations()[0]->latestMessage()->firstBody()->text(), QString("hi"));

        // Another user's log-in switches to that user's own store.
        c->asyncLogin("bob", "pw", nullptr);
        settle();
        // Empty although Alice has a message, so one user's history does not show up for another.
        QVERIFY(c->conversations().isEmpty());
        QCOMPARE(lib.lastUser(), QString("bob"));
        lib.reset();
    }

    // The server handed over at registration decides the transport: none keeps the
    // embedded service, a "host:port" puts the XMPP client in its place, and a server
    // that does not read as one fails the registration and changes nothing.
    void registrationChoosesTheTransport()
    {
        QTemporaryDir dir;
        auto& lib = kit::Messaging::sharedInstance();
        lib.reset();
        lib.setDataFolder(dir.path());
        // Leaving out the domain passes an empty string for it, which registration has to accept.
        const auto withServer = [&](const QString& server, const QString& domain = {}) {
            return lib.registerSDKWithAppKey(
                "org#app", "cert", {{"kSDKConfigChatServer", server}, {"kSDKConfigChatDomain", domain}});
        };
        // Kept as a bare pointer to compare identity: the same address afterwards means that the
        // manager was not replaced.
        auto* embedded = lib.chatManager();
        QVERIFY(!withServer(""));
        QCOMPARE(lib.chatManager(), embedded);
        // Ports outside 1 to 65535, a port that is no number, a user part, a path and a missing
        // host. Each has to be refused as an invalid parameter.
        for (const QString bad :
             {"host:0", "host:70000", "host:x", "user@host:5222", "host:5222/path", ":5222"}) {
            // Starts afresh for each value, so that the empty app key below is the result of this
            // attempt and not of the one before.
            lib.reset();
            lib.setDataFolder(dir.path());
            embedded = lib.chatManager();
            const kit::OptionalError failure = withServer(bad);
            QVERIFY2(failure && failure->code == kit::ChatError::InvalidParameter, qPrintable(bad));
            QCOMPARE(lib.chatManager(), embedded);
            QVERIFY(lib.appKey().isEmpty());
        }
        QVERIFY(!withServer("127.0.0.1:5299", "example.org"));
        auto* xmpp = dynamic_cast<kit::XmppChatManager*>(lib.chatManager());
        QVERIFY(xmpp);
        QVERIFY(!xmpp->isLoggedIn());
        // The same server again keeps the client (and whatever listens to it).
        QVERIFY(!withServer("127.0.0.1:5299", "example.org"));
        QCOMPARE(lib.chatManager(), xmpp);
        // A host without a port is accepted as well. Because the server differs from the last one,
        // a new client takes the old one's place.
        QVERIFY(!withServer("chat.example.org"));
        QVERIFY(lib.chatManager() != xmpp);
        lib.reset();
    }

    // The embedded service with open registration: the first log-in of a name registers
    // it, later ones must bring the same password, also after a restart; only salted
    // digests are kept. The automatic log-in flag is kept across restarts too.
    void embeddedServiceRegistersOnFirstLogInAndKeepsItsFlag()
    {
        QTemporaryDir dir;
        // A second launch on the same folder stands for a restart, as the managers share nothing
        // but its files.
        const auto launch = [&](bool open) {
            auto c = std::make_unique<kit::InProcessChatManager>();
            c->setDataFolder(dir.path());
            c->setOpenRegistration(open);
            return c;
        };
        // Hides the member function of the same name, because this case drives managers of its own
        // and needs the error back.
        const auto login = [](kit::InProcessChatManager& c, const QString& user, const QString& pw) {
            // The outer optional tells whether the completion ran, the inner one whether it
            // carried an error. A success is thus a filled outer optional with an empty inner one,
            // and a lost answer turns into code -1 instead of passing as success.
            std::optional<kit::OptionalError> answer;
            c.asyncLogin(user, pw, [&](const QJsonObject&, const kit::OptionalError& e) { answer = e; });
            settle();
            return answer.value_or(kit::ChatError{-1, "no answer"});
        };
        const auto logoff = [](kit::InProcessChatManager& c) {
            c.asyncLogoff(false, nullptr);
            settle();
        };
        // With registration closed, an unknown name is refused and not created.
        auto closed = launch(false);
        QCOMPARE(login(*closed, "kt_1", "secret-1")->code, kit::ChatError::AuthenticationFailure);

        auto c = launch(true);
        QVERIFY(!login(*c, "kt_1", "secret-1"));
        logoff(*c);
        QCOMPARE(login(*c, "kt_1", "wrong")->code, kit::ChatError::AuthenticationFailure);
        QVERIFY(!c->isLoggedIn());
        QVERIFY(!c->isAutoLoginEnabled());
        c->setIsAutoLoginEnabled(true);

        // The new manager is built before the assignment destroys the old one, so accounts and
        // flag cannot depend on being saved at destruction.
        c = launch(true);
        QVERIFY(c->isAutoLoginEnabled());
        // After the restart the password from the first log-in still decides. Open registration
        // does not let a later log-in set a new one.
        QCOMPARE(login(*c, "kt_1", "secret-2")->code, kit::ChatError::AuthenticationFailure);
        QVERIFY(!login(*c, "kt_1", "secret-1"));
        c->setIsAutoLoginEnabled(false);
        // Launched while c is still alive, so turning the flag off must have been saved at once.
        QVERIFY(!launch(true)->isAutoLoginEnabled());
        QVERIFY(!kit::Files::read(dir.path() + "/accounts.json").contains("secret-1"));
    }

    void libraryRegistrationAndAppEvents()
    {
        auto& lib = kit::Messaging::sharedInstance();
        lib.reset();
        // An app key without "#" is refused with an error. The valid registration that follows
        // works without a reset in between.
        QVERIFY(lib.registerSDKWithAppKey("no-hash-key", "apns_olvano_sandbox"));
        QVERIFY(!lib.registerSDKWithAppKey("kaitong#hotspotchatdemo01", "apns_olvano_sandbox",
                                           {{"kSDKConfigEnableConsoleLogger", true}}));
        QCOMPARE(lib.appKey(), QString("kaitong#hotspotchatdemo01"));
        QVERIFY(lib.isConsoleLogEnabled());
        lib.applicationDidEnterBackground();
        lib.applicationDidBecomeActive();
        lib.application_didRegisterForRemoteNotificationsWithDeviceToken(QByteArray::fromHex("abcd"));
        // Events are listed by method name in the order of the calls, which checks that each entry
        // point was reached once.
        QCOMPARE(lib.receivedEvents(),
                 QStringList({"applicationDidEnterBackground", "applicationDidBecomeActive",
                              "application_didRegisterForRemoteNotificationsWithDeviceToken"}));
        // The token given to the library is passed on to its chat manager, where a log-in can use
        // it.
        QCOMPARE(lib.chatManager()->deviceToken(), QByteArray::fromHex("abcd"));
        lib.reset();
    }
};

// The moc include below has to stay: the class uses Q_OBJECT inside a .cpp file, so its generated
// code must be compiled as part of this one.
KT_TEST(TestMessaging)
#include "tst_Messaging.moc"
