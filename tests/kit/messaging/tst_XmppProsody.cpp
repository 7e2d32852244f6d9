#include "ChatCallbacks.h"
#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "support/LinkProxy.h"
#include "support/ProsodyServer.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using kt::test::ProsodyServer;

namespace {

// Waits in real time for what a real server does, processing events meanwhile; the
// limit is generous for a loaded machine and the sanitizer build.
bool waitFor(const std::function<bool()>& done, int seconds = 60)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class ProsodyRecorder : public kit::ChatManagerDelegate {
public:
    QStringList lines;
    QList<kit::MessagePtr> received;
    QList<kit::MessagePtr> offline;
    int offlineBatches = 0;

    bool has(const QString& line) const { return lines.contains(line); }
    void didReceiveMessage(const kit::MessagePtr& m) override
    {
        received << m;
        lines << "message " + m->firstBody()->text();
    }
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& list) override
    {
        ++offlineBatches;
        offline << list;
        // A text that waited on the server comes in the batch: it was received all the same.
        for (const auto& m : list)
            lines << "message " + m->firstBody()->text();
    }
    void didSendMessage(const kit::MessagePtr& m, const kit::OptionalError& e) override
    {
        lines << "sent " + m->firstBody()->text() + " " + code(e);
    }
    void didReceiveHasReadResponse(const QString& id, const QString&) override { lines << "readAck " + id; }
    void didConnectionStateChanged(kit::ConnectionState s) override
    {
        lines << (s == kit::ConnectionState::Connected ? "connected" : "disconnected");
    }
    void didLoginFromOtherDevice() override { lines << "otherDevice"; }
    void didRemovedFromServer() override { lines << "removed"; }
    void didAutoReconnectFinished(const kit::OptionalError& e) override { lines << "reconnected " + code(e); }
};

// A link whose incoming stanzas the test can hold back, as a busy GUI thread leaves them
// waiting, and then hand on in the order they came.
class HeldTransport : public kit::XmppTransport {
public:
    bool holding = false;
    QStringList held;

    HeldTransport()
    {
        connect(&inner, &XmppTransport::connected, this, &XmppTransport::connected);
        connect(&inner, &XmppTransport::closed, this, &XmppTransport::closed);
        connect(&inner, &XmppTransport::stanzaReceived, this, [this](const QString& xml) {
            if (holding)
                held << xml;
            else
                emit stanzaReceived(xml);
        });
    }
    void open(const kit::XmppAccount& account) override { inner.open(account); }
    void send(const QString& stanza) override { inner.send(stanza); }
    void close() override { inner.close(); }
    void release()
    {
        holding = false;
        for (const QString& xml : std::exchange(held, {}))
            emit stanzaReceived(xml);
    }

private:
    kit::StropheTransport inner;
};

// A raw session of another account, which writes whatever stanzas it likes.
struct RawClient {
    kit::StropheTransport link;
    QStringList received;
    bool up = false;
    QString user;  // the messaging user name of its account

    RawClient(ProsodyServer& server, const QString& localPart, const QString& password)
        : user(kit::XmppAddress::username(localPart).value_or(QString()))
    {
        QObject::connect(&link, &kit::XmppTransport::connected, [this] { up = true; });
        QObject::connect(&link, &kit::XmppTransport::stanzaReceived,
                         [this](const QString& xml) { received << xml; });
        link.open({localPart + "@localhost/raw", password, server.host(), server.port()});
    }
    // Waits until the server has handled everything sent before: it answers a ping last.
    bool sync()
    {
        const QString id = "sync" + QString::number(++syncs);
        link.send("<iq type=\"get\" id=\"" + id + "\" to=\"localhost\"><ping xmlns=\"urn:xmpp:ping\"/></iq>");
        return waitFor([&] {
            for (const QString& xml : received)
                if (xml.contains("id=\"" + id + "\""))
                    return true;
            return false;
        });
    }

private:
    int syncs = 0;
};

// One app's chat side: a client on the test server with its own store and delegate.
struct Client {
    QString user;
    QString password;
    std::unique_ptr<kit::XmppChatManager> chat;
    ProsodyRecorder rec;

    Client(ProsodyServer& server, const QString& dataFolder, const QString& name, const QString& pw,
           std::shared_ptr<kit::MessageStore> store = nullptr,
           std::unique_ptr<kit::XmppTransport> link = nullptr, quint16 port = 0)
        : user(name), password(pw)
    {
        chat = std::make_unique<kit::XmppChatManager>(
            kit::XmppSettings{
                server.host(), port ? port : server.port(), ProsodyServer::domain, "kthotspot", {}},
            link ? std::move(link) : std::make_unique<kit::StropheTransport>(), dataFolder, std::move(store));
        chat->addDelegate(&rec);
    }
    kit::OptionalError login()
    {
        std::optional<kit::OptionalError> answer;
        chat->asyncLogin(user, password,
                         [&](const QJsonObject&, const kit::OptionalError& e) { answer = e; });
        if (!waitFor([&] { return answer.has_value(); }))
            return kit::ChatError{-1, "no answer"};
        return *answer;
    }
    void logoff()
    {
        bool done = false;
        chat->asyncLogoff(false, [&](const QJsonObject&, const kit::OptionalError&) { done = true; });
        waitFor([&] { return done; });
    }
    kit::MessagePtr send(const QString& to, const QString& text)
    {
        return chat->asyncSendMessage(kit::Message::text(to, text), nullptr);
    }
    bool delivered(const kit::MessagePtr& m)
    {
        return waitFor([&] { return m->deliveryState() != kit::MessageDeliveryState::Delivering; }) &&
               m->deliveryState() == kit::MessageDeliveryState::Delivered;
    }
};

// The client's link as it is; a test's link below changes what it sends.
class PassedLink : public kit::XmppTransport {
public:
    PassedLink()
    {
        connect(&inner, &XmppTransport::connected, this, &XmppTransport::connected);
        connect(&inner, &XmppTransport::resumed, this, &XmppTransport::resumed);
        connect(&inner, &XmppTransport::closed, this, &XmppTransport::closed);
        connect(&inner, &XmppTransport::stanzaReceived, this, &XmppTransport::stanzaReceived);
    }
    void open(const kit::XmppAccount& account) override { inner.open(account); }
    void reopen(const kit::XmppAccount& account) override { inner.reopen(account); }
    void send(const QString& stanza) override { inner.send(stanza); }
    void close() override { inner.close(); }
    void drop() override { inner.drop(); }
    void holdReading(bool held) override { inner.holdReading(held); }

private:
    kit::StropheTransport inner;
};

// The client's link as it is, noting each read marker as it goes out.
class MarkerTap : public PassedLink {
public:
    std::function<void(const QString& id)> markerSent;

    void send(const QString& stanza) override
    {
        static const QRegularExpression displayed("<displayed[^>]* id=\"([^\"]+)\"");
        if (const auto match = displayed.match(stanza); match.hasMatch() && markerSent)
            markerSent(match.captured(1));
        PassedLink::send(stanza);
    }
};

// The client's link, which can hold back what the client sends from its next initial
// presence on and send it all, in order, when let go: the server sees the session bound
// and the user not yet available for as long as the test likes.
class PresenceHold : public PassedLink {
public:
    bool holdAtPresence = false;
    QStringList held;

    void send(const QString& stanza) override
    {
        if (holdAtPresence && stanza.startsWith("<presence"))
            holdAtPresence = false;
        else if (held.isEmpty()) {
            PassedLink::send(stanza);
            return;
        }
        held << stanza;
    }
    void release()
    {
        for (const QString& stanza : std::exchange(held, {}))
            PassedLink::send(stanza);
    }
};

}  // namespace

class TestXmppProsody : public QObject {
    Q_OBJECT
    ProsodyServer* server = nullptr;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    int folders = 0;

    // A fresh account on the server and a client for it.
    std::unique_ptr<Client> newClient(const QString& prefix,
                                      std::shared_ptr<kit::MessageStore> store = nullptr,
                                      std::unique_ptr<kit::XmppTransport> link = nullptr)
    {
        const QString user = server->freshUser(prefix);
        const QString password = "pw-" + user;
        if (!server->registerUser(kit::XmppAddress::localPart(user), password))
            return nullptr;
        return client(user, password, std::move(store), std::move(link));
    }
    std::unique_ptr<Client> client(const QString& user, const QString& password,
                                   std::shared_ptr<kit::MessageStore> store = nullptr,
                                   std::unique_ptr<kit::XmppTransport> link = nullptr, quint16 port = 0)
    {
        return std::make_unique<Client>(*server, dir->path() + "/c" + QString::number(++folders), user,
                                        password, std::move(store), std::move(link), port);
    }
    // A raw session of a fresh account.
    std::unique_ptr<RawClient> rawClient(const QString& prefix)
    {
        const QString local = kit::XmppAddress::localPart(server->freshUser(prefix));
        if (!server->registerUser(local, "pw-" + local))
            return nullptr;
        auto raw = std::make_unique<RawClient>(*server, local, "pw-" + local);
        return waitFor([&] { return raw->up; }) ? std::move(raw) : nullptr;
    }
    // Moves the kit clock on, a second at a time while an attempt waits on it, until
    // `done`: the clients reconnect by themselves.
    bool reconnectUntil(const QList<Client*>& clients, const std::function<bool()>& done)
    {
        return waitFor([&] {
            for (Client* c : clients)
                if (c->chat->isReconnectPending()) {
                    clock->advance(1);
                    break;
                }
            return done();
        });
    }
    bool reconnectAll(const QList<Client*>& clients)
    {
        return reconnectUntil(clients, [&] {
            for (Client* c : clients)
                if (!c->chat->isConnected())
                    return false;
            return true;
        });
    }

private slots:
    void initTestCase()
    {
        QString error;
        server = ProsodyServer::shared(&error);
        QVERIFY2(server, qPrintable(error));
    }
    void init()
    {
        QVERIFY(server->isRunning() || server->start());
        clock = std::make_unique<kit::VirtualClock>();
        dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << "prosody log:\n" << server->log().right(6000);
        clock.reset();
    }

    void twoClientsChatBothWays()
    {
        const QString storePath = dir->path() + "/alice.sqlite";
        auto alice = newClient("Alice", kit::SqliteMessageStore::open(storePath));
        auto bob = newClient("bob");
        QVERIFY(alice && bob);
        QCOMPARE(code(alice->login()), QString("ok"));
        QCOMPARE(code(bob->login()), QString("ok"));

        auto sent = kit::Message::text(bob->user, "hello <bob> & ]]> \U0001F600");
        sent->setExt(QJsonObject{{"nick", "A"}, {"n", 1}});
        alice->chat->asyncSendMessage(sent, nullptr);
        QVERIFY(alice->delivered(sent));
        QVERIFY(waitFor([&] { return bob->rec.received.size() == 1; }));
        const auto got = bob->rec.received.first();
        QCOMPARE(got->messageId(), sent->messageId());
        QCOMPARE(got->from(), alice->user);
        QCOMPARE(got->firstBody()->text(), sent->firstBody()->text());
        QCOMPARE(got->ext(), sent->ext());

        // The read acknowledgement reaches Alice and is kept in her store.
        bob->chat->sendReadAckForMessage(got);
        QVERIFY(waitFor([&] { return alice->rec.has("readAck " + sent->messageId()); }));
        auto reply = bob->send(alice->user, "hi alice");
        QVERIFY(bob->delivered(reply));
        QVERIFY(waitFor([&] { return alice->rec.has("message hi alice"); }));
        QCOMPARE(alice->rec.received.first()->from(), bob->user);

        alice.reset();
        const auto reopened = kit::SqliteMessageStore::open(storePath);
        QVERIFY(reopened->message(sent->messageId())->isReadAcked());
        QCOMPARE(reopened->message(sent->messageId())->deliveryState(), kit::MessageDeliveryState::Delivered);
    }

    // The app ends (killed) with texts still "sending": one the server took before its
    // answer came, two typed while the server was away. The next start shows none failed
    // and sends each once more, in order, with its id, once the session is up: the peer
    // has each once. One typed longer ago than a text may wait for the link fails.
    void textsLeftSendingByAnEndedProcessGoOutOnce()
    {
        const QString storePath = dir->path() + "/alice-restarts.sqlite";
        auto alice = newClient("alice", kit::SqliteMessageStore::open(storePath));
        auto bob = newClient("bob");
        QVERIFY(alice && bob);
        QCOMPARE(code(alice->login()), QString("ok"));
        QCOMPARE(code(bob->login()), QString("ok"));
        auto taken = alice->send(bob->user, "taken before the end");
        QVERIFY(waitFor([&] { return bob->rec.has("message taken before the end"); }));
        // What the end leaves in the file: the message still delivering.
        QVERIFY(waitFor([&] { return taken->deliveryState() != kit::MessageDeliveryState::Delivering; }));
        taken->setDeliveryState(kit::MessageDeliveryState::Delivering);
        QVERIFY(alice->chat->store()->updateMessage(taken));
        const auto typedAway = [&](const QString& text, double secondsAgo) {
            auto m = kit::Message::text(bob->user, text);
            m->setFrom(alice->user);
            m->setIsRead(true);
            m->setDeliveryState(kit::MessageDeliveryState::Delivering);
            m->setTimestamp(qint64((clock->now() - secondsAgo) * 1000));
            return alice->chat->store()->insertMessage(m) ? m : nullptr;
        };
        const double bound = kit::XmppChatManager::maxWaitForLink;
        const auto tooOld = typedAway("typed too long ago", bound + 60);
        const auto first = typedAway("typed while away", bound - 60);
        const auto second = typedAway("and another", bound - 61);
        QVERIFY(tooOld && first && second);
        const QString user = alice->user;
        const QString password = alice->password;
        alice.reset();

        alice = client(user, password, kit::SqliteMessageStore::open(storePath));
        const auto stateOf = [&](const kit::MessagePtr& m) {
            return alice->chat->store()->message(m->messageId())->deliveryState();
        };
        QCOMPARE(stateOf(taken), kit::MessageDeliveryState::Delivering);
        QCOMPARE(code(alice->login()), QString("ok"));
        QVERIFY(waitFor([&] { return bob->rec.has("message and another"); }));
        QVERIFY(waitFor([&] {
            return stateOf(taken) == kit::MessageDeliveryState::Delivered &&
                   stateOf(second) == kit::MessageDeliveryState::Delivered;
        }));
        QCOMPARE(stateOf(first), kit::MessageDeliveryState::Delivered);
        QCOMPARE(stateOf(tooOld), kit::MessageDeliveryState::Failed);
        QVERIFY(alice->delivered(alice->send(bob->user, "after them")));
        QVERIFY(waitFor([&] { return bob->rec.has("message after them"); }));
        QStringList texts;
        for (const auto& m : bob->chat->store()->messagesBefore(alice->user, 0, 10))
            texts << m->firstBody()->text();
        QCOMPARE(texts,
                 QStringList({"taken before the end", "typed while away", "and another", "after them"}));
        QCOMPARE(bob->rec.lines.count("message taken before the end"), 1);
        QVERIFY(!bob->rec.has("message typed too long ago"));
    }

    // Another client floods the open conversation while the link is reset, and the server
    // keeps too little for the session to be taken up: what it held comes from its archive.
    // Every text is stored once, in order, and the read markers only move forward, never
    // past a text not received yet.
    void aBurstThroughAFailedResumptionLosesNothing()
    {
        QString error;
        const auto own = ProsodyServer::startOwn(10, &error);
        QVERIFY2(own, qPrintable(error));
        ProsodyServer* const shared = server;
        server = own.get();
        const auto restore = qScopeGuard([&] { server = shared; });
        kt::test::LinkProxy proxy(server->host(), server->port());
        auto tap = std::make_unique<MarkerTap>();
        MarkerTap* markers = tap.get();
        const QString user = server->freshUser("bob");
        QVERIFY(server->registerUser(kit::XmppAddress::localPart(user), "pw-" + user));
        auto bob = client(user, "pw-" + user, kit::SqliteMessageStore::open(dir->path() + "/bob.sqlite"),
                          std::move(tap), proxy.port());
        auto pacer = rawClient("pacer");
        QVERIFY(bob && pacer);
        QCOMPARE(code(bob->login()), QString("ok"));

        constexpr int texts = 2000;
        const auto indexOf = [](const QString& id) {
            return id.startsWith("pace-") ? id.mid(5).toInt() : -1;
        };
        QSet<int> told;
        int toldInOrder = 0;  // every text up to this one was told
        QList<kit::MessagePtr> toMark;
        QStringList faults;
        int lastMarked = 0;
        const auto tell = [&](const QList<kit::MessagePtr>& list) {
            for (const auto& m : list) {
                if (told.contains(indexOf(m->messageId())))
                    faults << "told twice: " + m->messageId();
                told.insert(indexOf(m->messageId()));
            }
            while (told.contains(toldInOrder + 1))
                ++toldInOrder;
            toMark << list;
        };
        struct Teller : kit::ChatManagerDelegate {
            std::function<void(const QList<kit::MessagePtr>&)> tell;
            void didReceiveMessage(const kit::MessagePtr& m) override { tell({m}); }
            void didReceiveOfflineMessages(const QList<kit::MessagePtr>& list) override { tell(list); }
        } teller;
        teller.tell = tell;
        bob->chat->addDelegate(&teller);
        markers->markerSent = [&](const QString& id) {
            const int n = indexOf(id);
            if (n <= lastMarked)
                faults << QString("marker went back: %1 after %2").arg(n).arg(lastMarked);
            if (n > toldInOrder)
                faults
                    << QString("marker %1 covers texts not received (all up to %2)").arg(n).arg(toldInOrder);
            lastMarked = std::max(lastMarked, n);
        };
        // The screen shows what was told, a batch at a time.
        const auto showTold = [&] {
            if (!toMark.isEmpty())
                bob->chat->sendReadAckForMessages(std::exchange(toMark, {}));
        };

        const QString to = kit::XmppAddress::bareJid(bob->user, ProsodyServer::domain);
        for (int i = 1; i <= texts; ++i)
            pacer->link.send(
                QString("<message type=\"chat\" to=\"%1\" id=\"pace-%2\"><body>pace %2</body></message>")
                    .arg(to)
                    .arg(i));
        QVERIFY(waitFor([&] {
            showTold();
            return told.size() >= texts / 5;
        }));
        proxy.reset();
        QVERIFY2(reconnectUntil({bob.get()},
                                [&] {
                                    showTold();
                                    return told.size() >= texts && bob->chat->isConnected();
                                }),
                 qPrintable(QString("told %1 of %2").arg(told.size()).arg(texts)));
        QVERIFY(waitFor([&] {
            showTold();
            return lastMarked == texts;
        }));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join("\n")));
        QStringList stored;
        QStringList expected;
        for (const auto& m : bob->chat->store()->messagesBefore(pacer->user, 0, texts + 10))
            stored << m->messageId();
        for (int i = 1; i <= texts; ++i)
            expected << QString("pace-%1").arg(i);
        QCOMPARE(stored, expected);
    }

    void attachmentsReachThePeerByteForByte()
    {
        auto alice = newClient("alice");
        auto bob = newClient("bob");
        QVERIFY(alice && bob);
        QCOMPARE(code(alice->login()), QString("ok"));
        QCOMPARE(code(bob->login()), QString("ok"));
        QByteArray voiceBytes("#!AMR\n");
        for (int i = 0; i < 500; ++i)
            voiceBytes += char(i * 7);
        const QString voicePath = dir->path() + "/my voice.amr";
        QVERIFY(kit::Files::writeAtomic(voicePath, voiceBytes));
        auto voice = alice->chat->asyncSendMessage(
            kit::Message::create(bob->user, {kit::MessageBody::voice({voicePath, "audio", 3})}), nullptr);
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        auto image = alice->chat->asyncSendMessage(
            kit::Message::create(bob->user, {kit::MessageBody::image(kit::ChatImage{picture, "image", 0.6})}),
            nullptr);
        QVERIFY(alice->delivered(voice));
        QVERIFY(alice->delivered(image));
        QVERIFY(waitFor([&] { return bob->rec.received.size() == 2; }));

        // The voice file and the picture's thumbnail come at once; the picture on request.
        const auto gotVoice = bob->rec.received[0]->firstBody();
        const auto gotImage = bob->rec.received[1]->firstBody();
        QVERIFY(waitFor([&] {
            return gotVoice->attachmentDownloadStatus() == kit::DownloadStatus::Succeeded &&
                   gotImage->thumbnailDownloadStatus() == kit::DownloadStatus::Succeeded;
        }));
        QCOMPARE(kit::Files::read(gotVoice->localPath()), voiceBytes);
        QCOMPARE(gotVoice->duration(), 3);
        QVERIFY(gotVoice->localPath().endsWith(".amr"));
        QVERIFY(!gotVoice->localPath().contains("my voice"));
        const auto sentImage = image->firstBody();
        QCOMPARE(kit::Files::read(gotImage->thumbnailLocalPath()),
                 kit::Files::read(sentImage->thumbnailLocalPath()));
        QCOMPARE(QImage(gotImage->thumbnailLocalPath()).size(), QSize(240, 180));
        QCOMPARE(gotImage->attachmentDownloadStatus(), kit::DownloadStatus::Pending);
        std::optional<kit::OptionalError> fetched;
        bob->chat->asyncFetchMessage(
            bob->rec.received[1], [&](const kit::MessagePtr&, const kit::OptionalError& e) { fetched = e; });
        QVERIFY(waitFor([&] { return fetched.has_value(); }));
        QCOMPARE(code(*fetched), QString("ok"));
        QCOMPARE(kit::Files::read(gotImage->localPath()), kit::Files::read(sentImage->localPath()));
        QCOMPARE(gotImage->size(), QSizeF(640, 480));
        // Uploads carry generated names, never the local path.
        QVERIFY(!voice->firstBody()->remotePath().contains("voice"));
    }

    void loggedOffPeerGetsOneOfflineBatch()
    {
        auto alice = newClient("alice");
        auto bob = newClient("bob");
        QVERIFY(alice && bob);
        QCOMPARE(code(bob->login()), QString("ok"));
        bob->logoff();
        QCOMPARE(code(alice->login()), QString("ok"));
        // Text, voice and a picture while Bob is away.
        const QString voicePath = dir->path() + "/v.amr";
        QVERIFY(kit::Files::writeAtomic(voicePath, QByteArray("#!AMR\n") + QByteArray(300, 'v')));
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QList<kit::MessagePtr> sent{
            kit::Message::text(bob->user, "one"),
            kit::Message::create(bob->user, {kit::MessageBody::voice({voicePath, "audio", 2})}),
            kit::Message::create(bob->user,
                                 {kit::MessageBody::image(kit::ChatImage{picture, "image", 0.6})})};
        for (const auto& m : sent) {
            alice->chat->asyncSendMessage(m, nullptr);
            QVERIFY(alice->delivered(m));
        }
        QCOMPARE(code(bob->login()), QString("ok"));
        QVERIFY(waitFor([&] { return bob->rec.offlineBatches == 1; }));
        QCOMPARE(bob->rec.offline.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(bob->rec.offline[i]->messageId(), sent[i]->messageId());
        const auto voice = bob->rec.offline[1]->firstBody();
        QVERIFY(waitFor([&] { return voice->attachmentDownloadStatus() == kit::DownloadStatus::Succeeded; }));
        QCOMPARE(kit::Files::read(voice->localPath()), kit::Files::read(voicePath));
        QVERIFY(bob->rec.received.isEmpty());
    }

    void serverRestartedBothReconnect()
    {
        auto alice = newClient("alice");
        auto bob = newClient("bob");
        auto carol = newClient("carol");
        QVERIFY(alice && bob && carol);
        QCOMPARE(code(alice->login()), QString("ok"));
        QCOMPARE(code(bob->login()), QString("ok"));
        // A message kept by the server for Carol, who is away.
        auto kept = alice->send(carol->user, "kept over the restart");
        QVERIFY(alice->delivered(kept));

        QVERIFY(server->stop());
        QVERIFY(waitFor([&] { return alice->rec.has("disconnected") && bob->rec.has("disconnected"); }));
        // Texts written while the link is down stay "sending" and go out, in order, once it
        // is back.
        auto whileDown = alice->send(bob->user, "while down");
        auto andAnother = alice->send(bob->user, "and another");
        QVERIFY(server->start());
        QVERIFY(reconnectAll({alice.get(), bob.get()}));
        QVERIFY(!alice->rec.has("removed") && !bob->rec.has("removed"));
        QVERIFY(alice->delivered(whileDown));
        QVERIFY(alice->delivered(andAnother));
        QVERIFY(!alice->rec.lines.filter("sent while down").contains("sent while down 1005"));
        // Bob gets them live, or in his offline batch when Alice's session was back first.
        const auto bobGot = [&] {
            QStringList texts;
            for (const auto& m : bob->rec.offline + bob->rec.received)
                if (m->from() == alice->user)
                    texts << m->firstBody()->text();
            return texts;
        };
        QVERIFY(waitFor([&] { return bobGot().contains("and another"); }));
        QCOMPARE(bobGot(), QStringList({"while down", "and another"}));

        QCOMPARE(code(carol->login()), QString("ok"));
        QVERIFY(waitFor([&] { return carol->rec.offline.size() == 1; }));
        QCOMPARE(carol->rec.offline.first()->messageId(), kept->messageId());
    }

    // The server restarts while a text waits to go out, and the two clients come back one
    // after the other, in either order: round after round, the text reaches the peer once,
    // and the sender shows it delivered.
    void aTextWaitingOverARestartReachesThePeerOnce_data()
    {
        QTest::addColumn<bool>("senderFirst");
        QTest::addColumn<bool>("together");
        QTest::newRow("the sender comes back first") << true << false;
        QTest::newRow("the peer comes back first") << false << false;
        QTest::newRow("both at once") << true << true;
    }
    void aTextWaitingOverARestartReachesThePeerOnce()
    {
        QFETCH(bool, senderFirst);
        QFETCH(bool, together);
        constexpr int rounds = 3;
        auto alice = newClient("alice");
        auto bob = newClient("bob");
        QVERIFY(alice && bob);
        QCOMPARE(code(alice->login()), QString("ok"));
        QCOMPARE(code(bob->login()), QString("ok"));
        const auto bobGot = [&](const QString& text) {
            int copies = 0;
            for (const auto& m : bob->rec.offline + bob->rec.received)
                copies += m->firstBody()->text() == text ? 1 : 0;
            return copies;
        };
        Client* first = senderFirst ? alice.get() : bob.get();
        Client* second = senderFirst ? bob.get() : alice.get();
        for (int round = 1; round <= rounds; ++round) {
            const QString text = QString("waiting over restart %1").arg(round);
            QVERIFY(server->stop());
            QVERIFY(waitFor(
                [&] { return alice->chat->isReconnectPending() && bob->chat->isReconnectPending(); }));
            auto waiting = alice->send(bob->user, text);
            QVERIFY(server->start());
            // The kit clock stands still: each comes back only when told to.
            const auto comeBack = [](Client* c) {
                return waitFor([c] {
                    if (c->chat->isReconnectPending())
                        c->chat->retryNow();
                    return c->chat->isConnected();
                });
            };
            if (together) {
                alice->chat->retryNow();
                bob->chat->retryNow();
            }
            QVERIFY(comeBack(first));
            QVERIFY(comeBack(second));
            QVERIFY2(waitFor([&] { return bobGot(text) > 0; }, 20), qPrintable(text));
            QVERIFY(alice->delivered(waiting));
            // A later text shows that nothing more of it is on its way.
            const QString later = QString("after restart %1").arg(round);
            QVERIFY(alice->delivered(alice->send(bob->user, later)));
            QVERIFY(waitFor([&] { return bobGot(later) == 1; }));
            QCOMPARE(bobGot(text), 1);
        }
    }

    // The order that lost texts: the peer's new session is bound, the text comes while the
    // peer is not yet available (the server keeps it offline and archives it), and the
    // peer's presence comes after. Whatever the peer asks of its archive, the text arrives,
    // once.
    void aTextBeforeThePeersPresenceArrives()
    {
        auto hold = std::make_unique<PresenceHold>();
        PresenceHold* bobLink = hold.get();
        auto alice = newClient("alice");
        auto bob = newClient("bob", nullptr, std::move(hold));
        QVERIFY(alice && bob);
        QCOMPARE(code(alice->login()), QString("ok"));
        QCOMPARE(code(bob->login()), QString("ok"));
        QVERIFY(alice->delivered(alice->send(bob->user, "before the restart")));
        QVERIFY(waitFor([&] { return !bob->rec.received.isEmpty(); }));
        QVERIFY(server->stop());
        QVERIFY(waitFor([&] { return alice->chat->isReconnectPending() && bob->chat->isReconnectPending(); }));
        QVERIFY(server->start());
        bobLink->holdAtPresence = true;
        QVERIFY(waitFor([&] {
            if (bob->chat->isReconnectPending())
                bob->chat->retryNow();
            return !bobLink->held.isEmpty();
        }));
        QVERIFY(waitFor([&] {
            if (alice->chat->isReconnectPending())
                alice->chat->retryNow();
            return alice->chat->isConnected();
        }));
        QVERIFY(alice->delivered(alice->send(bob->user, "while the peer is not there")));
        bobLink->release();
        QVERIFY(waitFor([&] { return bob->chat->isConnected(); }));
        const auto copies = [&] {
            int n = 0;
            for (const auto& m : bob->rec.offline + bob->rec.received)
                n += m->firstBody()->text() == "while the peer is not there" ? 1 : 0;
            return n;
        };
        QVERIFY(waitFor([&] { return copies() > 0; }, 20));
        QVERIFY(alice->delivered(alice->send(bob->user, "later")));
        QVERIFY(waitFor([&] { return bob->chat->store()->message(bob->rec.received.last()->messageId()) &&
                                     bob->rec.received.last()->firstBody()->text() == "later"; }));
        QCOMPARE(copies(), 1);
    }

    // A server that stalls (SIGSTOP) while a text goes out: the client notices the silent
    // link, and once the server goes on the text is shown sent and reaches a plain client
    // once, whether the server takes up the session or, restarted, cannot.
    void aStalledServerNeverLeavesADeliveredTextFailed_data()
    {
        QTest::addColumn<bool>("restarted");
        QTest::newRow("the session is taken up") << false;
        QTest::newRow("the server restarted meanwhile") << true;
    }
    void aStalledServerNeverLeavesADeliveredTextFailed()
    {
        QFETCH(bool, restarted);
        auto alice = newClient("alice");
        auto bob = newClient("bob");
        QVERIFY(alice && bob);
        QCOMPARE(code(alice->login()), QString("ok"));
        QCOMPARE(code(bob->login()), QString("ok"));
        // A plain client keeps every copy it gets (it stays up while its session lives).
        const QString plainUser = kit::XmppAddress::localPart(server->freshUser("plain"));
        QVERIFY(server->registerUser(plainUser, "pw-" + plainUser));
        RawClient plain(*server, plainUser, "pw-" + plainUser);
        QVERIFY(waitFor([&] { return plain.up; }));
        plain.link.send("<presence/>");
        QVERIFY(plain.sync());
        QVERIFY(server->suspend());
        bool suspended = true;
        const auto resume = qScopeGuard([&] {
            if (suspended)
                server->resume();
        });
        auto stalled = alice->send(bob->user, "through the stall");
        auto toPlain = alice->send(plainUser, "to a plain client");
        // The keepalive finds the link silent; the next attempt waits on the stopped server.
        clock->advance(kit::XmppChatManager::keepaliveInterval);
        clock->advance(kit::XmppChatManager::keepaliveTimeout);
        QVERIFY(waitFor([&] { return alice->rec.has("disconnected"); }));
        QVERIFY(reconnectUntil({alice.get()}, [&] { return !alice->chat->isReconnectPending(); }));
        QCOMPARE(stalled->deliveryState(), kit::MessageDeliveryState::Delivering);
        QVERIFY(server->resume());
        suspended = false;
        if (restarted) {
            QVERIFY(server->stop());
            QVERIFY(server->start());
        }
        QVERIFY(reconnectAll({alice.get(), bob.get()}));
        QVERIFY(alice->delivered(stalled));
        QVERIFY(waitFor([&] { return bob->rec.has("message through the stall"); }));
        auto after = alice->send(bob->user, "after the stall");
        QVERIFY(alice->delivered(after));
        QVERIFY(waitFor([&] { return bob->rec.has("message after the stall"); }));
        QCOMPARE(bob->rec.lines.count("message through the stall"), 1);
        QVERIFY(!alice->rec.has("sent through the stall 1005"));
        QCOMPARE(alice->rec.lines.filter("sent through the stall"),
                 QStringList({"sent through the stall ok"}));
        QVERIFY(alice->delivered(toPlain));
        if (restarted)
            return;
        // Taken up, the session carries each text once, even to a client that keeps copies.
        QVERIFY(alice->delivered(alice->send(plainUser, "after it")));
        const auto copies = [&](const QString& id) {
            return plain.received.filter("id=\"" + id + "\"").filter("<message").size();
        };
        QVERIFY(waitFor([&] { return plain.received.filter("after it").size() == 1; }));
        QCOMPARE(copies(toPlain->messageId()), 1);
    }

    void accountDeletedWhileServerDownIsReportedRemoved()
    {
        auto alice = newClient("alice");
        QVERIFY(alice);
        QCOMPARE(code(alice->login()), QString("ok"));
        QVERIFY(server->stop());
        QVERIFY(server->deleteUser(kit::XmppAddress::localPart(alice->user)));
        QVERIFY(server->start());
        QVERIFY(reconnectUntil({alice.get()}, [&] { return alice->rec.has("removed"); }));
        QVERIFY(!alice->chat->loginInfo());
    }

    void logInAnswersAndConflict()
    {
        auto alice = newClient("alice");
        QVERIFY(alice);
        auto wrong = client(alice->user, "not-the-password");
        QCOMPARE(code(wrong->login()), QString("1003"));
        // Nobody listens on a port just freed.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        kit::XmppChatManager unreachable({server->host(), closedPort, ProsodyServer::domain, "kthotspot", {}},
                                         std::make_unique<kit::StropheTransport>(), dir->path() + "/u");
        std::optional<kit::OptionalError> answer;
        unreachable.asyncLogin(alice->user, alice->password,
                               [&](const QJsonObject&, const kit::OptionalError& e) { answer = e; });
        QVERIFY(waitFor([&] { return answer.has_value(); }));
        QCOMPARE(code(*answer), QString("1005"));

        // The same account logging in elsewhere ends the first session.
        QCOMPARE(code(alice->login()), QString("ok"));
        auto elsewhere = client(alice->user, alice->password);
        QCOMPARE(code(elsewhere->login()), QString("ok"));
        QVERIFY(waitFor([&] { return alice->rec.has("otherDevice"); }));
        QVERIFY(!alice->chat->loginInfo());
        QVERIFY(elsewhere->chat->isConnected());

        // A message to an unknown account ends failed.
        auto lost = elsewhere->send("nobody-" + alice->user, "anyone?");
        QVERIFY(waitFor([&] { return lost->deliveryState() == kit::MessageDeliveryState::Failed; }));
    }

    void rawClientBadStanzasAreDroppedOthersKept()
    {
        auto alice = newClient("alice");
        const QString mallory = server->freshUser("mallory");
        QVERIFY(alice && server->registerUser(mallory, "pw-m"));
        QCOMPARE(code(alice->login()), QString("ok"));
        kit::StropheTransport raw;
        bool up = false;
        QObject::connect(&raw, &kit::XmppTransport::connected, [&] { up = true; });
        raw.open({mallory + "@localhost/raw", "pw-m", server->host(), server->port()});
        QVERIFY(waitFor([&] { return up; }));
        const QString to = kit::XmppAddress::bareJid(alice->user, ProsodyServer::domain);
        auto msg = [&](const QString& id, const QString& inner) {
            return QString("<message type=\"chat\" to=\"%1\" id=\"%2\">%3</message>").arg(to, id, inner);
        };
        const QString payload = "<payload xmlns=\"urn:kthotspot:chat:1\" ";
        raw.send(msg("b1", "<body>x</body>" + payload + "kind=\"sticker\"/>"));
        raw.send(
            msg("b2", "<body>x</body>" + payload + "kind=\"location\" latitude=\"1e999\" longitude=\"0\"/>"));
        raw.send(msg("b3",
                     "<body>x</body>" + payload + "kind=\"image\" url=\"file:///etc/passwd\" bytes=\"1\"/>"));
        raw.send(msg("b4", "<body>x</body>" + payload + "kind=\"text\"><ext>not json</ext></payload>"));
        raw.send(msg("b5", "<body>x</body>" + payload + "kind=\"text\" from=\"someone\"/>"));
        raw.send(msg("b6", "<body/>"));
        // What other clients send: no type, and a text past the limit (kept, cut).
        raw.send(QString("<message to=\"%1\" id=\"plain\"><body>no type</body></message>").arg(to));
        raw.send(msg("long", "<body>" + QString(20000, 'a') + "</body>"));
        raw.send(msg("good", "<body>still here</body>"));
        QVERIFY(waitFor([&] { return alice->rec.has("message still here"); }));
        QCOMPARE(alice->rec.received.size(), 3);
        QVERIFY(alice->chat->isConnected());
        for (const QString id : {"b1", "b2", "b3", "b4", "b5", "b6"})
            QVERIFY(!alice->chat->store()->message(id));
        QCOMPARE(alice->chat->store()->message("plain")->firstBody()->text(), QString("no type"));
        QCOMPARE(alice->chat->store()->message("long")->firstBody()->text(),
                 QString(4095, 'a') + QChar(0x2026));
        // The sender is the account the server stamped.
        for (const kit::MessagePtr& m : alice->rec.received)
            QCOMPARE(m->from(), mallory);
    }

    // Another user's answers with the ids our requests would have (a counter's) reach us
    // through the server while the app is busy; none confirms a message that the server
    // refuses.
    void forgedPingAnswersConfirmNothing()
    {
        auto link = std::make_unique<HeldTransport>();
        HeldTransport* gate = link.get();
        auto alice = newClient("alice", nullptr, std::move(link));
        auto mallory = rawClient("mallory");
        QVERIFY(alice && mallory);
        QCOMPARE(code(alice->login()), QString("ok"));
        const QString to = kit::XmppAddress::bareJid(alice->user, ProsodyServer::domain) + "/kthotspot";
        gate->holding = true;
        constexpr int forged = 40;
        for (int i = 1; i <= forged; ++i)
            for (const char* prefix : {"p", "u"})
                mallory->link.send(
                    QString("<iq type=\"result\" id=\"%1%2\" to=\"%3\"/>").arg(prefix).arg(i).arg(to));
        QVERIFY(waitFor([&] { return gate->held.filter("type=\"result\"").size() >= 2 * forged; }));
        auto lost = alice->send("nobody-" + alice->user, "anyone?");
        gate->release();
        QVERIFY(waitFor([&] { return lost->deliveryState() == kit::MessageDeliveryState::Failed; }));
        QVERIFY(!alice->rec.has("sent anyone? ok"));
        // The session goes on: a message to a real account is confirmed.
        auto bob = newClient("bob");
        QVERIFY(bob);
        QVERIFY(alice->delivered(alice->send(bob->user, "still here")));
    }

    // A peer's delay stamp never sets its message's time; the server's, on a message kept
    // while the user was away, does (and is never later than now).
    void peersCannotSetTheirMessagesTime()
    {
        clock->setNow(double(QDateTime::currentSecsSinceEpoch()));
        auto bob = newClient("bob");
        auto mallory = rawClient("mallory");
        QVERIFY(bob && mallory);
        QCOMPARE(code(bob->login()), QString("ok"));
        const QString to = kit::XmppAddress::bareJid(bob->user, ProsodyServer::domain);
        auto message = [&](const QString& id, const QString& text) {
            return QString(
                       "<message type=\"chat\" to=\"%1\" id=\"%2\"><body>%3</body>"
                       "<delay xmlns=\"urn:xmpp:delay\" from=\"localhost\" stamp=\"2099-01-01T00:00:00Z\"/>"
                       "</message>")
                .arg(to, id, text);
        };
        mallory->link.send(message("t1", "live"));
        QVERIFY(waitFor([&] { return bob->rec.has("message live"); }));
        QCOMPARE(bob->rec.received.first()->timestamp(), qint64(clock->now() * 1000));

        bob->logoff();
        const qint64 sentAt = QDateTime::currentSecsSinceEpoch() * 1000;
        mallory->link.send(message("t2", "kept"));
        QVERIFY(mallory->sync());
        clock->setNow(double(QDateTime::currentSecsSinceEpoch() + 1));
        QCOMPARE(code(bob->login()), QString("ok"));
        QVERIFY(waitFor([&] { return bob->rec.offlineBatches == 1; }));
        const qint64 stamp = bob->rec.offline.first()->timestamp();
        QVERIFY2(stamp >= sentAt && stamp <= qint64(clock->now() * 1000), qPrintable(QString::number(stamp)));
    }

    // What the server does not take waits in the process only up to a bound (a flood of
    // stanzas from one client once grew its process to gigabytes): a link that stops
    // reading is lost instead.
    void unsentStanzasAreBounded()
    {
        auto mallory = rawClient("mallory");
        QVERIFY(mallory);
        bool lost = false;
        QObject::connect(&mallory->link, &kit::XmppTransport::closed,
                         [&](kit::XmppCloseReason reason) { lost = reason == kit::XmppCloseReason::Lost; });
        QVERIFY(server->suspend());
        const std::unique_ptr<ProsodyServer, bool (*)(ProsodyServer*)> resume(
            server, [](ProsodyServer* s) { return s->resume(); });
        const QString stanza =
            QString("<message type=\"chat\" to=\"nobody@localhost\"><body>%1</body></message>")
                .arg(QString(8000, 'x'));
        qint64 queued = 0;
        while (!lost && queued < 64 * 1024 * 1024) {
            for (int i = 0; i < 32; ++i) {
                mallory->link.send(stanza);
                queued += stanza.size();
            }
            QCoreApplication::processEvents();
        }
        QVERIFY(waitFor([&] { return lost; }));
    }

    void secretsStayOutOfTheLog()
    {
        QStringList captured;
        QMutex capturedLock;
        kit::Log::setSink([&](const QString& line) {
            QMutexLocker lock(&capturedLock);
            captured << line;
        });
        const bool privateLog = kit::Log::privateContentEnabled();
        kit::Log::setPrivateContentEnabled(false);
        const QString user = server->freshUser("sentinel");
        const QString password = "Sentinel-Password-7731";
        QVERIFY(server->registerUser(user, password));
        auto alice = client(user, password);
        auto bob = newClient("bob");
        auto wrong = client(user, "Sentinel-Wrong-Password-4412");
        QCOMPARE(code(wrong->login()), QString("1003"));
        QCOMPARE(code(alice->login()), QString("ok"));
        QCOMPARE(code(bob->login()), QString("ok"));
        auto m = alice->send(bob->user, "Sentinel-Text-5589");
        QVERIFY(alice->delivered(m));
        // An upload: its slot's authorisation never reaches the log.
        const QString voicePath = dir->path() + "/s.amr";
        QVERIFY(kit::Files::writeAtomic(voicePath, QByteArray("#!AMR\n") + QByteArray(100, 's')));
        auto voice = alice->chat->asyncSendMessage(
            kit::Message::create(bob->user, {kit::MessageBody::voice({voicePath, "audio", 1})}), nullptr);
        QVERIFY(alice->delivered(voice));
        QVERIFY(waitFor([&] { return bob->rec.has("message Sentinel-Text-5589"); }));
        alice.reset();
        bob.reset();
        wrong.reset();
        kit::Log::setSink(nullptr);
        kit::Log::setPrivateContentEnabled(privateLog);
        QMutexLocker lock(&capturedLock);
        const QString all = captured.join('\n');
        for (const QString& secret :
             {password, QString("Sentinel-Wrong-Password-4412"), QString("Sentinel-Text-5589")})
            QVERIFY2(!all.contains(secret), qPrintable(secret));
    }
};

// The stand-in program keeps its Prosody on one client port from run to run: a second
// instance of the app, which read the port at its start, reconnects after ./run starts
// again. A process of its own: the shared server takes the port it prefers when it first
// starts.
class TestProsodyClientPort : public QObject {
    Q_OBJECT
private slots:
    void thePreferredPortIsUsed()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        ProsodyServer::preferClientPort(port);
        QString error;
        ProsodyServer* server = ProsodyServer::shared(&error);
        QVERIFY2(server, qPrintable(error));
        QCOMPARE(server->port(), port);
    }
};

KT_TEST(TestXmppProsody)
KT_TEST(TestProsodyClientPort)
#include "tst_XmppProsody.moc"
