// Another client sends 5,000 texts at 1,000 a second into the client's open conversation,
// and the client's link is reset 2.5 s in (a relay between it and the server cuts it):
// how many texts never reached the client's store, how many came out of order, and how
// long until the last was stored. Once with the server keeping Prosody's default 500
// stanzas for a session to take up (the client's session cannot be taken up, and what the
// lost one held comes from the server's archive), once with the stand-in's queue (it is
// taken up). The real transport, store and Prosody; the client reconnects on its own
// back-off.
#include "BenchMain.h"

#include "kit/messaging/SqliteMessageStore.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "support/LinkProxy.h"
#include "support/ProsodyServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

using kt::test::ProsodyServer;

constexpr int burstTexts = 5000;
constexpr int textsPerSecond = 1000;
constexpr int resetAtMs = 2500;

struct Told : kit::ChatManagerDelegate {
    int count = 0;
    void didReceiveMessage(const kit::MessagePtr&) override { ++count; }
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& list) override { count += int(list.size()); }
};

void BM_BurstThroughAReset(benchmark::State& state)
{
    const int queue = int(state.range(0));
    for (auto _ : state) {
        QString error;
        const auto server = ProsodyServer::startOwn(queue, &error);
        if (!server) {
            state.SkipWithError(qPrintable("prosody: " + error));
            return;
        }
        const QString bobUser = server->freshUser("bob");
        const QString pacerUser = server->freshUser("pacer");
        for (const QString& user : {bobUser, pacerUser})
            server->registerUser(kit::XmppAddress::localPart(user), "pw-" + user);
        kt::test::LinkProxy proxy(server->host(), server->port());
        QTemporaryDir dir;
        kit::XmppChatManager bob({server->host(), proxy.port(), ProsodyServer::domain, "kthotspot", {}},
                                 std::make_unique<kit::StropheTransport>(), dir.path(),
                                 kit::SqliteMessageStore::open(dir.filePath("bob.sqlite")));
        Told told;
        bob.addDelegate(&told);
        bool loggedIn = false;
        bob.asyncLogin(bobUser, "pw-" + bobUser,
                       [&](const QJsonObject&, const kit::OptionalError& e) { loggedIn = !e; });
        kit::StropheTransport pacer;
        bool pacerUp = false;
        QObject::connect(&pacer, &kit::XmppTransport::connected, [&] { pacerUp = true; });
        pacer.open({kit::XmppAddress::localPart(pacerUser) + "@localhost/pacer", "pw-" + pacerUser,
                    server->host(), server->port()});
        if (!QTest::qWaitFor([&] { return loggedIn && pacerUp; }, 60000)) {
            state.SkipWithError("the clients did not log in");
            return;
        }

        const QString to = kit::XmppAddress::bareJid(bobUser, ProsodyServer::domain);
        QElapsedTimer clock;
        clock.start();
        int sent = 0;
        bool reset = false;
        while (sent < burstTexts) {
            const int due = std::min<int>(burstTexts, int(clock.elapsed() * textsPerSecond / 1000));
            for (; sent < due; ++sent)
                pacer.send(
                    QString("<message type=\"chat\" to=\"%1\" id=\"pace-%2\"><body>pace %2</body></message>")
                        .arg(to)
                        .arg(sent + 1));
            if (!reset && clock.elapsed() >= resetAtMs) {
                proxy.reset();
                reset = true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Done when every text is told, or nothing more came for a while.
        int last = -1;
        QElapsedTimer quiet;
        (void)QTest::qWaitFor(
            [&] {
                if (told.count != last) {
                    last = told.count;
                    quiet.restart();
                }
                return told.count >= burstTexts || quiet.elapsed() > 30000;
            },
            300000);
        const double seconds = clock.elapsed() / 1000.0;
        bob.waitForReceivedWrites();
        QSet<int> kept;
        int outOfOrder = 0;
        int previous = 0;
        for (const kit::MessagePtr& m : bob.store()->messagesBefore(pacerUser, 0, burstTexts * 2)) {
            const int n = m->messageId().mid(5).toInt();
            outOfOrder += n < previous ? 1 : 0;
            previous = n;
            kept.insert(n);
        }
        state.counters["texts_lost"] = burstTexts - int(kept.size());
        state.counters["texts_out_of_order"] = outOfOrder;
        state.counters["seconds_to_last"] = seconds;
        pacer.close();
    }
}
BENCHMARK(BM_BurstThroughAReset)
    ->Arg(500)
    ->Arg(ProsodyServer::defaultSmacksQueue)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runCoreBenchmarks(argc, argv);
}
