#include "ChatCallbacks.h"
#include "kit/core/Clock.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "kit/messaging/XmppStanza.h"
#include "kit/messaging/XmppStreams.h"
#include "support/HostileXmppServer.h"
#include "support/OnOwnThread.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using kt::test::HostileXmppServer;
Q_DECLARE_METATYPE(HostileXmppServer::ResumeAnswer)

namespace {

constexpr const char* domain = "localhost";

class HostileRecorder : public kit::ChatManagerDelegate {
public:
    QStringList lines;
    QStringList offline;  // the ids of the offline batch, in the order told
    void didReceiveMessage(const kit::MessagePtr& m) override { lines << "message " + m->messageId(); }
    void willReceiveOfflineMessages() override { lines << "willOffline"; }
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& part) override
    {
        lines << "offline " + QString::number(part.size());
        for (const kit::MessagePtr& m : part)
            offline << m->messageId();
    }
    void didFinishedReceiveOfflineMessages(const QList<kit::MessagePtr>&) override { lines << "offlineDone"; }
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
    HostileRecorder rec;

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
    // `head`, filled with 'x' up to one byte past the bound on a stanza's size, then `tail`.
    static QByteArray pastTheBound(const QByteArray& head, const QByteArray& tail = {})
    {
        return head + QByteArray(kit::XmppStreams::maxStanzaBytes + 1 - head.size() - tail.size(), 'x') +
               tail;
    }
    // An element's names and attribute names, nested, without values or texts.
    static QString shapeOf(const kit::XmlElement& e)
    {
        QStringList attributes;
        for (const auto& a : e.attributes)
            attributes << a.first;
        attributes.sort();
        QStringList children;
        for (const kit::XmlElement& c : e.children)
            children << shapeOf(c);
        const QString shape = e.name + "[" + attributes.join(',') + "]";
        return children.isEmpty() ? shape : shape + "(" + children.join(' ') + ")";
    }
    // How many times the server got the message `id`.
    static int copies(const QList<kit::XmlElement>& stanzas, const QString& id)
    {
        return int(std::count_if(stanzas.cbegin(), stanzas.cend(), [&id](const kit::XmlElement& e) {
            return e.name == QLatin1String("message") && e.attribute("id") == id;
        }));
    }
    // The chat over the real transport to a server on `port` (on a thread of its own).
    const kit::StropheTransport* chatOn(quint16 port, const QString& folder)
    {
        auto link = std::make_unique<kit::StropheTransport>();
        const kit::StropheTransport* transport = link.get();
        chat = std::make_unique<kit::XmppChatManager>(
            kit::XmppSettings{"127.0.0.1", port, domain, "kthotspot", {}}, std::move(link),
            dir->path() + folder);
        chat->addDelegate(&rec);
        return transport;
    }
    // Holds the GUI thread until the stream stops reading for it (or the wait is over).
    static void holdUntilTheLinkWaits(const kit::StropheTransport& transport)
    {
        QDeadlineTimer held(kt::test::kWaitMs);
        while (transport.mostStanzasWaiting() < kit::XmppStreams::maxWaitingStanzas && !held.hasExpired())
            QThread::msleep(1);
    }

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
        rec.offline.clear();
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
    // for the keepalive to notice. So too when markup between stanzas passes the bound on a
    // stanza's size: there is no stanza to pass over.
    void malformedXmlClosesTheStreamAndTheClientReconnects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a tag") << QByteArray("<message><<<");
        QTest::newRow("end tag of no element") << QByteArray("<message></iq>");
        QTest::newRow("document type") << QByteArray("<!DOCTYPE x [<!ENTITY a 'b'>]>");
        QTest::newRow("a comment past the bound") << pastTheBound("<!--");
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

    // The link is lost while texts wait for the server's word, and the client asks the
    // server to take the session up: whatever it answers, or when it never does, the
    // client ends on a session that is up, and each text goes out once more on it, with its
    // id, and is shown sent. Only a session truly taken up goes without a new one (and its
    // initial presence).
    void aResumptionEndsOnASessionWhateverTheServerAnswers_data()
    {
        using Answer = HostileXmppServer::ResumeAnswer;
        QTest::addColumn<Answer>("answer");
        QTest::newRow("taken up") << Answer::Resumed;
        QTest::newRow("refused with a cause") << Answer::FailedWithCause;
        QTest::newRow("resumed, naming another session") << Answer::OtherPrevid;
        QTest::newRow("resumed, with a count that is no number") << Answer::CountNotANumber;
        QTest::newRow("refused without a cause") << Answer::FailedWithoutCause;
        QTest::newRow("never answered") << Answer::None;
    }
    void aResumptionEndsOnASessionWhateverTheServerAnswers()
    {
        using Answer = HostileXmppServer::ResumeAnswer;
        QFETCH(Answer, answer);
        server->setStreamManagement(true);
        server->setResumeAnswer(answer);
        QCOMPARE(code(login()), QString("ok"));
        QTRY_VERIFY(server->received().contains("urn:xmpp:sm:3"));
        server->setAnswerPings(false);
        const QList<kit::MessagePtr> texts{chat->asyncSendMessage(kit::Message::text("bob", "one"), nullptr),
                                           chat->asyncSendMessage(kit::Message::text("bob", "two"), nullptr)};
        QTRY_VERIFY(copies(server->stanzas(), texts.last()->messageId()) == 1);
        server->dropClient();
        QTRY_VERIFY(chat->isReconnectPending());
        const qsizetype before = server->stanzas().size();
        server->setAnswerPings(true);
        clock->advance(kit::XmppChatManager::firstReconnectInterval);
        QTRY_COMPARE(server->resumeRequests(), 1);
        if (answer == Answer::None) {
            clock->advance(kit::StropheTransport::sessionDeadline);
            QTRY_VERIFY(chat->isReconnectPending());
            clock->advance(clock->nextDueIn());
        }
        QTRY_VERIFY(chat->isConnected());
        for (const kit::MessagePtr& m : texts)
            QTRY_COMPARE(m->deliveryState(), kit::MessageDeliveryState::Delivered);
        const QList<kit::XmlElement> after = server->stanzas().mid(before);
        for (const kit::MessagePtr& m : texts)
            QCOMPARE(copies(after, m->messageId()), 1);
        const bool takenUp = answer == Answer::Resumed;
        QCOMPARE(server->sessions(), takenUp ? 1 : 2);
        const auto presence = [](const kit::XmlElement& e) { return e.name == QLatin1String("presence"); };
        QCOMPARE(std::count_if(after.cbegin(), after.cend(), presence), takenUp ? 0 : 1);
        QCOMPARE(rec.lines.filter("connected"), QStringList({"disconnected", "connected"}));
    }

    // libstrophe counts what it sends from the server's <enabled/> on, the server from the
    // <enable/> it read: a stanza sent in between (here the archive query that a session
    // with history sends first) was counted by the server alone, and on a resumption
    // libstrophe took the server's count to cover a text lost on the link, which never went
    // out again and was shown delivered. Nothing goes out before <enabled/>.
    void aTextLostOnTheLinkIsSentAgainWhenTheSessionIsTakenUp()
    {
        using Answer = HostileXmppServer::ResumeAnswer;
        server->setStreamManagement(true);
        QCOMPARE(code(login()), QString("ok"));
        server->send(fromBob("history"));
        QTRY_COMPARE(rec.lines.filter("message ").size(), 1);
        // A new session (the server lost the old one), whose <enable/> is answered late.
        server->setEnabledLate(true);
        server->setResumeAnswer(Answer::FailedWithCause);
        server->dropClient();
        QTRY_VERIFY(chat->isReconnectPending());
        clock->advance(clock->nextDueIn());
        QTRY_VERIFY(chat->isConnected());
        QCOMPARE(server->sessions(), 2);

        server->setLosing(true);
        const kit::MessagePtr text = chat->asyncSendMessage(kit::Message::text("bob", "lost"), nullptr);
        QTRY_VERIFY(server->lost().contains(text->messageId().toUtf8()));
        server->dropClient();
        QTRY_VERIFY(chat->isReconnectPending());
        server->setLosing(false);
        server->setResumeAnswer(Answer::Resumed);
        clock->advance(clock->nextDueIn());
        QTRY_VERIFY(chat->isConnected());
        QCOMPARE(server->sessions(), 2);
        QTRY_COMPARE(text->deliveryState(), kit::MessageDeliveryState::Delivered);
        QCOMPARE(copies(server->stanzas(), text->messageId()), 1);
    }

    // A server that takes the connection and then says nothing: the attempt ends by the
    // deadline, at log-in as on reconnection, and the next one follows the back-off. One
    // ended so before the server answered (a server stalled, or starting) leaves the lost
    // session to the next, which takes it up: a text the server took, whose answer the link
    // lost, goes out once. (One whose request to take the session up went unanswered starts
    // a new session: "never answered" above.)
    void aSilentServerEndsTheAttemptByTheDeadline()
    {
        server->setSilent(true);
        std::optional<kit::OptionalError> answer;
        chat->asyncLogin("alice", "secret",
                         [&](const QJsonObject&, const kit::OptionalError& e) { answer = e; });
        QTRY_COMPARE(server->connections(), 1);
        clock->advance(kit::StropheTransport::sessionDeadline - 1);
        QCoreApplication::processEvents();
        QVERIFY(!answer);
        clock->advance(1);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(code(*answer), QString::number(kit::ChatError::ServerNotReachable));

        server->setSilent(false);
        server->setStreamManagement(true);
        QCOMPARE(code(login()), QString("ok"));
        server->setWithholding(true);
        const kit::MessagePtr text = chat->asyncSendMessage(kit::Message::text("bob", "once"), nullptr);
        // The server took the text and the ping after it, and answered into the void.
        const auto tookTextAndPing = [&] {
            const QList<kit::XmlElement>& got = server->stanzas();
            const auto isText = [&](const kit::XmlElement& e) {
                return e.attribute("id") == text->messageId();
            };
            const auto isPing = [](const kit::XmlElement& e) {
                return e.hasChildInNamespace(QString::fromLatin1(kit::XmppStanza::pingNamespace));
            };
            const auto at = std::find_if(got.cbegin(), got.cend(), isText);
            return at != got.cend() && std::any_of(at, got.cend(), isPing);
        };
        QTRY_VERIFY(tookTextAndPing());
        server->setSilent(true);
        server->dropClient();
        server->setWithholding(false);
        QTRY_VERIFY(chat->isReconnectPending());
        clock->advance(kit::XmppChatManager::firstReconnectInterval);
        QTRY_COMPARE(server->connections(), 3);
        QVERIFY(!chat->isReconnectPending());
        clock->advance(kit::StropheTransport::sessionDeadline);
        QTRY_VERIFY(chat->isReconnectPending());
        server->setSilent(false);
        clock->advance(clock->nextDueIn());
        QTRY_VERIFY(chat->isConnected());
        QCOMPARE(server->resumeRequests(), 1);
        QCOMPARE(server->sessions(), 1);
        QTRY_COMPARE(text->deliveryState(), kit::MessageDeliveryState::Delivered);
        QCOMPARE(copies(server->stanzas(), text->messageId()), 1);
    }

    // A server that breaks every stream soon after log-in is tried less and less often:
    // the waits between attempts double up to a minute rather than staying at a second.
    void aServerThatBreaksEveryStreamIsTriedLessAndLessOften()
    {
        QCOMPARE(code(login()), QString("ok"));
        QList<double> waits;
        for (const double step : {1, 2, 4, 8, 16, 32, 60, 60}) {
            QTRY_VERIFY(chat->isConnected());
            server->send("<message><<<");
            QTRY_VERIFY(chat->isReconnectPending());
            waits << clock->nextDueIn();
            QVERIFY2(waits.last() >= step / 2 - 1e-6 && waits.last() <= step + 1e-6,
                     qPrintable(QString::number(waits.last())));
            clock->advance(waits.last());
        }
        QTRY_VERIFY(chat->isConnected());
        QCOMPARE(server->sessions(), 9);
    }

    // A stanza within the bound on its size, too large for the client to read: dropped,
    // and the stream goes on.
    void aLargeStanzaWithinItsBoundIsDroppedAndTheStreamGoesOn()
    {
        QCOMPARE(code(login()), QString("ok"));
        const QByteArray head("<message type='chat' id='big' from='bob@localhost/kthotspot'><body>");
        const QByteArray tail("</body></message>");
        server->send(head + QByteArray(kit::XmppStreams::maxStanzaBytes - head.size() - tail.size(), 'x') +
                     tail);
        server->send(fromBob("after"));
        QTRY_COMPARE(rec.lines.filter("message ").size(), 1);
        QVERIFY(!received("big"));
        QVERIFY(chat->isConnected());
        QCOMPARE(server->connections(), 1);
    }

    // A stanza past the bound on its size (a message too large that the archive hands
    // back) is passed over: it is told as too large, never as a stanza, with its elements
    // and their attributes as far as it came (an archive result by its id); stream
    // management counts it as the server does, and the stream reads on after it. One that
    // never ends leaves the stream deaf, its memory bounded, until the keepalive reconnects.
    void aStanzaPastItsBoundIsPassedOver_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("ends");
        const QByteArray result =
            "<message from='alice@localhost' to='alice@localhost/kthotspot' id='r1'>"
            "<result xmlns='urn:xmpp:mam:2' id='A1' queryid='q1'><forwarded xmlns='urn:xmpp:forward:0'>"
            "<delay xmlns='urn:xmpp:delay' stamp='2026-01-01T00:00:00Z'/>"
            "<message type='chat' id='big' from='bob@localhost/kthotspot'";
        const QByteArray end = "</forwarded></result></message>";
        const QString shape = "message[from,id,to](result[id,queryid](forwarded[](delay[stamp] %1)))";
        QTest::newRow("at its last byte") << pastTheBound(result + "><body>", "</body></message>" + end)
                                          << shape.arg("message[from,id,type](body[])") << true;
        QTest::newRow("in a text") << pastTheBound(result + "><body>") + "</body></message>" + end
                                   << shape.arg("message[from,id,type](body[])") << true;
        QTest::newRow("in an attribute")
            << pastTheBound(result + " x='") + "'/>" + end << shape.arg("message[from,id,type]") << true;
        QTest::newRow("a text without end")
            << pastTheBound(result + "><body>") << shape.arg("message[from,id,type](body[])") << false;
        QTest::newRow("a start tag without end")
            << pastTheBound("<message type='chat' id='big' from='") << "message[id,type]" << false;
    }
    void aStanzaPastItsBoundIsPassedOver()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shape);
        QFETCH(bool, ends);
        server->setStreamManagement(true);
        const kit::StropheTransport* transport = chatOn(server->port(), "/passed");
        QStringList tooLarge;
        QStringList stanzas;
        QObject::connect(transport, &kit::XmppTransport::stanzaTooLarge,
                         [&](const QString& opening) { tooLarge << opening; });
        QObject::connect(transport, &kit::XmppTransport::stanzaReceived,
                         [&](const QString& xml) { stanzas << xml; });
        QCOMPARE(code(login()), QString("ok"));
        server->send(bytes);
        const QByteArray after = fromBob("after");
        server->send(after);
        QTRY_COMPARE(tooLarge.size(), 1);
        const std::optional<kit::XmlElement> opening = kit::XmlElement::parse(tooLarge.first());
        QVERIFY2(opening, qPrintable(tooLarge.first().left(2000)));
        QCOMPARE(shapeOf(*opening), shape);
        if (const kit::XmlElement* r =
                opening->child("result", QString::fromLatin1(kit::XmppStanza::archiveNamespace)))
            QCOMPARE(r->attribute("id"), QString("A1"));
        const QString afterId = kit::XmlElement::parse(QString::fromUtf8(after))->attribute("id");
        if (ends) {
            QTRY_VERIFY(received(afterId));
            server->requestCount();
            QTRY_COMPARE(server->clientCount().value_or(0), server->stanzasToClient());
            QCOMPARE(server->connections(), 1);
        } else {
            clock->advance(kit::XmppChatManager::keepaliveInterval + kit::XmppChatManager::keepaliveTimeout);
            QTRY_VERIFY(chat->isReconnectPending());
            clock->advance(clock->nextDueIn());
            QTRY_VERIFY(chat->isConnected());
            server->send(fromBob("again"));
            QTRY_COMPARE(rec.lines.filter("message ").size(), 1);
            QVERIFY(!received(afterId));
        }
        QVERIFY(chat->isConnected());
        QCOMPARE(tooLarge.size(), 1);
        QCOMPARE(stanzas.filter("'big'").size() + stanzas.filter("\"big\"").size(), 0);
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
    // the GUI thread goes on every message comes, in the order sent. What waits comes a few
    // stanzas a turn of the GUI thread's event loop, so its timers and painting keep theirs.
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
        const kit::StropheTransport* transport = chatOn(port, "/flooded");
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
        holdUntilTheLinkWaits(*transport);
        QCOMPARE(transport->mostStanzasWaiting(), bound);
        int handled = 0;
        const auto counting =
            QObject::connect(transport, &kit::XmppTransport::stanzaReceived, [&] { ++handled; });
        QCoreApplication::processEvents();
        QObject::disconnect(counting);
        QVERIFY2(handled > 0 && handled <= kit::StropheTransport::stanzasPerTurn,
                 qPrintable(QString::number(handled)));

        QStringList sent;
        for (int i = 0; i < count; ++i)
            sent << "message flood-" + QString::number(i);
        QTRY_COMPARE(rec.lines.filter("message ").size(), count);
        QCOMPARE(rec.lines.filter("message "), sent);
        QCOMPARE(transport->mostStanzasWaiting(), bound);
        QVERIFY(chat->isConnected());
    }

    // An offline batch larger than every bound, while the GUI thread is held: it waits on
    // the link as a live flood does, and is told in parts as it is stored, in order, each
    // message at the time the server kept it.
    void aLargeOfflineBatchIsToldInPartsAsItIsStored()
    {
        kt::test::OnOwnThread<HostileXmppServer> flooding;
        bool listening = false;
        quint16 port = 0;
        const int count = 2 * kit::XmppChatManager::maxReceivedUnstored + 1;
        const qint64 keptFrom = qint64(clock->now() * 1000) - 1000 * (count + 1);  // a second apart
        flooding.run([&](HostileXmppServer& s) {
            listening = s.listen();
            port = s.port();
            s.setOfflineBatch(count, [keptFrom](int i) {
                const QByteArray n = QByteArray::number(i);
                const QByteArray stamp = QDateTime::fromMSecsSinceEpoch(keptFrom + i * 1000, Qt::UTC)
                                             .toString(Qt::ISODateWithMs)
                                             .toUtf8();
                return "<message type='chat' id='offline-" + n +
                       "' from='bob@localhost/kthotspot' to='alice@localhost/kthotspot'><body>" + n +
                       "</body><delay xmlns='urn:xmpp:delay' from='localhost' stamp='" + stamp +
                       "'/></message>";
            });
        });
        QVERIFY(listening);
        const kit::StropheTransport* transport = chatOn(port, "/offline");
        std::optional<kit::OptionalError> answer;
        chat->asyncLogin("alice", "secret",
                         [&](const QJsonObject&, const kit::OptionalError& e) { answer = e; });
        // The batch begins with the client's first ping, which this thread sends once the
        // stream is up: only then may it be held.
        const auto batchBegun = [&] {
            int flooded = 0;
            flooding.run([&](HostileXmppServer& s) { flooded = s.flooded(); });
            return flooded > 0;
        };
        QTRY_VERIFY(batchBegun());
        const int bound = kit::XmppStreams::maxWaitingStanzas;
        holdUntilTheLinkWaits(*transport);
        QCOMPARE(transport->mostStanzasWaiting(), bound);

        QTRY_VERIFY(answer.has_value());
        QCOMPARE(code(*answer), QString("ok"));
        QCOMPARE(transport->mostStanzasWaiting(), bound);
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids << "offline-" + QString::number(i);
        QCOMPARE(rec.offline, ids);
        const int part = kit::XmppChatManager::offlinePart;
        QStringList told{"willOffline"};
        for (int left = count; left > 0; left -= part)
            told << "offline " + QString::number(std::min(left, part));
        told << "offlineDone";
        QCOMPARE(rec.lines, told);
        const QList<kit::MessagePtr> stored = chat->store()->messagesBefore("bob", 0, count + 1);
        QCOMPARE(stored.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(stored[i]->messageId(), ids[i]);
            QCOMPARE(stored[i]->timestamp(), keptFrom + i * 1000);
        }
    }
};

KT_TEST(TestXmppHostileServer)
#include "tst_XmppHostileServer.moc"
