#include "ChatCallbacks.h"
#include "ScriptedTransport.h"
#include "kit/core/Clock.h"
#include "kit/core/CredentialStoreMemory.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "kit/messaging/Messaging.h"
#include "kit/messaging/ReceivedWriter.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "kit/messaging/XmppAttachments.h"
#include "kit/messaging/XmppChatManager.h"
#include "kit/net/Reachability.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

using kit::XmppCloseReason;

namespace {

// Records every callback as a line, and whether one came off the GUI thread.
class ClientRecorder : public kit::ChatManagerDelegate {
public:
    QStringList lines;
    bool offGuiThread = false;
    QList<kit::MessagePtr> offline;

    void note(const QString& line)
    {
        offGuiThread = offGuiThread || QThread::currentThread() != qApp->thread();
        lines << line;
    }
    QStringList take() { return std::exchange(lines, {}); }

    void didReceiveMessage(const kit::MessagePtr& m) override { note("message " + m->messageId()); }
    void didReceiveCmdMessage(const kit::MessagePtr& m) override { note("cmd " + m->firstBody()->action()); }
    void willReceiveOfflineMessages() override { note("willOffline"); }
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& list) override
    {
        offline = list;
        QStringList ids;
        for (const auto& m : list)
            ids << m->messageId();
        note("offline " + ids.join(','));
    }
    void didFinishedReceiveOfflineMessages(const QList<kit::MessagePtr>&) override { note("offlineDone"); }
    void didFinishedReceiveOfflineCmdMessages(const QList<kit::MessagePtr>& list) override
    {
        note("offlineCmds " + QString::number(list.size()));
    }
    void didUnreadMessagesCountChanged() override { note("unread"); }
    void didSendMessage(const kit::MessagePtr& m, const kit::OptionalError& e) override
    {
        note("sent " + m->messageId() + " " + code(e));
    }
    void didReceiveMessageRefused(const QString& id, const QString& chatter, const kit::ChatError& e) override
    {
        note("refused " + id + " " + chatter + " " + QString::number(e.code));
    }
    void didReceiveHasReadResponse(const QString& id, const QString& from) override
    {
        note("readAck " + id + " " + from);
    }
    void willAutoLogin(const QJsonObject& info, const kit::OptionalError& e) override
    {
        note("willAutoLogin " + info.value("username").toString() + " " + code(e));
    }
    void didAutoLogin(const QJsonObject& info, const kit::OptionalError& e) override
    {
        note("didAutoLogin " + info.value("username").toString() + " " + code(e));
    }
    void didConnectionStateChanged(kit::ConnectionState s) override
    {
        note(s == kit::ConnectionState::Connected ? "connected" : "disconnected");
    }
    void didLoginFromOtherDevice() override { note("otherDevice"); }
    void didRemovedFromServer() override { note("removed"); }
    void willAutoReconnect() override { note("willReconnect"); }
    void didAutoReconnectFinished(const kit::OptionalError& e) override { note("reconnected " + code(e)); }
};

QString peerMessage(const QString& from, const QString& id, const QString& inner,
                    const QString& type = QStringLiteral("chat"))
{
    return QStringLiteral(
               "<message xmlns=\"jabber:client\" type=\"%1\" from=\"%2\" to=\"alice@localhost/kthotspot\" "
               "id=\"%3\">%4</message>")
        .arg(type, from, id, inner);
}

QString iqAnswer(const QString& type, const QString& id, const QString& from, const QString& inner = {})
{
    const QString sender = from.isNull() ? QString() : " from=\"" + from + "\"";
    return QStringLiteral("<iq xmlns=\"jabber:client\" type=\"%1\" id=\"%2\"%3>%4</iq>")
        .arg(type, id, sender, inner);
}

QString textFromBob(const QString& id, const QString& text = QStringLiteral("hi"))
{
    return peerMessage("bob@localhost/kthotspot", id, "<body>" + text + "</body>");
}

using Received = kit::MessageStore::Received;

// A store that notes in what batches and on which thread received messages are written.
// It can hold its first write until the test lets it go, and find itself locked by
// another process a number of times.
class WatchedStore : public kit::MemoryMessageStore {
public:
    QMutex lock;
    QList<int> batches;
    bool onGuiThread = false;
    bool holdFirst = false;
    int lockedWrites = 0;
    QSemaphore entered;
    QSemaphore release;

    QList<Received> insertReceivedMessages(const QList<kit::MessagePtr>& messages) override
    {
        bool hold = false;
        bool locked = false;
        {
            QMutexLocker guard(&lock);
            batches << int(messages.size());
            onGuiThread = onGuiThread || QThread::currentThread() == qApp->thread();
            hold = std::exchange(holdFirst, false);
            locked = lockedWrites > 0;
            lockedWrites -= locked ? 1 : 0;
        }
        if (hold) {
            entered.release();
            release.acquire();
        }
        if (locked)
            return QList<Received>(messages.size(), Received::Locked);
        return MemoryMessageStore::insertReceivedMessages(messages);
    }
};

}  // namespace

class TestXmppClient : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<kit::CredentialStoreMemory> credentials;
    ScriptedTransport* transport = nullptr;
    std::unique_ptr<kit::XmppChatManager> chat;
    std::unique_ptr<ClientRecorder> rec;

    // Received messages are written off the GUI thread: they are there once settled.
    void settle()
    {
        if (chat)
            chat->waitForReceivedWrites();
        ::settle();
    }
    void makeChat(std::shared_ptr<kit::MessageStore> store = nullptr)
    {
        chat.reset();
        auto t = std::make_unique<ScriptedTransport>();
        transport = t.get();
        chat = std::make_unique<kit::XmppChatManager>(
            kit::XmppSettings{"127.0.0.1", 5222, "localhost", "kthotspot", {}}, std::move(t), dir->path(),
            std::move(store));
        rec = std::make_unique<ClientRecorder>();
        chat->addDelegate(rec.get());
    }
    // Alice logged in, her session begun and its (empty) offline batch over.
    void logInAlice()
    {
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        transport->answerPings();
        settle();
        QVERIFY(chat->isConnected());
        rec->take();
    }
    // Alice logged in for the first time here: the archive's newest message, A0, is where the
    // next catch-up goes on from.
    void logInAliceAtA0()
    {
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        transport->answerArchive(transport->openArchiveQueries().value(0),
                                 {{"A0", "2023-11-14T22:13:18Z", textFromBob("a0")}}, false);
        transport->answerPings();
        settle();
    }
    // Alice logged in, sending a voice message whose file's PUT `files` holds.
    kit::MessagePtr sendVoiceUpHeld(kt::test::StandinServer& files)
    {
        files.on("/put/v.amr", kt::test::Reply::hold(kt::test::Reply::withStatus(201)));
        logInAlice();
        const QString path = dir->path() + "/v.amr";
        kit::Files::writeAtomic(path, QByteArray("#!AMR\n") + QByteArray(64, 'v'));
        return chat->asyncSendMessage(
            kit::Message::create("bob", {kit::MessageBody::voice({path, "audio", 1})}), nullptr);
    }
    // Answers the latest upload slot request with a slot on `files`; false when none was sent.
    bool answerSlot(const kt::test::StandinServer& files)
    {
        static const QRegularExpression slotId("<iq [^>]*id=\"([^\"]+)\"[^>]*><request ");
        QString requestId;
        for (const QString& s : transport->sent)
            if (const auto m = slotId.match(s); m.hasMatch())
                requestId = m.captured(1);
        transport->deliver(
            iqAnswer("result", requestId, "upload.localhost",
                     QString("<slot xmlns=\"urn:xmpp:http:upload:0\"><put url=\"%1\"/>"
                             "<get url=\"%2\"/></slot>")
                         .arg(files.url("/put/v.amr").toString(), files.url("/get/v.amr").toString())));
        return !requestId.isEmpty();
    }
    // Alice logged in, a received message "m0" on its way into a store that holds the write
    // until the test releases it; null when the write never began.
    std::shared_ptr<WatchedStore> aliceWithFirstWriteHeld()
    {
        const auto store = std::make_shared<WatchedStore>();
        makeChat(store);
        logInAlice();
        store->holdFirst = true;
        transport->deliver(textFromBob("m0"));
        return store->entered.tryAcquire(1, kt::test::kWaitMs) ? store : nullptr;
    }
    // A reconnection's wait, drawn from the upper half of its back-off step.
    static bool withinStep(double wait, double step)
    {
        return wait >= step / 2 - 1e-6 && wait <= step + 1e-6;
    }
    kit::MessagePtr sendText(const QString& text)
    {
        auto m = chat->asyncSendMessage(kit::Message::text("bob", text), nullptr);
        return m;
    }

private slots:
    void init()
    {
        clock = std::make_unique<kit::VirtualClock>();
        dir = std::make_unique<QTemporaryDir>();
        credentials = std::make_unique<kit::CredentialStoreMemory>();
        kit::CredentialStore::setCurrent(credentials.get());
        makeChat();
    }
    void cleanup()
    {
        QVERIFY(!rec->offGuiThread);
        chat.reset();
        clock.reset();
        kit::CredentialStore::setCurrent(nullptr);
    }

    void logInAnswersInCallOrder()
    {
        QStringList answers;
        auto answer = [&](const QJsonObject& info, const kit::OptionalError& e) {
            answers << (e ? QString::number(e->code) : info.value("username").toString());
        };
        // A refused password and an unreachable server, each told apart.
        chat->asyncLogin("alice", "wrong", answer);
        chat->asyncLogin("alice", "wrong", answer);  // shares the attempt
        chat->asyncLogin("alice", "pw-a", answer);
        QCOMPARE(transport->opened.size(), 1);
        transport->end(XmppCloseReason::AuthenticationFailed);
        QCOMPARE(transport->opened.size(), 2);
        transport->end(XmppCloseReason::Unreachable);
        settle();
        QCOMPARE(answers, QStringList({"1003", "1003", "1005"}));
        QVERIFY(!chat->loginInfo());

        // Overlapping calls of one user share one connection; another user gets 1004.
        answers.clear();
        chat->asyncLogin("alice", "pw-a", answer);
        chat->asyncLogin("alice", "pw-a", answer);
        chat->asyncLogin("carol", "pw-c", answer);
        chat->asyncLogin("", "x", answer);
        QVERIFY(answers.isEmpty());
        transport->accept();
        transport->answerPings();
        QVERIFY(answers.isEmpty());  // never inside the call that brought it
        settle();
        QCOMPARE(transport->opened.size(), 3);
        QCOMPARE(transport->opened.last().jid, QString("alice@localhost/kthotspot"));
        QCOMPARE(answers, QStringList({"alice", "alice", "1004", "1001"}));
        QCOMPARE(chat->loginInfo()->value("username").toString(), QString("alice"));

        // Log-off closes the stream; a second one answers 1002.
        answers.clear();
        chat->bindDeviceToken("token");
        chat->asyncLogoff(true, answer);
        chat->asyncLogoff(true, answer);
        settle();
        QCOMPARE(answers, QStringList({"", "1002"}));
        QCOMPARE(transport->closes, 1);
        QVERIFY(!chat->loginInfo());
        QVERIFY(!chat->isDeviceTokenBound());
    }

    void deliveryStates()
    {
        logInAlice();
        // Taken: the answer to the ping that followed it.
        int progressCalls = 0;
        auto taken = chat->asyncSendMessage(kit::Message::text("bob", "one"), [&](double p) {
            QCOMPARE(p, 1.0);
            ++progressCalls;
        });
        QCOMPARE(taken->deliveryState(), kit::MessageDeliveryState::Delivering);
        QCOMPARE(chat->store()->message(taken->messageId())->deliveryState(),
                 kit::MessageDeliveryState::Delivering);
        // An error answer comes before the ping's answer.
        auto refused = sendText("two");
        transport->deliver(
            QStringLiteral("<message xmlns=\"jabber:client\" type=\"error\" id=\"%1\" "
                           "from=\"bob@localhost\"><error type=\"cancel\"><service-unavailable "
                           "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></message>")
                .arg(refused->messageId()));
        transport->answerPings();
        settle();
        QCOMPARE(rec->take(), QStringList({"sent " + refused->messageId() + " 1008",
                                           "sent " + taken->messageId() + " ok"}));
        QCOMPARE(progressCalls, 1);
        QCOMPARE(chat->store()->message(taken->messageId())->deliveryState(),
                 kit::MessageDeliveryState::Delivered);
        QCOMPARE(chat->store()->message(refused->messageId())->deliveryState(),
                 kit::MessageDeliveryState::Failed);
        QCOMPARE(chat->store()->message(taken->messageId())->from(), QString("alice"));

        // An error for a message already delivered is a refusal (1014 for its content).
        transport->deliver(QStringLiteral("<message xmlns=\"jabber:client\" type=\"error\" id=\"%1\"><error "
                                          "type=\"modify\"><policy-violation "
                                          "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></message>")
                               .arg(taken->messageId()));
        settle();
        QCOMPARE(rec->take(), QStringList({"refused " + taken->messageId() + " bob 1014"}));

        // The link drops before the server confirmed, and a text is sent while it is down:
        // both stay "sending", and go out once a new session is ready, in order, with their
        // ids, once.
        auto unconfirmed = sendText("three");
        transport->end(XmppCloseReason::Lost);
        auto offlineSend = sendText("four");
        settle();
        QCOMPARE(rec->take(), QStringList({"disconnected"}));
        QCOMPARE(chat->store()->message(unconfirmed->messageId())->deliveryState(),
                 kit::MessageDeliveryState::Delivering);
        QCOMPARE(chat->store()->message(offlineSend->messageId())->deliveryState(),
                 kit::MessageDeliveryState::Delivering);
        transport->sent.clear();
        clock->advance(1);
        transport->accept();
        QCOMPARE(transport->sentMessages().size(), 0);
        transport->answerPings();
        settle();
        QCOMPARE(rec->take(), QStringList({"willReconnect", "reconnected ok", "connected"}));
        QCOMPARE(transport->sentMessages().size(), 2);
        QVERIFY(transport->sentMessages()[0].contains("id=\"" + unconfirmed->messageId() + "\""));
        QVERIFY(transport->sentMessages()[1].contains("id=\"" + offlineSend->messageId() + "\""));
        transport->answerPings();
        settle();
        QCOMPARE(rec->take(), QStringList({"sent " + unconfirmed->messageId() + " ok",
                                           "sent " + offlineSend->messageId() + " ok"}));
        QCOMPARE(transport->sentMessages().size(), 2);
    }

    // The server takes up the lost session: what it handled of the lost link is confirmed
    // by the answers it kept for us, and only what it never had goes out again, before what
    // was sent while the link was down.
    void aSessionTakenUpSendsOnlyWhatTheServerLacks_data()
    {
        QTest::addColumn<bool>("handled");
        QTest::newRow("the server handled it") << true;
        QTest::newRow("it never reached the server") << false;
    }
    void aSessionTakenUpSendsOnlyWhatTheServerLacks()
    {
        QFETCH(bool, handled);
        logInAlice();
        auto inFlight = sendText("in flight");
        const QString itsPing = transport->openPings().last();
        transport->end(XmppCloseReason::Lost);
        auto whileDown = sendText("while down");
        settle();
        QCOMPARE(rec->take(), QStringList({"disconnected"}));
        clock->advance(1);
        QCOMPARE(transport->reopens, 1);
        const int sentBefore = transport->sent.size();
        transport->takeUp();
        const QString resumePing = transport->openPings().last();
        QVERIFY(resumePing != itsPing);
        // The answer to the ping that followed the message, when the server had it, comes
        // first; then the one to the ping sent on taking up.
        if (handled)
            transport->answerPing(itsPing);
        QCOMPARE(transport->sentMessages().size(), 1);
        transport->answerPing(resumePing);
        settle();
        QStringList expected{"willReconnect", "reconnected ok", "connected"};
        if (handled)
            expected.insert(1, "sent " + inFlight->messageId() + " ok");
        QCOMPARE(rec->take(), expected);
        QStringList resent;
        for (const QString& m : transport->sent.mid(sentBefore))
            if (m.startsWith("<message"))
                resent << (m.contains(inFlight->messageId()) ? "in flight" : "while down");
        QCOMPARE(resent, handled ? QStringList({"while down"}) : QStringList({"in flight", "while down"}));
        transport->answerPings();
        settle();
        QCOMPARE(inFlight->deliveryState(), kit::MessageDeliveryState::Delivered);
        QCOMPARE(whileDown->deliveryState(), kit::MessageDeliveryState::Delivered);
    }

    // A text that never went out fails once the link has been down ten minutes since it
    // was sent; one that went out before the link broke waits for a session to tell.
    void aTextWaitsForTheLinkTenMinutes()
    {
        logInAlice();
        auto inFlight = sendText("in flight");
        transport->end(XmppCloseReason::Lost);
        settle();
        rec->take();
        auto waiting = sendText("waiting");
        clock->advance(kit::XmppChatManager::maxWaitForLink - 1);
        settle();
        QCOMPARE(waiting->deliveryState(), kit::MessageDeliveryState::Delivering);
        QVERIFY(!rec->take().contains("sent " + waiting->messageId() + " 1005"));
        clock->advance(1);
        settle();
        QCOMPARE(rec->take(), QStringList({"sent " + waiting->messageId() + " 1005"}));
        QCOMPARE(chat->store()->message(waiting->messageId())->deliveryState(),
                 kit::MessageDeliveryState::Failed);
        clock->advance(kit::XmppChatManager::maxWaitForLink);
        QCOMPARE(inFlight->deliveryState(), kit::MessageDeliveryState::Delivering);

        // Logged off meanwhile: it fails, the server never having confirmed it.
        chat->asyncLogoff(false, nullptr);
        settle();
        QCOMPARE(rec->take(), QStringList({"sent " + inFlight->messageId() + " 1002"}));
    }

    // A file whose upload is under way when the link drops: the message waits for the
    // session with the rest, even though the upload may never end; what went up is not
    // sent again.
    void uploadUnderWayWaitsForTheLink()
    {
        kt::test::StandinServer files;
        QVERIFY(files.listen());
        const kit::MessagePtr voice = sendVoiceUpHeld(files);
        QVERIFY(answerSlot(files));
        QVERIFY(!files.waitForRequest("/put/v.amr").path.isEmpty());
        transport->end(XmppCloseReason::Lost);
        settle();
        QCOMPARE(rec->take(), QStringList({"disconnected"}));
        QCOMPARE(voice->deliveryState(), kit::MessageDeliveryState::Delivering);
        // The upload ending meanwhile keeps the file's address.
        files.release();
        QTRY_COMPARE(voice->firstBody()->remotePath(), files.url("/get/v.amr").toString());
        settle();
        QCOMPARE(rec->take(), QStringList());
        QCOMPARE(voice->deliveryState(), kit::MessageDeliveryState::Delivering);

        transport->sent.clear();
        clock->advance(1);
        transport->accept();
        transport->answerPings();
        settle();
        rec->take();
        transport->answerPings();
        settle();
        QCOMPARE(rec->take(), QStringList({"sent " + voice->messageId() + " ok"}));
        QCOMPARE(files.requests("/put/v.amr").size(), 1);
        QCOMPARE(transport->sentMessages().size(), 1);
        QVERIFY(transport->sentMessages()[0].contains("id=\"" + voice->messageId() + "\""));
    }

    // An upload that never ends (the upload service gives no slot, or the file's server
    // takes the PUT and never answers) fails once it has not moved for a while, the link
    // still up, and the message is sent again like any failed one.
    void stalledUploadFailsAndCanBeSentAgain_data()
    {
        QTest::addColumn<bool>("slotAnswered");
        QTest::newRow("no slot comes") << false;
        QTest::newRow("the PUT is never answered") << true;
    }
    void stalledUploadFailsAndCanBeSentAgain()
    {
        QFETCH(bool, slotAnswered);
        kt::test::StandinServer files;
        QVERIFY(files.listen());
        const kit::MessagePtr voice = sendVoiceUpHeld(files);
        if (slotAnswered) {
            QVERIFY(answerSlot(files));
            QVERIFY(!files.waitForRequest("/put/v.amr").path.isEmpty());
        }
        settle();
        clock->advance(kit::XmppAttachments::stallTimeout - 1);
        settle();
        QCOMPARE(rec->take(), QStringList());
        QCOMPARE(voice->deliveryState(), kit::MessageDeliveryState::Delivering);

        clock->advance(1);
        QTRY_COMPARE(voice->deliveryState(), kit::MessageDeliveryState::Failed);
        settle();
        QCOMPARE(rec->take(), QStringList({"sent " + voice->messageId() + " " +
                                           QString::number(kit::ChatError::AttachmentNotFound)}));
        QCOMPARE(chat->store()->message(voice->messageId())->deliveryState(),
                 kit::MessageDeliveryState::Failed);
        QVERIFY(chat->isConnected());

        files.on("/put/v.amr", kt::test::Reply::withStatus(201));
        transport->sent.clear();
        chat->asyncResendMessage(voice, nullptr);
        QVERIFY(answerSlot(files));
        QTRY_COMPARE(transport->sentMessages().size(), 1);
        transport->answerPings();
        settle();
        QCOMPARE(rec->take(), QStringList({"sent " + voice->messageId() + " ok"}));
        QCOMPARE(voice->firstBody()->remotePath(), files.url("/get/v.amr").toString());
    }

    // A download whose server takes the request and never answers ends the same way: the
    // attachment fails once nothing has moved for the stall time, and can be fetched again.
    void stalledDownloadFails()
    {
        kt::test::StandinServer files;
        QVERIFY(files.listen());
        files.on("/get/v.amr", kt::test::Reply::hold(kt::test::Reply::withStatus(200)));
        logInAlice();
        auto body = kit::MessageBody::voice({"", "audio", 1});
        body->setRemotePath(files.url("/get/v.amr").toString());
        QStringList results;
        chat->asyncFetchMessage(
            kit::Message::create("bob", {body}),
            [&](const kit::MessagePtr&, const kit::OptionalError& e) { results << code(e); });
        QVERIFY(!files.waitForRequest("/get/v.amr").path.isEmpty());
        settle();
        clock->advance(kit::XmppAttachments::stallTimeout - 1);
        settle();
        QCOMPARE(body->attachmentDownloadStatus(), kit::DownloadStatus::Downloading);
        clock->advance(1);
        QTRY_COMPARE(results, QStringList({QString::number(kit::ChatError::AttachmentNotFound)}));
        QCOMPARE(body->attachmentDownloadStatus(), kit::DownloadStatus::Failed);
    }

    void receivingAndReadAcks()
    {
        logInAlice();
        transport->deliver(textFromBob("m1", "hello"));
        settle();
        QCOMPARE(rec->take(), QStringList({"message m1", "unread"}));
        const auto stored = chat->store()->message("m1");
        QVERIFY(stored);
        QCOMPARE(stored->from(), QString("bob"));
        QCOMPARE(stored->conversationChatter(), QString("bob"));
        QCOMPARE(stored->timestamp(), qint64(clock->now() * 1000));
        QVERIFY(!stored->hasExt());

        // The read acknowledgement goes to the sender, also when asked from another thread.
        transport->sent.clear();
        QtConcurrent::run([&] { chat->sendReadAckForMessage(stored); }).waitForFinished();
        settle();
        QCOMPARE(transport->sentMessages().size(), 1);
        QVERIFY(transport->sentMessages().first().contains("to=\"bob@localhost\""));
        QVERIFY(transport->sentMessages().first().contains(
            "<displayed xmlns=\"urn:xmpp:chat-markers:0\" id=\"m1\""));
        QVERIFY(chat->store()->message("m1")->isReadAcked());

        // Bob's acknowledgement of Alice's own message.
        auto mine = sendText("to bob");
        transport->answerPings();
        transport->deliver(
            peerMessage("bob@localhost/kthotspot", "x1",
                        "<displayed xmlns=\"urn:xmpp:chat-markers:0\" id=\"" + mine->messageId() + "\"/>"));
        settle();
        QCOMPARE(rec->take(),
                 QStringList({"sent " + mine->messageId() + " ok", "readAck " + mine->messageId() + " bob"}));
        QVERIFY(chat->store()->message(mine->messageId())->isReadAcked());

        // A server's ping is answered.
        transport->sent.clear();
        transport->deliver(
            "<iq xmlns=\"jabber:client\" type=\"get\" id=\"s1\" from=\"localhost\"><ping "
            "xmlns=\"urn:xmpp:ping\"/></iq>");
        QCOMPARE(transport->sent.size(), 1);
        QVERIFY(transport->sent.first().contains("type=\"result\""));
    }

    // Messages shown together are acknowledged in one write, with one marker to each
    // sender, for the newest of theirs; a marker that comes covers the user's messages
    // before it (of the same millisecond too), and none after it.
    void readAcksOfMessagesShownTogether()
    {
        logInAlice();
        transport->deliver(textFromBob("m1", "一"));
        transport->deliver(peerMessage("carol@localhost/kthotspot", "c1", "<body>二</body>"));
        transport->deliver(textFromBob("m2", "三"));
        settle();
        QList<kit::MessagePtr> shown;
        for (const char* id : {"m1", "c1", "m2"})
            shown << chat->store()->message(id);
        transport->sent.clear();
        const quint64 writes = chat->store()->generation();
        chat->sendReadAckForMessages(shown);
        settle();
        QCOMPARE(chat->store()->generation() - writes, quint64(1));
        const QStringList markers = transport->sentMessages();
        QCOMPARE(markers.size(), 2);
        QVERIFY(markers.filter("to=\"bob@localhost\"").value(0).contains("id=\"m2\""));
        QVERIFY(markers.filter("to=\"carol@localhost\"").value(0).contains("id=\"c1\""));
        for (const char* id : {"m1", "c1", "m2"})
            QVERIFY(chat->store()->message(id)->isReadAcked());

        const auto first = sendText("一");
        const auto second = sendText("二");
        const auto third = sendText("三");
        transport->answerPings();
        settle();
        rec->take();
        transport->deliver(
            peerMessage("bob@localhost/kthotspot", "x1",
                        "<displayed xmlns=\"urn:xmpp:chat-markers:0\" id=\"" + second->messageId() + "\"/>"));
        settle();
        QCOMPARE(rec->take(), QStringList({"readAck " + first->messageId() + " bob",
                                           "readAck " + second->messageId() + " bob"}));
        QVERIFY(chat->store()->message(first->messageId())->isReadAcked());
        QVERIFY(!chat->store()->message(third->messageId())->isReadAcked());
    }

    // Only the server answers a ping, and with it confirms the messages sent before it;
    // the ids of requests cannot be guessed.
    void pingAnswersOnlyFromTheServer_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the domain") << "localhost" << true;
        QTest::newRow("the domain, other case") << "LocalHost" << true;
        QTest::newRow("no sender: the server") << QString() << true;
        QTest::newRow("the user's own account") << "alice@localhost" << true;
        QTest::newRow("another user") << "mallory@localhost/raw" << false;
        QTest::newRow("another user, bare") << "mallory@localhost" << false;
        QTest::newRow("the user's own resource") << "alice@localhost/kthotspot" << false;
        QTest::newRow("the domain with a resource") << "localhost/x" << false;
        QTest::newRow("the upload service") << "upload.localhost" << false;
        QTest::newRow("another server") << "evil.example" << false;
    }
    void pingAnswersOnlyFromTheServer()
    {
        QFETCH(QString, from);
        QFETCH(bool, accepted);
        logInAlice();
        auto m = sendText("one");
        const QStringList pings = transport->openPings();
        QCOMPARE(pings.size(), 1);
        transport->deliver(iqAnswer("error", pings.first(), from));
        transport->deliver(iqAnswer("result", pings.first(), from));
        settle();
        QCOMPARE(rec->take(), accepted ? QStringList({"sent " + m->messageId() + " ok"}) : QStringList());
        QCOMPARE(m->deliveryState(),
                 accepted ? kit::MessageDeliveryState::Delivered : kit::MessageDeliveryState::Delivering);
        // The server's own answer still counts.
        transport->answerPings();
        settle();
        QCOMPARE(m->deliveryState(), kit::MessageDeliveryState::Delivered);

        // Request ids are random: no two alike, none a counter's.
        auto next = sendText("two");
        const QString nextPing = transport->openPings().last();
        QVERIFY(nextPing != pings.first());
        QVERIFY(nextPing.size() >= 32);
        QVERIFY(next);
    }

    // An upload slot comes from the upload service alone: a slot from anyone else never
    // gets the file's bytes.
    void uploadSlotOnlyFromTheUploadService()
    {
        kt::test::StandinServer files;
        QVERIFY(files.listen());
        files.setFallback([](const kt::test::RecordedRequest&) { return kt::test::Reply::withStatus(201); });
        logInAlice();
        const QString path = dir->path() + "/v.amr";
        QVERIFY(kit::Files::writeAtomic(path, QByteArray("#!AMR\n") + QByteArray(100, 'v')));
        transport->sent.clear();
        auto voice = chat->asyncSendMessage(
            kit::Message::create("bob", {kit::MessageBody::voice({path, "audio", 1})}), nullptr);
        static const QRegularExpression request("<iq [^>]*id=\"([^\"]+)\"[^>]*to=\"upload.localhost\"");
        QCOMPARE(transport->sent.size(), 1);
        const QString id = request.match(transport->sent.first()).captured(1);
        QVERIFY(!id.isEmpty());
        auto slot = [&](const QString& name) {
            return QString("<slot xmlns=\"urn:xmpp:http:upload:0\"><put url=\"%1\"/><get url=\"%2\"/></slot>")
                .arg(files.url("/put/" + name).toString(), files.url("/get/" + name).toString());
        };
        for (const char* from : {"mallory@localhost/raw", "localhost", "", "upload.localhost/x"})
            transport->deliver(iqAnswer("result", id, from, slot("stolen")));
        transport->deliver(iqAnswer("result", id, "upload.localhost", slot("ours")));
        QCOMPARE(files.waitForRequest().path, QString("/put/ours"));
        QTRY_COMPARE(transport->sentMessages().size(), 1);
        transport->answerPings();
        settle();
        QCOMPARE(voice->deliveryState(), kit::MessageDeliveryState::Delivered);
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(voice->firstBody()->remotePath(), files.url("/get/ours").toString());
    }

    // A refusal of a sent message counts from the peer it went to (any resource) or from
    // the server; anyone else's error with its id changes nothing.
    void messageErrorsOnlyFromThePeerOrTheServer_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the peer") << "bob@localhost" << true;
        QTest::newRow("the peer's resource") << "bob@localhost/kthotspot" << true;
        QTest::newRow("the server") << "localhost" << true;
        QTest::newRow("no sender: the server") << QString() << true;
        QTest::newRow("a third user") << "carol@localhost/kthotspot" << false;
        QTest::newRow("a third user, bare") << "carol@localhost" << false;
        QTest::newRow("the peer's name elsewhere") << "bob@elsewhere.example" << false;
        QTest::newRow("the upload service") << "upload.localhost" << false;
    }
    void messageErrorsOnlyFromThePeerOrTheServer()
    {
        QFETCH(QString, from);
        QFETCH(bool, accepted);
        logInAlice();
        auto delivered = sendText("one");
        transport->answerPings();
        settle();
        rec->take();
        auto awaiting = sendText("two");
        for (const auto& m : {delivered, awaiting}) {
            const QString sender = from.isNull() ? QString() : " from=\"" + from + "\"";
            transport->deliver(QString("<message xmlns=\"jabber:client\" type=\"error\" id=\"%1\"%2><error "
                                       "type=\"cancel\"><service-unavailable "
                                       "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></message>")
                                   .arg(m->messageId(), sender));
        }
        transport->answerPings();
        settle();
        if (accepted) {
            QCOMPARE(rec->take(), QStringList({"refused " + delivered->messageId() + " bob 1008",
                                               "sent " + awaiting->messageId() + " 1008"}));
        } else {
            QCOMPARE(rec->take(), QStringList({"sent " + awaiting->messageId() + " ok"}));
        }
        const auto state =
            accepted ? kit::MessageDeliveryState::Failed : kit::MessageDeliveryState::Delivered;
        QCOMPARE(chat->store()->message(delivered->messageId())->deliveryState(), state);
        QCOMPARE(chat->store()->message(awaiting->messageId())->deliveryState(), state);
    }

    // A message's time is the server's delay stamp only in the offline batch (the server
    // adds its stamp after anything the peer wrote), and never later than now; elsewhere
    // it is the time it came.
    void delayStampsOnlyFromTheServerOffline_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QStringList>("stamps");  // "from stamp" of each delay, in order
        QTest::addColumn<qint64>("expected");     // 0: the time it came
        const QString past = "localhost 2023-11-14T22:13:20.250Z";
        QTest::newRow("offline, the server's") << true << QStringList{past} << qint64(1'700'000'000'250);
        QTest::newRow("offline, the peer's, then the server's")
            << true << QStringList{"localhost 2099-01-01T00:00:00Z", past} << qint64(1'700'000'000'250);
        QTest::newRow("offline, the peer's own address")
            << true << QStringList{"bob@localhost 2001-01-01T00:00:00Z"} << qint64(0);
        QTest::newRow("offline, later than now")
            << true << QStringList{"localhost 2099-01-01T00:00:00Z"} << qint64(0);
        QTest::newRow("offline, not a time") << true << QStringList{"localhost tomorrow"} << qint64(0);
        QTest::newRow("live, the server's name")
            << false << QStringList{"localhost 2099-01-01T00:00:00Z"} << qint64(0);
        QTest::newRow("live, in the past") << false << QStringList{past} << qint64(0);
    }
    void delayStampsOnlyFromTheServerOffline()
    {
        QFETCH(bool, offline);
        QFETCH(QStringList, stamps);
        QFETCH(qint64, expected);
        clock->setNow(1'700'000'100);
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        if (!offline)
            transport->answerPings();
        QString delays;
        for (const QString& s : stamps)
            delays += QString("<delay xmlns=\"urn:xmpp:delay\" from=\"%1\" stamp=\"%2\"/>")
                          .arg(s.section(' ', 0, 0), s.section(' ', 1));
        transport->deliver(peerMessage("bob@localhost/kthotspot", "d1", "<body>x</body>" + delays));
        transport->answerPings();
        settle();
        QCOMPARE(chat->store()->message("d1")->timestamp(),
                 expected ? expected : qint64(clock->now() * 1000));
    }

    // What comes while a batch is written goes into the next, never more than a batch's
    // worth at a time, and the GUI thread writes none of it; each is told once stored.
    // What was written while the GUI thread was busy reaches it in one go: every message
    // told in order, and the unread count changed once for them all.
    void aFloodIsWrittenInBatchesOffTheGuiThread()
    {
        const auto store = aliceWithFirstWriteHeld();
        QVERIFY(store);
        const int more = 2 * kit::ReceivedWriter::maxBatch + 50;
        for (int i = 1; i <= more; ++i)
            transport->deliver(textFromBob(QString("m%1").arg(i)));
        ::settle();
        QCOMPARE(rec->take(), QStringList());  // nothing is told before it is stored
        store->release.release();
        settle();

        QVERIFY(!store->onGuiThread);
        QCOMPARE(store->batches,
                 QList<int>({1, kit::ReceivedWriter::maxBatch, kit::ReceivedWriter::maxBatch, 50}));
        QStringList expected;
        for (int i = 0; i <= more; ++i)
            expected << QString("message m%1").arg(i);
        QCOMPARE(rec->take(), expected << "unread");
        QCOMPARE(store->unreadCount("bob"), more + 1);
    }

    // Received messages the store has not taken yet are bounded: past the bound the link
    // is read no more (the keepalive does not count it lost meanwhile), and once the store
    // has caught up with half of them it is read again; every message comes, in order.
    void aStoreThatFallsBehindHoldsTheLink()
    {
        const auto store = aliceWithFirstWriteHeld();
        QVERIFY(store);
        const int bound = kit::XmppChatManager::maxReceivedUnstored;
        for (int i = 1; i < bound - 1; ++i)
            transport->deliver(textFromBob(QString("m%1").arg(i)));
        QCOMPARE(transport->holds, QList<bool>());
        transport->deliver(textFromBob(QString("m%1").arg(bound - 1)));
        QCOMPARE(transport->holds, QList<bool>({true}));
        // What was read before the hold took still comes.
        transport->deliver(textFromBob(QString("m%1").arg(bound)));
        clock->advance(kit::XmppChatManager::keepaliveInterval);
        clock->advance(kit::XmppChatManager::keepaliveTimeout);
        QVERIFY(chat->isConnected());
        QCOMPARE(transport->closes, 0);

        store->release.release();
        settle();
        QCOMPARE(transport->holds, QList<bool>({true, false}));
        QStringList expected;
        for (int i = 0; i <= bound; ++i)
            expected << QString("message m%1").arg(i);
        QCOMPARE(rec->take().filter("message "), expected);
    }

    // A store another process holds keeps the messages waiting and is tried again on the
    // clock; the log-in does not wait for it.
    void aLockedStoreIsTriedAgainLater()
    {
        const auto store = std::make_shared<WatchedStore>();
        store->lockedWrites = 2;
        makeChat(store);
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        transport->deliver(textFromBob("o1"));
        settle();
        transport->answerPings();
        settle();
        QVERIFY(chat->isConnected());
        QVERIFY(!store->message("o1"));
        QCOMPARE(rec->take(), QStringList());

        transport->deliver(textFromBob("m1"));  // waits behind it
        settle();
        clock->advance(1);
        settle();
        QCOMPARE(store->batches, QList<int>({1, 2}));  // locked again
        QVERIFY(!store->message("o1"));
        clock->advance(2);
        settle();
        QCOMPARE(store->batches, QList<int>({1, 2, 2}));
        QCOMPARE(rec->take(), QStringList({"message o1", "message m1", "unread"}));
        QVERIFY(store->message("o1") && store->message("m1"));
    }

    // A write the store fails is an error the log names, never a message "already stored".
    void aFailedWriteIsLoggedAsAnError_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("logged");
        QTest::newRow("table gone") << true << "error: a received message was lost";
        QTest::newRow("id taken") << false << "whose id is already stored";
    }
    void aFailedWriteIsLoggedAsAnError()
    {
        QFETCH(bool, broken);
        QFETCH(QString, logged);
        const QString path = dir->filePath("messages.sqlite");
        makeChat(kit::SqliteMessageStore::open(path));
        logInAlice();
        transport->deliver(textFromBob("m1"));
        settle();
        QCOMPARE(rec->take(), QStringList({"message m1", "unread"}));
        if (broken) {
            // Someone takes the table away under the open store.
            auto db = QSqlDatabase::addDatabase("QSQLITE", "breaker");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("DROP TABLE messages"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("breaker");
        }
        QStringList lines;
        QMutex linesLock;  // the store logs from the writer's thread
        kit::Log::setSink([&](const QString& line) {
            QMutexLocker guard(&linesLock);
            lines << line;
        });
        transport->deliver(textFromBob(broken ? "m2" : "m1"));
        settle();
        kit::Log::setSink(nullptr);
        QCOMPARE(rec->take(), QStringList());
        const QString all = lines.join('\n');
        QVERIFY2(all.contains(logged), qPrintable(all));
        QCOMPARE(all.contains("already stored"), !broken);
    }

    void badStanzasAreDropped_data()
    {
        QTest::addColumn<QString>("stanza");
        const QString bob = "bob@localhost/kthotspot";
        auto payload = [](const QString& attrs, const QString& inner = QString()) {
            return "<body>x</body><payload xmlns=\"urn:kthotspot:chat:1\" " + attrs + ">" + inner +
                   "</payload>";
        };
        QTest::newRow("unknown kind") << peerMessage(bob, "b1", payload("kind=\"sticker\""));
        QTest::newRow("missing field")
            << peerMessage(bob, "b1", payload("kind=\"voice\" url=\"http://127.0.0.1/v.amr\" bytes=\"10\""));
        QTest::newRow("non-numeric field") << peerMessage(
            bob, "b1", payload("kind=\"voice\" url=\"http://127.0.0.1/v.amr\" bytes=\"ten\" seconds=\"2\""));
        QTest::newRow("non-finite coordinate")
            << peerMessage(bob, "b1", payload("kind=\"location\" latitude=\"nan\" longitude=\"1\""));
        QTest::newRow("negative duration") << peerMessage(
            bob, "b1", payload("kind=\"voice\" url=\"http://127.0.0.1/v.amr\" bytes=\"1\" seconds=\"-3\""));
        QTest::newRow("ext not an object")
            << peerMessage(bob, "b1", payload("kind=\"text\"", "<ext>[1,2]</ext>"));
        QTest::newRow("ext nested past 64 levels") << peerMessage(
            bob, "b1",
            payload("kind=\"text\"", "<ext>{\"a\":" + QString(64, '[') + QString(64, ']') + "}</ext>"));
        QTest::newRow("empty body") << textFromBob("b1", QString());
        QTest::newRow("attachment too large")
            << peerMessage(bob, "b1", payload("kind=\"file\" url=\"http://127.0.0.1/f\" bytes=\"10485761\""));
        QTest::newRow("attachment on another host")
            << peerMessage(bob, "b1", payload("kind=\"image\" url=\"http://192.0.2.1/i.jpg\" bytes=\"1\""));
        QTest::newRow("attachment not http")
            << peerMessage(bob, "b1", payload("kind=\"image\" url=\"file:///etc/passwd\" bytes=\"1\""));
        QTest::newRow("outside the domain") << peerMessage("bob@elsewhere.example/r", "b1", "<body>x</body>");
        QTest::newRow("from the server") << peerMessage("localhost", "b1", "<body>x</body>");
        QTest::newRow("headline") << peerMessage(bob, "b1", "<body>x</body>", "headline");
        QTest::newRow("group chat") << peerMessage(bob, "b1", "<body>x</body>", "groupchat");
        QTest::newRow("payload names another sender")
            << peerMessage(bob, "b1", payload("kind=\"text\" from=\"carol\""));
        QTest::newRow("forwarded copy") << peerMessage(
            bob, "b1",
            "<received xmlns=\"urn:xmpp:carbons:2\"><forwarded xmlns=\"urn:xmpp:forward:0\"><message "
            "xmlns=\"jabber:client\" from=\"carol@localhost\" type=\"chat\" "
            "id=\"b1\"><body>x</body></message></forwarded></received>");
        QTest::newRow("id of the user's own message") << textFromBob("own");
        QTest::newRow("acknowledgement from a third user") << peerMessage(
            "carol@localhost/kthotspot", "a1", "<displayed xmlns=\"urn:xmpp:chat-markers:0\" id=\"own\"/>");
        QTest::newRow("acknowledgement of a received message")
            << peerMessage(bob, "a1", "<displayed xmlns=\"urn:xmpp:chat-markers:0\" id=\"fromBob\"/>");
        QTest::newRow("not well formed")
            << QString("<message type=\"chat\" from=\"bob@localhost\"><body>x</message>");
    }
    void badStanzasAreDropped()
    {
        QFETCH(QString, stanza);
        logInAlice();
        auto own = kit::Message::withId("own", "bob", {kit::MessageBody::text("mine")});
        own->setFrom("alice");
        own->setIsRead(true);
        own->setDeliveryState(kit::MessageDeliveryState::Delivered);
        chat->store()->insertMessage(own);
        transport->deliver(textFromBob("fromBob"));
        settle();
        rec->take();
        const auto before = chat->store()->conversationSummaries();

        transport->deliver(stanza);
        settle();
        QCOMPARE(rec->take(), QStringList());
        QVERIFY(!chat->store()->message("b1"));
        QCOMPARE(chat->store()->message("own")->firstBody()->text(), QString("mine"));
        QVERIFY(!chat->store()->message("own")->isReadAcked());
        QVERIFY(!chat->store()->message("fromBob")->isReadAcked());
        QCOMPARE(chat->store()->conversationSummaries().size(), before.size());
        QCOMPARE(chat->store()->unreadCount("bob"), 1);
        QVERIFY(chat->isConnected());

        // A good message still arrives.
        transport->deliver(textFromBob("good"));
        settle();
        QCOMPARE(rec->take(), QStringList({"message good", "unread"}));
    }

    // Another client's message without a type, and one past the text limit: both reach the
    // store and the delegates from their sender, the long one cut.
    void otherClientsMessagesAreKept()
    {
        logInAlice();
        rec->take();
        transport->deliver(
            "<message xmlns=\"jabber:client\" from=\"bob@localhost/phone\" "
            "id=\"n1\"><body>hi</body></message>");
        transport->deliver(textFromBob("long", QString(20000, 'a')));
        settle();
        const QStringList told = rec->take();
        QVERIFY2(told.contains("message n1") && told.contains("message long"), qPrintable(told.join(", ")));
        QCOMPARE(chat->store()->message("n1")->firstBody()->text(), QString("hi"));
        QCOMPARE(chat->store()->message("n1")->conversationChatter(), QString("bob"));
        QCOMPARE(chat->store()->message("long")->firstBody()->text(), QString(4095, 'a') + QChar(0x2026));
        QCOMPARE(chat->store()->unreadCount("bob"), 2);
    }

    void offlineBatchEndsWithTheServersAnswer()
    {
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        const QString delay =
            "<delay xmlns=\"urn:xmpp:delay\" from=\"localhost\" stamp=\"2023-11-14T22:13:19.750Z\"/>";
        transport->deliver(peerMessage("bob@localhost/kthotspot", "o1", "<body>first</body>" + delay));
        transport->deliver(peerMessage("carol@localhost/kthotspot", "o2", "<body>second</body>"));
        transport->deliver(peerMessage(
            "bob@localhost/kthotspot", "o3",
            "<body>c</body><payload xmlns=\"urn:kthotspot:chat:1\" kind=\"command\" action=\"poke\"/>"));
        settle();
        QCOMPARE(rec->take(), QStringList());   // not before the server says the batch is over
        QVERIFY(chat->store()->message("o1"));  // but kept as each came
        transport->answerPings();
        settle();
        QCOMPARE(rec->take(),
                 QStringList({"willOffline", "offline o1,o2", "offlineDone", "unread", "offlineCmds 1"}));
        // The time the server stored it, else the time it came.
        QCOMPARE(chat->store()->message("o1")->timestamp(), qint64(1'699'999'999'750));
        QCOMPARE(chat->store()->message("o2")->timestamp(), qint64(clock->now() * 1000));

        // After the batch, messages come one by one; an empty batch is not announced.
        transport->end(XmppCloseReason::Lost);
        clock->advance(1);
        transport->accept();
        transport->answerPings();
        settle();
        QCOMPARE(rec->take(), QStringList({"disconnected", "willReconnect", "reconnected ok", "connected"}));
    }

    // A read marker covers every earlier message of its sender: it never goes back, and
    // it waits while the session is not ready or has not caught up with the archive (a new
    // one may still fetch what the lost one held), then goes out once.
    void readMarkersWaitForTheSessionAndNeverGoBack()
    {
        logInAlice();
        for (const char* id : {"m1", "m2", "m3"})
            transport->deliver(textFromBob(id));
        settle();
        const auto marked = [&] {
            static const QRegularExpression displayed("<displayed [^>]*id=\"([^\"]+)\"");
            QStringList ids;
            for (const QString& m : transport->sentMessages())
                if (const auto match = displayed.match(m); match.hasMatch())
                    ids << match.captured(1);
            return ids;
        };
        chat->sendReadAckForMessage(chat->store()->message("m2"));
        settle();
        chat->sendReadAckForMessage(chat->store()->message("m1"));
        settle();
        QCOMPARE(marked(), QStringList({"m2"}));

        transport->end(XmppCloseReason::Lost);
        settle();
        chat->sendReadAckForMessage(chat->store()->message("m3"));
        clock->advance(1);
        transport->accept();
        settle();
        QCOMPARE(marked(), QStringList({"m2"}));
        // Ready, but still catching up: a text before m3 may yet come from the archive.
        for (const QString& ping : transport->openPings())
            transport->answerPing(ping);
        settle();
        QVERIFY(chat->isConnected());
        QCOMPARE(marked(), QStringList({"m2"}));
        transport->answerArchiveQueries();
        settle();
        QCOMPARE(marked(), QStringList({"m2", "m3"}));
    }

    // A new session tells the user available at once and asks the archive beside it: the
    // presence goes out before the archive query (the server hands offline messages only to
    // a session that has not queried its archive yet), and the session is ready when the
    // presence's ping is answered, whatever the archive does. Offline messages and archive
    // results are one batch, each kept once, which ends with the catch-up.
    void aNewSessionIsAvailableAtOnceAndCatchesUpBeside()
    {
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        const auto indexOf = [&](const QString& start) {
            for (int i = 0; i < transport->sent.size(); ++i)
                if (transport->sent[i].contains(start))
                    return i;
            return -1;
        };
        QVERIFY(indexOf("<presence") >= 0);
        QVERIFY(indexOf("<presence") < indexOf("urn:xmpp:mam:2"));
        const QString query = transport->openArchiveQueries().value(0);
        // Nothing read before on this device: the archive's newest message sets the place.
        QCOMPARE(transport->archiveAsk(query).after, QString());
        QVERIFY(transport->sent.filter("<before/>").size() == 1);
        const QString delay =
            "<delay xmlns=\"urn:xmpp:delay\" from=\"localhost\" stamp=\"2023-11-14T22:13:19Z\"/>";
        transport->deliver(textFromBob("o1").replace("<body>", delay + "<body>"));
        for (const QString& ping : transport->openPings())
            transport->answerPing(ping);
        settle();
        QVERIFY(chat->isConnected());
        QCOMPARE(rec->take(), QStringList());  // the batch goes on with the catch-up
        transport->answerArchive(query, {{"A1", "2023-11-14T22:13:19Z", textFromBob("o1")}}, false);
        settle();
        QCOMPARE(rec->take(), QStringList({"willOffline", "offline o1", "offlineDone", "unread"}));
        QCOMPARE(transport->openArchiveQueries(), QStringList());

        // The next start goes on after what was read, by the archive's id alone.
        makeChat();
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        const QString next = transport->openArchiveQueries().value(0);
        QCOMPARE(transport->archiveAsk(next).after, QString("A1"));
        QVERIFY(!transport->sent.filter("urn:xmpp:mam:2").first().contains("start"));
    }

    // The archive position moves by pages read to the end and by live messages only once
    // the catch-up is over; never by time: a deleted conversation stays deleted.
    void theArchivePositionMovesOnlyOverWhatWasRead()
    {
        const auto store = std::make_shared<kit::MemoryMessageStore>();
        makeChat(store);
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        transport->answerArchive(transport->openArchiveQueries().value(0), {}, false);
        transport->answerPings();
        settle();
        const auto live = [](const QString& id, const QString& stanzaId) {
            return textFromBob(id).replace(
                "<body>", "<stanza-id xmlns=\"urn:xmpp:sid:0\" by=\"alice@localhost\" id=\"" + stanzaId +
                              "\"/><body>");
        };
        transport->deliver(live("l1", "S1"));
        settle();
        clock->advance(kit::XmppSessionStart::positionWriteInterval);
        QVERIFY(chat->removeConversationByChatter("bob", true, false));
        const auto restart = [&] {
            makeChat(store);
            chat->asyncLogin("alice", "pw-a", nullptr);
            transport->accept();
            return transport->openArchiveQueries().value(0);
        };
        QString query = restart();
        QCOMPARE(transport->archiveAsk(query).after, QString("S1"));
        // A live message during the catch-up leaves the position where the pages put it.
        transport->deliver(live("l2", "S2"));
        transport->answerArchive(query, {{"A3", "2023-11-14T22:13:19Z", textFromBob("l2")}}, true);
        transport->answerPings();
        settle();
        QCOMPARE(chat->store()->conversations().size(), 1);  // bob's, with l2 alone
        QVERIFY(!chat->store()->message("l1"));
        query = restart();
        QCOMPARE(transport->archiveAsk(query).after, QString("A3"));
    }

    // Paging goes on until the archive says it is complete; a bound applies to one page
    // unanswered, and the next session goes on from the last page read. An archive that no
    // longer holds the position's message goes on from its newest.
    void allThatWaitsArrivesPageByPage()
    {
        // The last archive query sent.
        const auto ask = [&] { return transport->openArchiveQueries().value(transport->openArchiveQueries().size() - 1); };
        logInAliceAtA0();
        const auto reconnect = [&] {
            transport->end(XmppCloseReason::Lost);
            clock->advance(kit::XmppChatManager::maxReconnectInterval);
            transport->accept();
            for (const QString& ping : transport->openPings())
                transport->answerPing(ping);
            settle();
        };
        reconnect();
        QString query = ask();
        QCOMPARE(transport->archiveAsk(query).after, QString("A0"));
        transport->answerArchive(query, {{"A1", "2023-11-14T22:13:19Z", textFromBob("a1")}}, false);
        settle();
        query = ask();
        QCOMPARE(transport->archiveAsk(query).after, QString("A1"));
        transport->answerArchive(query, {{"A2", "2023-11-14T22:13:20Z", textFromBob("a2")}}, false);
        settle();
        QCOMPARE(transport->archiveAsk(ask()).after, QString("A2"));
        clock->advance(kit::XmppSessionStart::pageTimeout - 1);
        settle();
        QCOMPARE(transport->archiveAsk(ask()).after, QString("A2"));  // still waiting
        clock->advance(1);
        settle();
        QCOMPARE(transport->openArchiveQueries().size(), 1);  // given up for this session, which goes on
        QVERIFY(chat->isConnected());
        QVERIFY(chat->store()->message("a1") && chat->store()->message("a2"));

        reconnect();
        query = ask();
        QCOMPARE(transport->archiveAsk(query).after, QString("A2"));
        transport->deliver(iqAnswer("error", query, "alice@localhost",
                                    "<error type=\"cancel\"><item-not-found "
                                    "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error>"));
        settle();
        query = ask();
        QCOMPARE(transport->archiveAsk(query).after, QString());
        QVERIFY(transport->sent.last().contains("<before/>"));
    }

    // An archived message too large for the link is passed over: its page counts it as read,
    // and no later session asks the archive for it again.
    void anArchivedStanzaTooLargeIsPassedOverOnce()
    {
        logInAliceAtA0();
        makeChat();
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        const QString query = transport->openArchiveQueries().value(0);
        QCOMPARE(transport->archiveAsk(query).after, QString("A0"));
        transport->passOver("<message from=\"alice@localhost\"><result xmlns=\"urn:xmpp:mam:2\" queryid=\"" +
                            transport->archiveAsk(query).queryId +
                            "\" id=\"A1\"><forwarded xmlns=\"urn:xmpp:forward:0\"/></result></message>");
        transport->deliver(iqAnswer("result", query, QString(),
                                    "<fin xmlns=\"urn:xmpp:mam:2\" complete=\"true\"><set "
                                    "xmlns=\"http://jabber.org/protocol/rsm\"><last>A1</last></set></fin>"));
        transport->answerPings();
        settle();
        QVERIFY(chat->isConnected());
        makeChat();
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        QCOMPARE(transport->archiveAsk(transport->openArchiveQueries().value(0)).after, QString("A1"));
    }

    // What the archive gives is placed by the server's time among the stored messages,
    // never after the peer's first message of this session (sent after it), and one
    // sender's texts keep their order.
    void archivedTextsTakeTheirPlace()
    {
        const qint64 now = qint64(clock->now() * 1000);
        auto stored = kit::Message::text("bob", "stored");
        stored->setFrom("bob");
        stored->setTimestamp(now - 60'000);
        const auto store = std::make_shared<kit::MemoryMessageStore>();
        QVERIFY(store->insertMessage(stored));
        makeChat(store);
        chat->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        const auto stamp = [](qint64 ms) {
            return QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(Qt::ISODate);
        };
        transport->answerArchive(transport->openArchiveQueries().value(0),
                                 {{"A0", stamp(now - 90'000), textFromBob("a0", "a0")}}, false);
        transport->answerPings();
        settle();
        transport->end(XmppCloseReason::Lost);
        clock->advance(kit::XmppChatManager::maxReconnectInterval);
        transport->accept();
        transport->deliver(textFromBob("live", "live"));  // the first of this session
        settle();
        const qint64 liveAt = chat->store()->message("live")->timestamp();
        transport->answerArchive(transport->openArchiveQueries().value(0),
                                 {{"A1", stamp(now - 30'000), textFromBob("lost1", "lost1")},
                                  {"A2", stamp(now - 30'000), textFromBob("lost2", "lost2")},
                                  {"A3", stamp(liveAt + 3'600'000), textFromBob("lost3", "lost3")}},
                                 true);
        transport->answerPings();
        settle();
        QStringList order;
        for (const auto& m : chat->store()->messagesBefore("bob", 0, 10))
            order << m->firstBody()->text();
        QCOMPARE(order, QStringList({"stored", "lost1", "lost2", "lost3", "live"}));
        QCOMPARE(chat->store()->message("lost1")->timestamp(), now - 30'000);
    }

    // A message its sender gave no id is kept once, under the id the user's server gave
    // it, whether it comes live, offline or from the archive.
    void aMessageWithoutAnIdIsKeptOnce()
    {
        logInAliceAtA0();
        transport->end(XmppCloseReason::Lost);
        clock->advance(kit::XmppChatManager::maxReconnectInterval);
        transport->accept();
        const QString bare = "<message xmlns=\"jabber:client\" type=\"chat\" from=\"bob@localhost/phone\" "
                             "to=\"alice@localhost\">%1<body>no id</body></message>";
        const QString stamped = bare.arg("<stanza-id xmlns=\"urn:xmpp:sid:0\" by=\"alice@localhost\" id=\"S9\"/>");
        transport->deliver(QString(stamped).replace(
            "<body>", "<delay xmlns=\"urn:xmpp:delay\" from=\"localhost\" stamp=\"2023-11-14T22:13:19Z\"/><body>"));
        transport->deliver(stamped);
        transport->answerArchive(transport->openArchiveQueries().value(0),
                                 {{"S9", "2023-11-14T22:13:19Z", bare.arg(QString())}}, true);
        transport->answerPings();
        settle();
        QVERIFY(chat->store()->message("S9"));
        QCOMPARE(chat->store()->messagesBefore("bob", 0, 10).size(), 1);
    }

    void reconnectionScheduleAndWhereItStops()
    {
        logInAlice();
        transport->end(XmppCloseReason::Lost);
        settle();
        QCOMPARE(rec->take(), QStringList({"disconnected"}));
        QVERIFY(chat->isLoggedIn());
        QVERIFY(!chat->isConnected());
        // The waits double from a second up to a minute, each drawn from the upper half of
        // its step, so that clients who lost one server together come back spread out.
        QList<double> waits;
        for (const double step : {1, 2, 4, 8, 16, 32, 60, 60}) {
            const int before = transport->opened.size();
            waits << clock->nextDueIn();
            QVERIFY2(withinStep(waits.last(), step), qPrintable(QString::number(waits.last())));
            clock->advance(clock->nextDueIn());
            QCOMPARE(transport->opened.size(), before + 1);
            transport->end(XmppCloseReason::Unreachable);
        }
        QVERIFY(waits[6] != waits[7]);
        settle();
        QCOMPARE(rec->take().mid(0, 2), QStringList({"willReconnect", "reconnected 1005"}));
        // A session the server ends within a minute (as one that breaks every stream does)
        // leaves the waits as long as they were.
        const auto upFor = [&](double seconds) {
            clock->advance(clock->nextDueIn());
            transport->accept();
            transport->answerPings();
            settle();
            clock->advance(seconds);
            transport->end(XmppCloseReason::Lost);
        };
        upFor(kit::XmppChatManager::steadySession - 1);
        QVERIFY(withinStep(clock->nextDueIn(), 60));
        // One that stayed up a minute starts them over.
        upFor(kit::XmppChatManager::steadySession);
        QVERIFY(withinStep(clock->nextDueIn(), 1));

        // A password refused on a reconnection, and again on the next attempt: removed
        // from the server, no more attempts. A refusal once is followed by another try.
        clock->advance(1);
        transport->end(XmppCloseReason::AuthenticationFailed);
        clock->advance(2);
        transport->end(XmppCloseReason::AuthenticationFailed);
        settle();
        const QStringList lines = rec->take();
        QCOMPARE(lines.mid(lines.size() - 5), QStringList({"willReconnect", "reconnected 1003",
                                                           "willReconnect", "reconnected 1003", "removed"}));
        QVERIFY(!chat->loginInfo());
        const int opens = transport->opened.size();
        clock->advance(600);
        QCOMPARE(transport->opened.size(), opens);

        // The same account elsewhere: a conflict, no reconnection.
        logInAlice();
        transport->end(XmppCloseReason::Conflict);
        settle();
        QCOMPARE(rec->take(), QStringList({"disconnected", "otherDevice"}));
        QVERIFY(!chat->loginInfo());
        clock->advance(600);
        QCOMPARE(transport->opened.size(), opens + 1);

        // Log-off while waiting to reconnect stops the attempts.
        logInAlice();
        transport->end(XmppCloseReason::Lost);
        chat->asyncLogoff(false, nullptr);
        settle();
        clock->advance(600);
        QCOMPARE(transport->opened.size(), opens + 2);
    }

    // The network coming back, or the app coming to the front, tries at once however long
    // the back-off has grown, and starts it over; with no reconnection waiting, neither
    // opens a stream.
    void networkBackOrAppToTheFrontTriesAtOnce_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("the network comes back") << true;
        QTest::newRow("the app comes to the front") << false;
    }
    void networkBackOrAppToTheFrontTriesAtOnce()
    {
        QFETCH(bool, network);
        auto& library = kit::Messaging::sharedInstance();
        auto& reachability = kit::Reachability::shared();
        library.reset();
        const auto restore = qScopeGuard([&] {
            library.reset();
            reachability.clearFake();
        });
        const auto backNow = [&] {
            if (network) {
                reachability.setFake(false);
                reachability.setFake(true);
            } else {
                library.applicationWillEnterForeground();
            }
        };
        kit::XmppChatManager* xmpp = chat.get();
        library.install(std::move(chat));
        backNow();
        QVERIFY(transport->opened.isEmpty());

        xmpp->asyncLogin("alice", "pw-a", nullptr);
        transport->accept();
        transport->answerPings();
        ::settle();
        transport->end(XmppCloseReason::Lost);
        for (int attempt = 0; attempt < 6; ++attempt) {
            clock->advance(clock->nextDueIn());
            transport->end(XmppCloseReason::Unreachable);
        }
        QVERIFY(clock->nextDueIn() > 16);
        const int opened = transport->opened.size();
        reachability.setFake(false);  // the network going away changes nothing
        QCOMPARE(transport->opened.size(), opened);
        backNow();
        QCOMPARE(transport->opened.size(), opened + 1);
        QVERIFY(!xmpp->isReconnectPending());
        transport->end(XmppCloseReason::Unreachable);
        QVERIFY(withinStep(clock->nextDueIn(), 1));

        clock->advance(clock->nextDueIn());
        transport->accept();
        transport->answerPings();
        ::settle();
        QVERIFY(xmpp->isConnected());
        backNow();
        QCOMPARE(transport->opened.size(), opened + 2);
    }

    void silentLinkIsNoticed()
    {
        logInAlice();
        transport->sent.clear();
        // Answered pings keep the link.
        clock->advance(kit::XmppChatManager::keepaliveInterval);
        QCOMPARE(transport->openPings().size(), 1);
        transport->answerPings();
        clock->advance(kit::XmppChatManager::keepaliveTimeout);
        QVERIFY(chat->isConnected());
        // An unanswered one ends it within two minutes, cutting the link without a closing
        // stream (the server keeps the session to take up), and reconnection follows; a
        // message the silent server never confirmed stays "sending".
        auto unconfirmed = sendText("into the silence");
        clock->advance(kit::XmppChatManager::keepaliveInterval - kit::XmppChatManager::keepaliveTimeout);
        clock->advance(kit::XmppChatManager::keepaliveTimeout);
        QVERIFY(kit::XmppChatManager::keepaliveInterval + kit::XmppChatManager::keepaliveTimeout <= 120);
        settle();
        QCOMPARE(rec->take(), QStringList({"disconnected"}));
        QCOMPARE(unconfirmed->deliveryState(), kit::MessageDeliveryState::Delivering);
        QVERIFY(!transport->isOpen);
        QCOMPARE(transport->drops, 1);
        QCOMPARE(transport->closes, 0);
        clock->advance(1);
        QVERIFY(transport->isOpen);
        QCOMPARE(transport->reopens, 1);
    }

    void automaticLogInAcrossARestart()
    {
        chat->setIsAutoLoginEnabled(true);
        logInAlice();
        settle();
        QCOMPARE(credentials->values().value(kit::XmppChatManager::autoLoginCredentialKey()),
                 QString("pw-a"));
        QVERIFY(!QString(kit::Files::read(dir->path() + "/autologin.json")).contains("pw-a"));

        makeChat();  // a restart
        QVERIFY(chat->isAutoLoginEnabled());
        QVERIFY(!chat->loginInfo());
        chat->start();
        settle();
        QCOMPARE(transport->opened.size(), 1);
        QCOMPARE(transport->opened.first().password, QString("pw-a"));
        transport->accept();
        transport->answerPings();
        settle();
        QCOMPARE(rec->take(), QStringList({"willAutoLogin alice ok", "didAutoLogin alice ok"}));
        QCOMPARE(chat->loginInfo()->value("username").toString(), QString("alice"));

        // Off: nothing of the session outlives the process.
        chat->setIsAutoLoginEnabled(false);
        settle();
        QVERIFY(credentials->values().isEmpty());
        makeChat();
        QVERIFY(!chat->isAutoLoginEnabled());
        chat->start();
        settle();
        QVERIFY(transport->opened.isEmpty());
        QVERIFY(!chat->loginInfo());
    }

    void roomsAreAnsweredWithAnError()
    {
        logInAlice();
        QList<int> codes;
        chat->asyncJoinChatroom("room", [&](const kit::ChatroomPtr& room, const kit::OptionalError& e) {
            QVERIFY(!room);
            codes << (e ? e->code : 0);
        });
        settle();
        QCOMPARE(codes, QList<int>({1001}));
        auto groupMessage = kit::Message::text("group1", "hi");
        groupMessage->setMessageType(kit::MessageType::GroupChat);
        chat->asyncSendMessage(groupMessage, nullptr);
        settle();
        QCOMPARE(rec->take(), QStringList({"sent " + groupMessage->messageId() + " 1001"}));
        QVERIFY(transport->sentMessages().isEmpty());
    }
};

KT_TEST(TestXmppClient)
#include "tst_XmppClient.moc"
