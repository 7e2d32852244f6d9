#include "kit/core/Clock.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "kit/messaging/XmppStanza.h"
#include "kit/messaging/XmppStreams.h"
#include "support/HostileXmppServer.h"
#include "support/OnOwnThread.h"
#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using kt::test::HostileXmppServer;

namespace {

constexpr const char* domain = "localhost";

QString code(const kit::OptionalError& e)
{
    return e ? QString::number(e->code) : QStringLiteral("ok");
}

class Recorder : public kit::ChatManagerDelegate {
public:
    QStringList lines;
    void didReceiveMessage(const kit::MessagePtr& m) override { lines << "message " + m->messageId(); }
    void didConnectionStateChanged(kit::ConnectionState s) override
    {
        lines << (s == kit::ConnectionState::Connected ? "connected" : "disconnected");
    }
};

}  // namespace

// The XMPP client over libstrophe against a server that turns hostile once the client is
// in: what it sends must neither crash the client nor leave it deaf.
class TestXmppHostileServer : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<HostileXmppServer> server;
    std::unique_ptr<kit::XmppChatManager> chat;
    Recorder rec;

    kit::OptionalError login(const QString& password = QStringLiteral("secret"))
    {
        std::optional<kit::OptionalError> answer;
        chat->asyncLogin(QStringLiteral("alice"), password,
                         [&](const QJsonObject&, const kit::OptionalError& e) { answer = e; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, kt::test::kWaitMs))
            return kit::ChatError{-1, "no answer"};
        return *answer;
    }
    // A chat message from the peer bob, as the server routes it.
    QByteArray fromBob(const QString& text) const
    {
        auto message = kit::Message::text(QStringLiteral("alice"), text);
        std::optional<kit::XmlElement> stanza =
            kit::XmlElement::parse(kit::XmppStanza::message(*message, server->boundJid()));
        stanza->attributes.append({QStringLiteral("from"),
                                   kit::XmppAddress::bareJid(QStringLiteral("bob"), domain) + "/kthotspot"});
        return stanza->toXml().toUtf8();
    }
    bool received(const QString& id) const { return rec.lines.contains("message " + id); }

private slots:
    void init()
    {
        clock = std::make_unique<kit::VirtualClock>();
        dir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<HostileXmppServer>();
        QVERIFY(server->listen());
        chat = std::make_unique<kit::XmppChatManager>(
            kit::XmppSettings{server->host(), server->port(), domain, "kthotspot", {}},
            std::make_unique<kit::StropheTransport>(), dir->path());
        rec.lines.clear();
        chat->addDelegate(&rec);
    }
    void cleanup()
    {
        chat.reset();
        server.reset();
        clock.reset();
    }

    // A stanza nested deeper than any stanza needs is dropped, however deep (a million
    // levels once overflowed the stack of the thread reading it), and the stream goes on.
    void deepStanzaIsDroppedAndTheStreamGoesOn_data()
    {
        QTest::addColumn<int>("levels");
        QTest::newRow("just past what is kept") << 40;
        QTest::newRow("a million levels") << 1'000'000;
    }
    void deepStanzaIsDroppedAndTheStreamGoesOn()
    {
        QFETCH(int, levels);
        QCOMPARE(code(login()), QString("ok"));
        server->send(server->nestedMessage(kit::XmppAddress::bareJid("bob", domain) + "/kthotspot", levels));
        const QByteArray after = fromBob("after");
        server->send(after);
        const QString afterId = kit::XmlElement::parse(QString::fromUtf8(after))->attribute("id");
        QTRY_VERIFY(received(afterId));
        QVERIFY(!received("deep"));
        QVERIFY(chat->isConnected());
        QCOMPARE(server->connections(), 1);
    }

    // libstrophe answers XML it cannot read with a stream error and keeps the stream, deaf
    // to everything after: the client closes it at once and reconnects, without waiting
    // for the keepalive to notice.
    void malformedXmlClosesTheStreamAndTheClientReconnects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a tag") << QByteArray("<message><<<");
        QTest::newRow("end tag of no element") << QByteArray("<message></iq>");
        QTest::newRow("document type") << QByteArray("<!DOCTYPE x [<!ENTITY a 'b'>]>");
    }
    void malformedXmlClosesTheStreamAndTheClientReconnects()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(code(login()), QString("ok"));
        server->send(bytes);
        QTRY_VERIFY(rec.lines.contains("disconnected"));
        QVERIFY(chat->isReconnectPending());
        clock->advance(1);
        QTRY_VERIFY(chat->isConnected());
        QCOMPARE(server->sessions(), 2);
        // The new stream carries messages again.
        server->send(fromBob("again"));
        QTRY_COMPARE(rec.lines.filter("message ").size(), 1);
    }

    // The password never goes out as PLAIN on a stream without TLS, loopback included;
    // SCRAM, which never shows it, logs in.
    void plainIsNeverSentWithoutTls_data()
    {
        QTest::addColumn<QStringList>("mechanisms");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("sent");
        const QString unreachable = QString::number(kit::ChatError::ServerNotReachable);
        QTest::newRow("PLAIN only") << QStringList{"PLAIN"} << unreachable << QByteArray();
        QTest::newRow("PLAIN first, then SCRAM-SHA-1")
            << QStringList{"PLAIN", "SCRAM-SHA-1"} << "ok" << QByteArray("SCRAM-SHA-1");
        QTest::newRow("SCRAM-SHA-256") << QStringList{"SCRAM-SHA-256"} << "ok" << QByteArray("SCRAM-SHA-256");
    }
    void plainIsNeverSentWithoutTls()
    {
        QFETCH(QStringList, mechanisms);
        QFETCH(QString, answer);
        QFETCH(QByteArray, sent);
        server->setMechanisms(mechanisms);
        QCOMPARE(code(login()), answer);
        QVERIFY(!server->received().contains("PLAIN"));
        QVERIFY(!server->received().contains(QByteArray("\0alice\0secret", 13).toBase64()));
        if (!sent.isEmpty())
            QVERIFY(server->received().contains("mechanism=\"" + sent + "\"") ||
                    server->received().contains("mechanism='" + sent + "'"));
    }

    // A server floods the client while its GUI thread takes nothing: the stream stops
    // reading once the bound waits for the GUI thread, the rest waits on the link, and once
    // the GUI thread goes on every message comes, in the order sent.
    void aFloodWaitsOnTheLinkWhileTheGuiThreadIsHeld()
    {
        kt::test::OnOwnThread<HostileXmppServer> flooding;  // goes on while this thread is held
        bool listening = false;
        quint16 port = 0;
        flooding.run([&](HostileXmppServer& s) {
            listening = s.listen();
            port = s.port();
        });
        QVERIFY(listening);
        auto link = std::make_unique<kit::StropheTransport>();
        const kit::StropheTransport* transport = link.get();
        chat = std::make_unique<kit::XmppChatManager>(
            kit::XmppSettings{"127.0.0.1", port, domain, "kthotspot", {}}, std::move(link),
            dir->path() + "/flooded");
        chat->addDelegate(&rec);
        QCOMPARE(code(login()), QString("ok"));

        const int bound = kit::XmppStreams::maxWaitingStanzas;
        const int count = 3 * bound;
        flooding.run([count](HostileXmppServer& s) {
            s.flood(count, [to = s.boundJid().toUtf8()](int i) {
                const QByteArray n = QByteArray::number(i);
                return "<message type='chat' id='flood-" + n + "' from='bob@localhost/kthotspot' to='" + to +
                       "'><body>" + n + "</body></message>";
            });
        });
        QDeadlineTimer held(kt::test::kWaitMs);
        while (transport->mostStanzasWaiting() < bound && !held.hasExpired())
            QThread::msleep(1);
        QCOMPARE(transport->mostStanzasWaiting(), bound);

        QStringList sent;
        for (int i = 0; i < count; ++i)
            sent << "message flood-" + QString::number(i);
        QTRY_COMPARE(rec.lines.filter("message ").size(), count);
        QCOMPARE(rec.lines.filter("message "), sent);
        QCOMPARE(transport->mostStanzasWaiting(), bound);
        QVERIFY(chat->isConnected());
    }
};

KT_TEST(TestXmppHostileServer)
#include "tst_XmppHostileServer.moc"
