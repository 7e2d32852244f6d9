#include "kit/core/Clock.h"
#include "kit/web/EngineWebView.h"
#include "support/TestRegistry.h"

#include <QScopeGuard>
#include <QTest>
#include <QWidget>
#include <optional>

namespace {

// A page that only reports what the test says happened in it.
class ScriptedPage : public kit::WebEngineBridge {
public:
    ScriptedPage(QWidget* parent, const Hooks& hooks) : hooks(hooks), m_widget(new QWidget(parent)) {}
    static inline ScriptedPage* last = nullptr;
    static kit::WebEngineBridge* create(QWidget* parent, const Hooks& hooks)
    {
        return last = new ScriptedPage(parent, hooks);
    }

    // A new document of `url` starts loading and is shown.
    void open(const QUrl& url)
    {
        m_url = url;
        hooks.loadStarted();
        hooks.loadFinished(true);
    }

    const Hooks hooks;

    QWidget* widget() override { return m_widget; }
    void load(const QUrl& url) override { open(url); }
    void setHtml(const QString&, const QUrl&) override {}
    void stop() override {}
    void reload() override { open(m_url); }
    void back() override {}
    void forward() override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    QUrl url() const override { return m_url; }
    QString title() const override { return {}; }
    void runJavaScript(const QString&, std::function<void(const QVariant&)>) override {}
    void setZoomFactor(double) override {}
    QPointF scrollPosition() const override { return {}; }
    QSizeF contentsSize() const override { return {}; }
    QImage grab() override { return {}; }

private:
    QWidget* m_widget;
    QUrl m_url;
};

}  // namespace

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

// The view's side of the rule: which input counts. Only input to the page now shown, so a
// tap that led away from a page does not let the next one take the screen.
class TestFullScreenGesture : public QObject {
    Q_OBJECT
private slots:
    void onlyInputOnThePageShownCounts_data()
    {
        QTest::addColumn<QStringList>("steps");  // "tap", "wait 2", "open URL", "reload"
        QTest::addColumn<bool>("accepted");
        const QString video = QStringLiteral("open https://video.example.com/watch?v=1");
        QTest::newRow("a tap on the page") << QStringList{video, "tap", "wait 2"} << true;
        QTest::newRow("no tap") << QStringList{video, "wait 2"} << false;
        QTest::newRow("a tap too long ago") << QStringList{video, "tap", "wait 6"} << false;
        QTest::newRow("a tap on the page before")
            << QStringList{"open https://news.example.com/", "tap", video, "wait 1"} << false;
        QTest::newRow("a tap before the page reloaded")
            << QStringList{video, "tap", "reload", "wait 1"} << false;
        QTest::newRow("a tap on the next page")
            << QStringList{"open https://news.example.com/", "tap", video, "tap", "wait 1"} << true;
    }
    void onlyInputOnThePageShownCounts()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, accepted);
        kit::VirtualClock clock;
        kit::EngineWebView::setEngineEntry(&ScriptedPage::create);
        auto restore = qScopeGuard([] { kit::EngineWebView::setEngineEntry(nullptr); });
        kit::EngineWebView view;
        ScriptedPage* page = ScriptedPage::last;
        QVERIFY(page && page->widget()->parent() == &view);
        for (const QString& step : steps) {
            if (step == "tap")
                page->hooks.userInput();
            else if (step.startsWith("wait "))
                clock.advance(step.mid(5).toDouble());
            else if (step.startsWith("open "))
                view.loadRequest(QUrl(step.mid(5)));
            else if (step == "reload")
                view.reload();
        }
        QCOMPARE(page->hooks.fullScreen(QUrl("https://video.example.com"), true), accepted);
        QCOMPARE(view.isFullScreen(), accepted);
    }
};

KT_TEST(TestFullScreenRule)
KT_TEST(TestFullScreenGesture)
#include "tst_FullScreenRule.moc"
