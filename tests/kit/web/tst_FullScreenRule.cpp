#include "kit/web/EngineWebView.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <optional>

// When a page may take the whole screen: right after the user's input, for itself only.
class TestFullScreenRule : public QObject {
    Q_OBJECT
private slots:
    void acceptsFullScreen_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<double>("inputAgo");  // < 0: no input yet
        QTest::addColumn<bool>("accepted");
        const QUrl page("https://video.example.com/watch?v=1");
        const QUrl self("https://video.example.com");
        QTest::newRow("the page, after a tap") << self << page << 0.5 << true;
        QTest::newRow("default port written out")
            << QUrl("https://video.example.com:443") << page << 0.5 << true;
        QTest::newRow("host case") << QUrl("https://VIDEO.example.com") << page << 0.5 << true;
        QTest::newRow("no input") << self << page << -1.0 << false;
        QTest::newRow("input long ago") << self << page << 6.0 << false;
        QTest::newRow("a frame of another host") << QUrl("https://ads.example.net") << page << 0.5 << false;
        QTest::newRow("another scheme") << QUrl("http://video.example.com") << page << 0.5 << false;
        QTest::newRow("another port") << QUrl("https://video.example.com:8443") << page << 0.5 << false;
        QTest::newRow("page not on the web") << QUrl("file://") << QUrl("file:///tmp/a.html") << 0.5 << false;
    }
    void acceptsFullScreen()
    {
        QFETCH(QUrl, origin);
        QFETCH(QUrl, page);
        QFETCH(double, inputAgo);
        QFETCH(bool, accepted);
        const double now = 1000;
        const std::optional<double> input =
            inputAgo < 0 ? std::nullopt : std::optional<double>(now - inputAgo);
        QCOMPARE(kit::EngineWebView::acceptsFullScreen(origin, page, input, now), accepted);
    }
};

KT_TEST(TestFullScreenRule)
#include "tst_FullScreenRule.moc"
