// A user's app comes back to N texts waiting on the server: another client sent them while
// the app was offline (Prosody keeps them in its offline store and in the user's archive).
// From the app's log-in on: how long until the other client sees the user available (the
// user's presence reaches it), how long until the last text is stored, how many texts
// were stored, how many are missing and how many were kept twice; beside them, how long
// the server took to take the texts in. The real chat manager, transport and store, and a
// private Prosody as the suite runs it.
//
//   bench_catch_up [--texts=1000,10000,50000]   (default: 1000)
#include "BenchMain.h"

#include "kit/messaging/SqliteMessageStore.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "support/ProsodyServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>

namespace {

using kt::test::ProsodyServer;

// How long the counting goes on after the last text came.
constexpr int quietMs = 60000;

struct Told : kit::ChatManagerDelegate {
    int count = 0;
    void didReceiveMessage(const kit::MessagePtr&) override { ++count; }
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& list) override { count += int(list.size()); }
};

// A stanza's name and the attributes this benchmark looks at.
struct Stanza {
    QString name, type, from, id;
};

Stanza parse(const QString& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    const QXmlStreamAttributes a = reader.attributes();
    return {reader.name().toString(), a.value("type").toString(), a.value("from").toString(),
            a.value("id").toString()};
}

// A plain XMPP client of the benchmark's own: the stanzas it got, in order.
struct PlainClient {
    kit::StropheTransport link;
    QList<Stanza> received;
    bool up = false;

    PlainClient(const ProsodyServer& server, const QString& user, const QString& resource)
    {
        QObject::connect(&link, &kit::XmppTransport::connected, [this] { up = true; });
        QObject::connect(&link, &kit::XmppTransport::stanzaReceived,
                         [this](const QString& xml) { received << parse(xml); });
        link.open({kit::XmppAddress::localPart(user) + "@" + ProsodyServer::domain + "/" + resource,
                   "pw-" + user, server.host(), server.port()});
    }
    bool has(const std::function<bool(const Stanza&)>& match) const
    {
        return std::any_of(received.cbegin(), received.cend(), match);
    }
    // Waits until the server has handled everything sent before (it answers a ping in order).
    bool ping(const QString& id, int timeoutMs)
    {
        link.send(QString("<iq type=\"get\" id=\"%1\" to=\"%2\"><ping xmlns=\"urn:xmpp:ping\"/></iq>")
                      .arg(id, ProsodyServer::domain));
        return QTest::qWaitFor([&] { return has([&](const Stanza& s) { return s.id == id; }); }, timeoutMs);
    }
};

// The sender subscribes to the user's presence, which the user (on a client of the
// benchmark's own, then gone) approves: the user's presence then reaches the sender.
bool subscribe(const ProsodyServer& server, PlainClient& sender, const QString& user,
               const QString& senderUser)
{
    PlainClient setup(server, user, "setup");
    if (!QTest::qWaitFor([&] { return setup.up; }, 60000))
        return false;
    setup.link.send("<presence/>");
    const QString userJid = kit::XmppAddress::bareJid(user, ProsodyServer::domain);
    const QString senderJid = kit::XmppAddress::bareJid(senderUser, ProsodyServer::domain);
    sender.link.send(QString("<presence type=\"subscribe\" to=\"%1\"/>").arg(userJid));
    if (!QTest::qWaitFor([&] { return setup.has([](const Stanza& s) { return s.type == "subscribe"; }); },
                         60000))
        return false;
    setup.link.send(QString("<presence type=\"subscribed\" to=\"%1\"/>").arg(senderJid));
    const bool seen = QTest::qWaitFor(
        [&] {
            return sender.has([&](const Stanza& s) {
                return s.name == "presence" && s.type.isEmpty() && s.from.startsWith(userJid + "/setup");
            });
        },
        60000);
    setup.link.close();
    return seen;
}

void BM_CatchUp(benchmark::State& state)
{
    const int texts = int(state.range(0));
    for (auto _ : state) {
        QString error;
        const auto server = ProsodyServer::startOwn(ProsodyServer::defaultSmacksQueue, &error);
        if (!server) {
            state.SkipWithError(qPrintable("prosody: " + error));
            return;
        }
        const QString user = server->freshUser("carol");
        const QString senderUser = server->freshUser("sender");
        for (const QString& u : {user, senderUser})
            server->registerUser(kit::XmppAddress::localPart(u), "pw-" + u);
        PlainClient sender(*server, senderUser, "sender");
        if (!QTest::qWaitFor([&] { return sender.up; }, 60000)) {
            state.SkipWithError("the sender did not log in");
            return;
        }
        sender.link.send("<presence/>");
        if (!subscribe(*server, sender, user, senderUser)) {
            state.SkipWithError("the sender could not subscribe to the user's presence");
            return;
        }
        // The user's setup client is gone when the server says so.
        const QString userJid = kit::XmppAddress::bareJid(user, ProsodyServer::domain);
        if (!QTest::qWaitFor(
                [&] {
                    return sender.has([&](const Stanza& s) {
                        return s.type == "unavailable" && s.from.startsWith(userJid);
                    });
                },
                60000)) {
            state.SkipWithError("the user's setup client stayed");
            return;
        }

        // The app has been here before: it logged in, got a text and logged off, so it comes
        // back with a history and a place in the archive.
        QTemporaryDir dir;
        kit::XmppChatManager app({server->host(), server->port(), ProsodyServer::domain, "kthotspot", {}},
                                 std::make_unique<kit::StropheTransport>(), dir.path(),
                                 kit::SqliteMessageStore::open(dir.filePath("carol.sqlite")));
        Told told;
        app.addDelegate(&told);
        bool answered = false;
        app.asyncLogin(user, "pw-" + user, [&](const QJsonObject&, const kit::OptionalError&) { answered = true; });
        if (!QTest::qWaitFor([&] { return answered && app.isConnected(); }, 60000)) {
            state.SkipWithError("the app did not log in");
            return;
        }
        sender.link.send(QString("<message type=\"chat\" to=\"%1\" id=\"before\"><body>before</body></message>")
                             .arg(userJid));
        answered = false;
        if (!QTest::qWaitFor([&] { return told.count == 1; }, 60000)) {
            state.SkipWithError("the first text did not come");
            return;
        }
        app.asyncLogoff(false, [&](const QJsonObject&, const kit::OptionalError&) { answered = true; });
        if (!QTest::qWaitFor([&] { return answered; }, 60000) ||
            !QTest::qWaitFor(
                [&] {
                    return sender.has([&](const Stanza& s) {
                        return s.type == "unavailable" && s.from.startsWith(userJid + "/kthotspot");
                    });
                },
                60000)) {
            state.SkipWithError("the app did not log off");
            return;
        }
        told.count = 0;

        // The texts wait on the server: stored once the server answers a ping sent after
        // them. They go a thousand at a time, each thousand taken before the next: a client
        // link holds only so much unsent.
        QElapsedTimer taking;
        taking.start();
        for (int n = 1; n <= texts; ++n) {
            sender.link.send(
                QString("<message type=\"chat\" to=\"%1\" id=\"wait-%2\"><body>waiting %2</body></message>")
                    .arg(userJid)
                    .arg(n));
            if ((n % 1000 == 0 || n == texts) && !sender.ping(QString("taken-%1").arg(n), 120000)) {
                state.SkipWithError("the server did not take the texts in time");
                return;
            }
        }
        const double takenIn = taking.elapsed() / 1000.0;
        sender.received.clear();

        QElapsedTimer clock;
        clock.start();
        app.asyncLogin(user, "pw-" + user, [](const QJsonObject&, const kit::OptionalError&) {});
        double availableAt = -1;
        double lastAt = -1;
        int last = 0;
        qsizetype looked = 0;  // the sender's stanzas looked at so far
        QElapsedTimer quiet;
        quiet.start();
        (void)QTest::qWaitFor(
            [&] {
                for (; availableAt < 0 && looked < sender.received.size(); ++looked) {
                    const Stanza& s = sender.received.at(looked);
                    if (s.name == "presence" && s.type.isEmpty() && s.from.startsWith(userJid + "/"))
                        availableAt = clock.elapsed() / 1000.0;
                }
                if (told.count != last) {
                    last = told.count;
                    lastAt = clock.elapsed() / 1000.0;
                    quiet.restart();
                }
                return (told.count >= texts && availableAt >= 0) || quiet.elapsed() > quietMs;
            },
            3600 * 1000);
        app.waitForReceivedWrites();
        // Told apart by their texts, whatever key the store keeps them by.
        QSet<QString> kept;
        int rows = 0;
        for (const kit::MessagePtr& m : app.store()->messagesBefore(senderUser, 0, texts * 2 + 2)) {
            if (m->messageId() == QLatin1String("before"))
                continue;
            ++rows;
            kept.insert(m->firstBody()->text());
        }
        state.counters["seconds_to_available"] = availableAt;
        state.counters["seconds_to_last"] = lastAt;
        state.counters["texts_stored"] = int(kept.size());
        state.counters["texts_missing"] = texts - int(kept.size());
        state.counters["texts_kept_twice"] = rows - int(kept.size());
        state.counters["texts_told"] = told.count;
        state.counters["server_seconds_to_take"] = takenIn;
        sender.link.close();
    }
}

// The sizes asked for with --texts=N[,N...] (taken out of the arguments); 1,000 without it.
QList<int> sizesFrom(int& argc, char** argv)
{
    const QByteArray flag("--texts=");
    QList<int> sizes;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!arg.startsWith(flag)) {
            argv[kept++] = argv[i];
            continue;
        }
        for (const QByteArray& n : arg.mid(flag.size()).split(','))
            if (n.toInt() > 0)
                sizes << n.toInt();
    }
    argc = kept;
    return sizes.isEmpty() ? QList<int>{1000} : sizes;
}

}  // namespace

int main(int argc, char** argv)
{
    for (const int texts : sizesFrom(argc, argv))
        benchmark::RegisterBenchmark("BM_CatchUp", BM_CatchUp)
            ->Arg(texts)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    return runCoreBenchmarks(argc, argv);
}
