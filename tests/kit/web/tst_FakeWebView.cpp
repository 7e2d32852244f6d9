#include "support/TestRegistry.h"

#include "kit/core/NotificationCenter.h"
#include "kit/web/FakeWebView.h"
#include "kit/web/InlineWebView.h"
#include "kit/web/WebViewFactory.h"
#include "kit/web/WebViewPool.h"

#include <QTest>

using namespace kit;

namespace {
// Records what the web view tells its delegate, and refuses what it is told to.
struct Recorder : WebViewDelegate {
    QStringList events;
    QList<WebViewNavigationType> types;
    QList<WebRequest> requests;
    // The one address to refuse, compared as the full text of the URL; left empty, every request
    // is allowed.
    QString refuse;
    bool webViewShouldStartLoad(WebView*, const WebRequest& r, WebViewNavigationType t) override
    {
        // Recorded before the decision is made, so refused requests are in the lists too.
        requests.append(r);
        types.append(t);
        events.append("should " + r.url.toString());
        return refuse.isEmpty() || r.url.toString() != refuse;
    }
    void webViewDidStartLoad(WebView*) override { events.append("start"); }
    void webViewDidFinishLoad(WebView*) override { events.append("finish"); }
    void webViewDidFailLoad(WebView*, const QString& e) override { events.append("fail " + e); }
};
}  // namespace

class FakeWebViewTest : public QObject {
    Q_OBJECT
private slots:
    void factoryMakesFakesByDefault()
    {
        QVERIFY(WebViewFactory::createsFakes());
        std::unique_ptr<WebView> v(WebViewFactory::create());
        // last() points at the fake made most recently. It is a plain look at the object, which
        // the unique_ptr owns.
        QCOMPARE(FakeWebView::last(), v.get());
    }

    void loadAsksDelegateThenStartsAndFinishes()
    {
        FakeWebView web;
        Recorder rec;
        web.setDelegate(&rec);
        const QUrl a("http://h/a");
        web.loadRequest(a);
        QCOMPARE(rec.types.value(0), WebViewNavigationTypeOther);
        // A load of the page itself names its own address as the main document, unlike the frame
        // request in a later test.
        QCOMPARE(rec.requests.value(0).mainDocumentURL, a);
        QVERIFY(web.requestURL().isEmpty());  // shown only once the load starts
        web.startLoad();
        QVERIFY(web.isLoading());
        QCOMPARE(web.requestURL(), a);
        web.finishLoad();
        QVERIFY(!web.isLoading());
        QCOMPARE(rec.events, (QStringList{"should http://h/a", "start", "finish"}));
        QVERIFY(!web.canGoBack());
    }

    void historyFollowsLinksAndBackForward()
    {
        FakeWebView web;
        Recorder rec;
        web.setDelegate(&rec);
        web.loadRequest(QUrl("http://h/a"));
        web.completeLoad();
        QVERIFY(web.navigate(QUrl("http://h/b")));
        web.completeLoad();
        QVERIFY(web.canGoBack());
        QVERIFY(!web.canGoForward());
        web.goBack();
        QCOMPARE(rec.types.last(), WebViewNavigationTypeBackForward);
        web.completeLoad();
        QCOMPARE(web.requestURL(), QUrl("http://h/a"));
        QVERIFY(web.canGoForward());
        // Going back moves the position and removes nothing: both a and b are still listed, with b
        // now ahead.
        QCOMPARE(web.history().size(), 2);
        web.reload();
        QCOMPARE(rec.types.last(), WebViewNavigationTypeReload);
        web.completeLoad();
        // A reload stays on the same entry, so it neither adds a third nor cuts off the way
        // forward to b.
        QCOMPARE(web.history().size(), 2);
        QVERIFY(web.canGoForward());
    }

    void framesAndRefusalsKeepTheDocument()
    {
        FakeWebView web;
        Recorder rec;
        rec.refuse = "http://h/no";
        web.setDelegate(&rec);
        web.loadRequest(QUrl("http://h/a"));
        web.completeLoad();
        // The last argument says that this is not the main frame. The request is allowed, but its
        // main document is still the page around it.
        QVERIFY(web.navigate(QUrl("http://ads/frame"), WebViewNavigationTypeOther, false));
        QCOMPARE(rec.requests.last().mainDocumentURL, QUrl("http://h/a"));
        QVERIFY(!web.navigate(QUrl("http://h/no")));
        web.completeLoad();
        QCOMPARE(web.requestURL(), QUrl("http://h/a"));
        // Only the delegate's refusal counts; the frame that was let through is not in the list.
        QCOMPARE(web.refusedRequests().size(), 1);
    }

    void onlyWebSchemesLoadEvenWhenTheDelegateAllows()
    {
        FakeWebView web;
        Recorder rec;
        web.setDelegate(&rec);
        // The recorder refuses nothing here, so each false comes from the web view's own rule
        // about schemes.
        for (const char* u : {"file:///etc/passwd", "javascript:alert(1)", "webviewprogress:///complete"})
            QVERIFY(!web.navigate(QUrl(u)));
        QCOMPARE(rec.requests.size(), 3);  // the delegate still saw each of them
        QVERIFY(web.navigate(QUrl("HTTPS://h/x")));
    }

    void stopWhileLoadingReportsAFailure()
    {
        FakeWebView web;
        Recorder rec;
        web.setDelegate(&rec);
        web.loadRequest(QUrl("http://h/a"));
        web.startLoad();
        web.stopLoading();
        QVERIFY(!web.isLoading());
        QCOMPARE(rec.events.last(), QString("fail cancelled"));
        web.stopLoading();  // idle: nothing more to report
        QCOMPARE(rec.events.count("fail cancelled"), 1);
        // stopCount counts the calls, including the idle one, while the failure is reported once.
        QCOMPARE(web.stopCount(), 2);
    }

    void scriptAnswersArriveLaterInOrder()
    {
        FakeWebView web;
        // The page brings its title, its ready state and the script answers that hold on that
        // page. The answer set on the next line is not tied to a page.
        web.setPage(QUrl("http://h/a"), {"Title A", "interactive", {{"x()", "page answer"}}});
        web.setScriptAnswer("y()", "any page");
        web.loadRequest(QUrl("http://h/a"));
        web.startLoad();
        QStringList got;
        web.evaluateScript("document.title", [&](const QString& s) { got << s; });
        web.evaluateScript("document.readyState", [&](const QString& s) {
            got << s;
            // Asked from inside an answer, this goes to the back of the queue: "page answer"
            // arrives fifth, after the four requested before it. settle() therefore also has to
            // deliver what is added while it runs.
            web.evaluateScript("x()", [&](const QString& s2) { got << s2; });
        });
        web.evaluateScript("y()", [&](const QString& s) { got << s; });
        // The brackets make an empty answer visible as "[]", which sets it apart from a callback
        // that never ran.
        web.evaluateScript("unknown()", [&](const QString& s) { got << "[" + s + "]"; });
        QVERIFY(got.isEmpty());  // never inside evaluateScript
        web.settle();
        QCOMPARE(got, (QStringList{"Title A", "interactive", "any page", "[]", "page answer"}));
        QCOMPARE(web.title(), QString("Title A"));
    }

    void scriptAnswersSkipAGoneContextAndAreCapped()
    {
        FakeWebView web;
        // The emoji takes two UTF-16 units, so the text is kMaxScriptAnswer + 1 long. A plain cut
        // at the limit would keep the first half of the pair; the cut has to fall one unit
        // earlier, which leaves kMaxScriptAnswer - 1.
        web.setScriptAnswer("big()",
                            QString(WebView::kMaxScriptAnswer - 1, 'a') + QString::fromUtf16(u"\U0001F600"));
        QString got;
        bool ran = false;
        {
            // The context ends with this block, before settle(), so its callback must be dropped
            // and not run with a dead receiver.
            QObject context;
            web.evaluateScript(
                "big()", [&](const QString&) { ran = true; }, &context);
        }
        web.evaluateScript("big()", [&](const QString& s) { got = s; });
        web.settle();
        QVERIFY(!ran);
        // The cut never leaves half of a surrogate pair.
        QCOMPARE(got.size(), WebView::kMaxScriptAnswer - 1);
        QVERIFY(!got.back().isHighSurrogate());
    }

    void fullScreenPostsTheMoviePlayerNotifications()
    {
        FakeWebView web;
        QStringList seen;
        QObject observer;
        auto& nc = NotificationCenter::defaultCenter();
        for (const auto& name : {UIMoviePlayerControllerDidEnterFullscreenNotification,
                                 UIMoviePlayerControllerDidExitFullscreenNotification})
            nc.addObserver(&observer, name, [&](const Notification& n) {
                // A failed comparison returns from this lambda only. The test is still marked as
                // failed, but the rest of its body goes on.
                QCOMPARE(n.object, &web);
                seen << n.name;
            });
        web.enterFullScreen();
        QVERIFY(web.isFullScreen());
        // Entering again while already in full screen posts nothing, so the list below has one
        // entry of each kind.
        web.enterFullScreen();
        web.exitFullScreen();
        QCOMPARE(seen, (QStringList{UIMoviePlayerControllerDidEnterFullscreenNotification,
                                    UIMoviePlayerControllerDidExitFullscreenNotification}));
    }
};
KT_TEST(FakeWebViewTest)

class InlineWebViewTest : public QObject {
    Q_OBJECT
private slots:
    // Idle engines kept from one test would be handed to the next and upset its counts.
    void cleanup() { WebViewPool::shared().drain(); }

    void noEngineUntilAPageLoads()
    {
        // The list of instances is shared, so the test compares with the number before and not
        // with zero.
        const int before = FakeWebView::instances().size();
        InlineWebView cell(QRectF(0, 0, 300, 80));
        QVERIFY(!cell.webView());
        QVERIFY(!cell.userInteractionEnabled());
        // The starting text differs from the empty answer expected, so the wait below ends only
        // when the callback has run.
        QString answer = "unset";
        cell.evaluateScript("document.title", [&](const QString& s) { answer = s; });
        QTRY_COMPARE(answer, QString());
        // Even a script call must not create an engine; without one the answer is simply empty.
        QCOMPARE(FakeWebView::instances().size(), before);

        cell.loadRequest(QUrl("http://h/t"));
        auto* web = cell.webView();
        QVERIFY(web);
        QCOMPARE(web->parentWidget(), &cell);
        QCOMPARE(web->frame(), QRectF(0, 0, 300, 80));
        // The page is fitted to the cell and its own scrolling is off in every respect, since the
        // cell shows it as a fixed area.
        QVERIFY(web->scalesPageToFit());
        QVERIFY(!web->scrollView()->bounces());
        QVERIFY(!web->scrollView()->scrollsToTop());
        QVERIFY(!web->scrollView()->isScrollEnabled());
        // The cast holds because the factory makes fakes by default, as the first test of the file
        // checks.
        QCOMPARE(static_cast<FakeWebView*>(web)->loadedRequests(), (QList<QUrl>{QUrl("http://h/t")}));
        // An engine already in place has to follow the cell when its size changes later.
        cell.setFrame(QRectF(0, 0, 300, 120));
        QCOMPARE(web->frame().height(), 120.0);
    }

    void enginesAreReusedAndBlankedThroughThePool()
    {
        auto& pool = WebViewPool::shared();
        pool.setCapacity(1);
        // A QPointer turns null when its object is deleted, which shows which engine the pool kept
        // and which it let go.
        QPointer<WebView> first, second;
        Recorder rec;
        {
            // Locals are destroyed in reverse order, so b hands its engine back first and fills
            // the single place in the pool.
            InlineWebView a, b;
            a.setDelegate(&rec);
            a.loadRequest(QUrl("http://h/1"));
            b.loadRequest(QUrl("http://h/2"));
            first = a.webView();
            second = b.webView();
            // The delegate was set before any engine existed, so the cell must keep it and pass it
            // on when the first load brings one.
            QCOMPARE(first->delegate(), &rec);
            QVERIFY(first != second);
        }
        // b went back first; a's engine was one over the capacity.
        QCOMPARE(pool.idleCount(), 1);
        QVERIFY(!first);
        InlineWebView c;
        c.loadRequest(QUrl("http://h/3"));
        QCOMPARE(c.webView(), second.data());
        QVERIFY(!c.webView()->delegate());  // no delegate carried over from the old row
        QCOMPARE(pool.idleCount(), 0);
        // The cell gives its engine back while it lives on, and the pool has room because c took
        // the idle one out.
        c.releaseWebView();
        QVERIFY(!c.webView());
        QCOMPARE(pool.idleCount(), 1);
        // The pool outlives this test, so the capacity of 1 must not stay behind for later ones.
        pool.setCapacity(4);
    }
};
KT_TEST(InlineWebViewTest)

#include "tst_FakeWebView.moc"
