#include "kit/core/Clock.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/OnDemand.h"
#include "kit/net/HttpClient.h"
#include "kit/net/NetworkEngine.h"
#include "kit/ui/Window.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QJsonObject>
#include <QTest>

using kt::test::Reply;
using kt::test::StandinServer;

// Qt Network sits in a module of its own: a client made and asked before the first frame
// loads nothing; the module comes in with the first request sent after that frame, and the
// request goes through it. (A class of its own: its process has not loaded the module.)
class TestNetworkModule : public QObject {
    Q_OBJECT
private slots:
    void loadsWithTheFirstRequestAfterTheFirstFrame()
    {
        StandinServer server;
        QVERIFY(server.listen());
        server.on("/api/first", Reply::json(QJsonObject{{"n", 1}}));

        kit::VirtualClock clock;  // the gate's own time limit never comes
        kit::FirstFrame::hold();
        kit::HttpClient client(server.url("/api/"));
        int successes = 0;
        client.get(
            "first", {}, [&](const QJsonValue& body) { successes += body["n"].toInt(); }, nullptr, nullptr);
        kt::test::runPostedTurns();
        QVERIFY(!kit::OnDemand::isLoaded(kit::kNetworkModule));

        kit::Window window;
        window.makeKeyAndVisible();
        QTRY_VERIFY_WITH_TIMEOUT(!kit::FirstFrame::isHeld(), kt::test::kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(successes, 1, kt::test::kWaitMs);
        QVERIFY(kit::OnDemand::isLoaded(kit::kNetworkModule));
    }
};
KT_TEST(TestNetworkModule)

#include "tst_NetworkModule.moc"
