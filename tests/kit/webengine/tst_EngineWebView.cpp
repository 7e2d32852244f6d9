#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"

#include "kit/core/Log.h"
#include "kit/core/OnDemand.h"
#include "kit/net/HttpClient.h"
#include "kit/web/WebEngineBridge.h"
#include "kit/web/WebEngineSetup.h"
#include "kit/web/WebView.h"
#include "kit/web/WebViewFactory.h"

#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

using namespace kit;
using kt::test::StandinServer;
using kt::test::TestCertificates;

namespace {
struct Recorder : WebViewDelegate {
    QList<QUrl> asked;
    int finished = 0;
    int failed = 0;
    bool webViewShouldStartLoad(WebView*, const WebRequest& r, WebViewNavigationType) override
    {
        asked.append(r.url);
        return r.url.host() != QLatin1String("webviewprogress.invalid");
    }
    void webViewDidFinishLoad(WebView*) override { ++finished; }
    void webViewDidFailLoad(WebView*, const QString&) override { ++failed; }
};
}  // namespace

// One run of the real engine against a loopback stand-in: the engine's module loads with
// the first view, a page loads, its title and script answers come back, the page's
// progress signal (a hidden frame at a reserved https name) reaches the delegate as a
// frame navigation it refuses, and a page cannot take the view to a local file.
class EngineWebViewSmokeTest : public QObject {
    Q_OBJECT
private slots:
    void loadsAPageFromTheStandin()
    {
        useWebEngine();
        QVERIFY(!OnDemand::isLoaded(kWebEngineModule));
        StandinServer server;
        QVERIFY(server.listen());
        server.on("/a",
                  kt::test::Reply::text(
                      "<html><head><title>Smoke page</title></head><body style='background:rgb(10, 20, 30)'>"
                      "<p>hello</p></body></html>"));

        Recorder rec;
        std::unique_ptr<WebView> web(WebViewFactory::create());
        QVERIFY(!WebViewFactory::createsFakes());
        QVERIFY(OnDemand::isLoaded(kWebEngineModule));
        web->setFrame(QRectF(0, 0, 320, 480));
        web->setDelegate(&rec);
        web->show();
        web->loadRequest(server.url("/a"));
        QTRY_COMPARE_WITH_TIMEOUT(rec.finished, 1, 60000);
        QCOMPARE(web->requestURL(), server.url("/a"));
        QCOMPARE(web->title(), QString("Smoke page"));

        QString answer;
        web->evaluateScript(
            "window.getComputedStyle(document.body,null).getPropertyValue('background-color');",
            [&](const QString& s) { answer = s; });
        QTRY_COMPARE(answer, QString("rgb(10, 20, 30)"));

        const QUrl complete("https://webviewprogress.invalid/complete");
        web->evaluateScript(
            "var f=document.createElement('iframe');f.style.display='none';"
            "f.src='https://webviewprogress.invalid/complete';document.body.appendChild(f);",
            {});
        QTRY_VERIFY(rec.asked.contains(complete));
        QCOMPARE(web->requestURL(), server.url("/a"));

        // Asked, refused: the page stays.
        web->loadRequest(QUrl("file:///etc/hostname"));
        QTRY_VERIFY(rec.asked.contains(QUrl("file:///etc/hostname")));
        // A script's answer comes after the page has dealt with the refused navigation.
        QString location;
        web->evaluateScript("document.location.href;", [&](const QString& s) { location = s; });
        QTRY_VERIFY(!location.isEmpty());
        QCOMPARE(QUrl(location), server.url("/a"));
        QCOMPARE(web->requestURL(), server.url("/a"));
        QVERIFY(!web->canGoBack());
        WebViewFactory::setCreator({});
    }

    // A TLS stand-in's page loads when its certificate comes from the CA the HTTP client
    // trusts besides the system's; a look-alike certificate from another CA of the same
    // name is refused, and so is every page while no such CA is set.
    void tlsPagesLoadOnlyThroughTheExtraCa_data()
    {
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<bool>("impostor");
        QTest::addColumn<bool>("loads");
        QTest::newRow("signed by the extra CA") << true << false << true;
        QTest::newRow("another CA of that name") << true << true << false;
        QTest::newRow("no extra CA") << false << false << false;
    }

    void tlsPagesLoadOnlyThroughTheExtraCa()
    {
        QFETCH(bool, trustCa);
        QFETCH(bool, impostor);
        QFETCH(bool, loads);
        const auto& ours = TestCertificates::shared();
        const auto& served = impostor ? TestCertificates::impostor() : ours;
        QVERIFY2(served.isValid(), qPrintable(served.error()));
        useWebEngine();
        HttpClient::setExtraCaCertificates(trustCa ? ours.ca().toPem() : QByteArray());
        auto restore = qScopeGuard([] {
            HttpClient::setExtraCaCertificates({});
            WebViewFactory::setCreator({});
        });
        StandinServer server;
        QVERIFY(server.listenTls(served));
        server.on("/p2p",
                  kt::test::Reply::text("<html><head><title>TLS page</title></head><body></body></html>"));

        Recorder rec;
        std::unique_ptr<WebView> web(WebViewFactory::create());
        web->setFrame(QRectF(0, 0, 320, 480));
        web->setDelegate(&rec);
        web->show();
        web->loadRequest(server.url("/p2p"));
        QTRY_COMPARE_WITH_TIMEOUT(rec.finished + rec.failed, 1, 60000);
        QCOMPARE(rec.finished, loads ? 1 : 0);
        QCOMPARE(web->title() == "TLS page", loads);
        QCOMPARE(server.requests("/p2p").size(), loads ? 1 : 0);
    }
};
// As root the engine refuses to run with its sandbox, and would end the whole program
// over it: the kit switches it off by itself, says so once, and pages load. Without the
// debug log the engine's own lines stay off the terminal too.
class EngineAsRootTest : public QObject {
    Q_OBJECT
private slots:
    void pagesLoadAsRootWithoutTheSwitchGiven()
    {
        if (::geteuid() != 0)
            QSKIP("needs root");
        // What the offscreen platform needs, and no sandbox switch.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QStringList log;
        Log::setSink([&log](const QString& line) { log << line; });
        Log::setDebugEnabled(false);
        auto restore = qScopeGuard([] {
            Log::setDebugEnabled(true);
            Log::setSink(nullptr);
            WebViewFactory::setCreator({});
        });
        useWebEngine();
        StandinServer server;
        QVERIFY(server.listen());
        server.on("/a",
                  kt::test::Reply::text("<html><head><title>Root page</title></head><body>hi</body></html>"));
        Recorder rec;
        std::unique_ptr<WebView> web(WebViewFactory::create());
        web->setFrame(QRectF(0, 0, 320, 480));
        web->setDelegate(&rec);
        web->show();
        web->loadRequest(server.url("/a"));
        QTRY_COMPARE_WITH_TIMEOUT(rec.finished, 1, 60000);
        QCOMPARE(web->title(), QString("Root page"));
        std::unique_ptr<WebView> second(WebViewFactory::create());
        second->loadRequest(server.url("/a"));
        QCOMPARE(log.filter("without its sandbox").size(), 1);
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--disable-gpu --log-level=3"));
    }
};

KT_TEST(EngineWebViewSmokeTest)
KT_TEST(EngineAsRootTest)

#include "tst_EngineWebView.moc"
