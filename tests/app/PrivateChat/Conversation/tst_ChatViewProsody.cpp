/*
 * Runs the chat screen over real XMPP traffic between two clients of the library in one process,
 * with a private Prosody server between them. init registers two new users, logs both in and then
 * opens the screen on the peer; each test sends from one side and waits for a trace on the other,
 * such as a listed row, a received message or a read acknowledgement. Network steps are awaited
 * through waitFor, which moves the event loop, the list's queue and the kit clock together.
 */
#include "Common/KTAccessNetInfo.h"
#include "ConversationEnvironment.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatImageBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/MessageReadManager.h"
#include "kit/core/Files.h"
#include "kit/media/AudioPlayer.h"
#include "kit/messaging/Messaging.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "kit/ui/Button.h"
#include "support/ProsodyServer.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>

using namespace kt::test;

namespace {

using Env = ConversationEnvironment;

// What a peer's client hears.
class Peer : public kit::ChatManagerDelegate {
public:
    // Both lists keep arrival order, and cleanup replaces the whole Peer, so first() is the first
    // message of the running test.
    QList<kit::MessagePtr> received;
    QStringList readAcks;
    void didReceiveMessage(const kit::MessagePtr& m) override { received << m; }
    void didReceiveHasReadResponse(const QString& id, const QString&) override { readAcks << id; }
};

// A path that can't be opened gives an empty array, not an error.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The screen's library logged in as one user on a private Prosody, a second client of
// the library as the peer.
class TestChatViewProsody : public QObject {
    Q_OBJECT
    ProsodyServer* server = nullptr;
    // init builds env, dir and peer anew for each test; the server is shared and outlives them.
    std::unique_ptr<Env> env;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<kit::XmppChatManager> peer;
    // peer is given this object's address as a delegate, so peer has to be gone before the
    // contents are replaced.
    Peer heard;
    QString me, them;
    // Null until init opens it; waitFor checks for that because the log-ins wait before there is a
    // screen.
    ChatViewController* screen = nullptr;

    // Real traffic takes real time: the event loop runs and the kit clock moves with it, a
    // little ahead of it (the screen's short timers go by quickly), never so far that a log-in
    // slowed by a busy machine meets the transport's deadline for a session.
    bool waitFor(const std::function<bool()>& done)
    {
        // The limit counts real time, since kit time is moved by the loop itself.
        const QDeadlineTimer deadline(kWaitMs);
        QElapsedTimer turn;
        turn.start();
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            // Kit time gains at least 10 ms a turn: a turn of 4 ms counts as 10, one of 35 ms as
            // 35. restart() also zeroes the timer, so no stretch is counted twice.
            env->clock.advance(std::max(0.01, double(turn.restart()) / 1000));
            if (screen && screen->list()->messageQueue())
                screen->list()->messageQueue()->flush();
            // Events get about 20 ms at most before the condition is looked at again; the sleep
            // after it keeps the wait from spinning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }
    // Gives a client that is not logged in yet. Each has its own folder below dir, so the two keep
    // their files apart; server and dir must be set before.
    std::unique_ptr<kit::XmppChatManager> client(const QString& folder)
    {
        return std::make_unique<kit::XmppChatManager>(
            kit::XmppSettings{server->host(), server->port(), ProsodyServer::domain, "kthotspot", {}},
            std::make_unique<kit::StropheTransport>(), dir->path() + '/' + folder);
    }
    // The outer optional says whether the callback came, the inner one whether it brought an
    // error. A timeout gives false too.
    bool login(kit::ChatManager* chat, const QString& user)
    {
        std::optional<kit::OptionalError> answer;
        chat->asyncLogin(user, "pw", [&](const QJsonObject&, const kit::OptionalError& e) { answer = e; });
        return waitFor([&] { return answer.has_value(); }) && !*answer;
    }
    kit::ChatManager* mine() { return kit::Messaging::sharedInstance().chatManager(); }
    // The returned object is the peer's own; its delivery state is the sender's view, and its id
    // finds the screen's row.
    kit::MessagePtr peerSends(const kit::MessageBodyPtr& body)
    {
        auto message = kit::Message::create(me, {body});
        message->setExt(QJsonObject{{"chat_from_nickname", "小明"}});
        return peer->asyncSendMessage(message, nullptr);
    }
    MessageModelPtr rowOf(const QString& id)
    {
        const auto row = screen->list()->rowOfMessage(id);
        return row ? screen->list()->dataSource()[*row].model : nullptr;
    }
    // The screen's copy of a message the peer sent, once it is listed.
    MessageModelPtr listed(const kit::MessagePtr& sent)
    {
        // The result of the wait is not needed: after a timeout the second lookup gives null,
        // which the callers check.
        waitFor([&] { return rowOf(sent->messageId()) != nullptr; });
        return rowOf(sent->messageId());
    }

private slots:
    // Runs once. If it fails, Qt Test runs none of the tests, and the server's error text is the
    // message shown.
    void initTestCase()
    {
        QString error;
        server = ProsodyServer::shared(&error);
        QVERIFY2(server, qPrintable(error));
    }
    void init()
    {
        QVERIFY(server->isRunning() || server->start());
        env = std::make_unique<Env>();
        // Offline messages carry the server's time stamps: the kit clock reads real time.
        env->clock.advance(double(QDateTime::currentMSecsSinceEpoch()) / 1000 - kit::Clock::now());
        dir = std::make_unique<QTemporaryDir>();
        me = server->freshUser("me");
        them = server->freshUser("peer");
        QVERIFY(server->registerUser(me, "pw"));
        QVERIFY(server->registerUser(them, "pw"));
        // The client must be installed before mine() is used, because log-in goes through the
        // shared instance. The app's own account id is set to the same user.
        kit::Messaging::sharedInstance().install(client("me"));
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid(me);
        QVERIFY(login(mine(), me));
        peer = client("peer");
        // Added before the log-in, so nothing that arrives with it is missed.
        peer->addDelegate(&heard);
        QVERIFY(login(peer.get(), them));
        screen = env->open(true, QString::fromLatin1(Env::kPeerUUID), them);
        env->waitForLookup();
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << "prosody log:\n" << server->log().right(4000);
        // The screen pointer goes before env, which it came from; peer goes before its delegate is
        // replaced; dir goes last, as the clients were given folders in it.
        screen = nullptr;
        peer.reset();
        heard = Peer();
        env.reset();
        dir.reset();
    }

    void textBothWaysWithReadAcknowledgements()
    {
        const kit::MessagePtr hello = peerSends(kit::MessageBody::text("你好"));
        QVERIFY(listed(hello));
        // No call here asks for it: the visible screen acknowledges a text by itself.
        QVERIFY(waitFor([&] { return heard.readAcks.contains(hello->messageId()); }));

        DXMessageToolBar* bar = screen->chatToolBar();
        bar->inputTextView()->setText("在的");
        // A newline as the typed text is what sends, as the return key would.
        bar->shouldChangeTextInRange(bar->inputTextView(), {}, "\n");
        QVERIFY(waitFor([&] { return !heard.received.isEmpty(); }));
        const kit::MessagePtr reply = heard.received.first();
        QCOMPARE(reply->firstBody()->text(), "在的");
        QCOMPARE(reply->from(), me);
        // The id comes from the peer's copy, so finding the row also shows that it crossed the
        // server unchanged.
        const MessageModelPtr row = rowOf(reply->messageId());
        QVERIFY(row);
        QVERIFY(waitFor([&] { return row->status() == qint64(kit::MessageDeliveryState::Delivered); }));
        // The peer has no screen, so its acknowledgement is sent by hand.
        peer->sendReadAckForMessage(reply);
        QVERIFY(waitFor([&] { return rowOf(reply->messageId())->message->isReadAcked(); }));
    }

    void voiceBothWays()
    {
        DXMessageToolBar* bar = screen->chatToolBar();
        bar->buttonAction(bar->styleChangeButton());
        bar->recordButton()->sendActionsForControlEvents(kit::ControlEventTouchDown);
        // The recording is measured in kit time: three seconds here give the duration of 3 checked
        // below.
        env->clock.advance(3);
        bar->recordButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(waitFor([&] { return !heard.received.isEmpty(); }));
        const kit::MessagePtr voice = heard.received.first();
        QCOMPARE(voice->firstBody()->messageBodyType(), kit::MessageBodyType::Voice);
        QCOMPARE(voice->firstBody()->duration(), 3);
        bool fetched = false;
        // The message arrives ahead of its file, so the peer fetches the file before the bytes are
        // compared.
        peer->asyncFetchMessage(voice,
                                [&](const kit::MessagePtr&, const kit::OptionalError& e) { fetched = !e; });
        QVERIFY(waitFor([&] { return fetched; }));
        const QString recorded = screen->list()->messages().last()->firstBody()->localPath();
        QCOMPARE(bytesOf(voice->firstBody()->localPath()), bytesOf(recorded));

        const kit::MessagePtr back = peerSends(kit::MessageBody::voice({recorded, "audio", 3}));
        QVERIFY(listed(back));
        // Tapped until its file is here and it plays.
        QVERIFY(waitFor([&] {
            // Tapping ends once playback has begun, because a tap on a playing voice message stops
            // it.
            if (kit::AudioPlayer::played().isEmpty())
                tapRow(screen, rowOf(back->messageId()), RowTap::Voice);
            return !kit::AudioPlayer::played().isEmpty();
        }));
        QVERIFY(rowOf(back->messageId())->isPlayed);
        QVERIFY(waitFor([&] { return heard.readAcks.contains(back->messageId()); }));
    }

    void aPhotoFromThePeer()
    {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const kit::MessagePtr photo =
            peerSends(kit::MessageBody::image(kit::ChatImage{picture, "image", 0.6}));
        QVERIFY(listed(photo));
        // The download can be done before the row has its picture, so both are awaited ahead of
        // the tap.
        QVERIFY(waitFor([&] {
            return rowOf(photo->messageId())->messageBody->thumbnailDownloadStatus() ==
                       kit::DownloadStatus::Succeeded &&
                   !rowOf(photo->messageId())->thumbnailImage.isNull();
        }));
        auto& reader = MessageReadManager::defaultManager();
        // The manager is shared by the process; emptying it makes the count of one below belong to
        // this tap.
        reader.showBrowserWithImages({});
        QVERIFY(tapRow(screen, rowOf(photo->messageId()), RowTap::Image));
        QVERIFY(waitFor([&] { return reader.photos().size() == 1; }));
        QVERIFY(waitFor([&] { return heard.readAcks.contains(photo->messageId()); }));
    }

    void offlineMessagesArriveAsOneBatch()
    {
        bool off = false;
        mine()->asyncLogoff(false, [&](const QJsonObject&, const kit::OptionalError&) { off = true; });
        QVERIFY(waitFor([&] { return off; }));
        const auto first = peerSends(kit::MessageBody::text("离线一"));
        const auto second = peerSends(kit::MessageBody::text("离线二"));
        // Both must have reached the server before the user returns, or they could arrive as live
        // messages.
        QVERIFY(waitFor([&] {
            return first->deliveryState() == kit::MessageDeliveryState::Delivered &&
                   second->deliveryState() == kit::MessageDeliveryState::Delivered;
        }));
        QVERIFY(login(mine(), me));
        QVERIFY(listed(first));
        QVERIFY(listed(second));
        QVERIFY(waitFor([&] { return heard.readAcks.contains(second->messageId()); }));
    }

    void aMessageUnderAnotherScreenIsAcknowledgedOnReturn()
    {
        // Covers the chat screen without closing it, so it goes on listing messages while out of
        // sight.
        env->nav->pushViewController(new kit::ViewController, false);
        env->settle();
        const auto hidden = peerSends(kit::MessageBody::text("你在吗"));
        QVERIFY(listed(hidden));
        // A ping round trip later there is still no acknowledgement.
        const auto probe = peerSends(kit::MessageBody::text("探"));
        QVERIFY(listed(probe));
        QVERIFY(!heard.readAcks.contains(hidden->messageId()));
        // Uncovering the screen is what sends the acknowledgement held back so far.
        env->nav->popViewControllerAnimated(false);
        QVERIFY(waitFor([&] { return heard.readAcks.contains(hidden->messageId()); }));
    }
};

KT_TEST(TestChatViewProsody)
#include "tst_ChatViewProsody.moc"
