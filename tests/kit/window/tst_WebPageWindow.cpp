#include "support/StandinServer.h"
#include "support/TestRegistry.h"

#include "kit/ui/Window.h"
#include "kit/web/WebEngineSetup.h"
#include "kit/web/WebView.h"
#include "kit/web/WebViewFactory.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>

using namespace kit;

namespace {
struct LoadCount : WebViewDelegate {
    int finished = 0;
    void webViewDidFinishLoad(WebView*) override { ++finished; }
};
}  // namespace

// The first web page comes into a window that is already on the desktop (the composer's
// topic form, the change-password page): the window stays the same native window, where
// it was, and shows the page.
class WebPageWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theFirstPageKeepsTheWindow()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs native windows: the folder's wrapper runs it on Xvfb when installed");
        useWebEngine();
        auto restore = qScopeGuard([] { WebViewFactory::setCreator({}); });
        kt::test::StandinServer server;
        QVERIFY(server.listen());
        server.on("/form",
                  kt::test::Reply::text("<html><head><title>Form</title></head>"
                                        "<body style='margin:0;background:rgb(10, 20, 30)'></body></html>"));

        Window window;
        window.setBackgroundColor(Qt::white);
        window.makeKeyAndVisible();
        window.move(200, 150);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.pos(), QPoint(200, 150));
        const WId before = window.winId();

        // As the composer makes its form: the view first, put on the screen after.
        LoadCount loads;
        WebView* web = WebViewFactory::create();
        web->setDelegate(&loads);
        web->setFrame(QRectF(0, 100, 320, 200));
        window.addSubview(web);
        web->loadRequest(server.url("/form"));
        QTRY_COMPARE(loads.finished, 1);

        const QPoint inPage = web->geometry().center();
        QTRY_COMPARE(window.grab().toImage().pixel(inPage), qRgb(10, 20, 30));
        QCOMPARE(window.winId(), before);
        QCOMPARE(window.pos(), QPoint(200, 150));
        QVERIFY(window.isVisible());
    }
};

KT_TEST(WebPageWindowTest)
#include "tst_WebPageWindow.moc"
