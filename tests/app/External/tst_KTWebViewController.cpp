/*
 * Drives the web page screen inside a test window, with a fake web view in place of a real one and
 * a clock the tests advance by hand. A test pushes the screen, tells the fake which page to report
 * and when loads start or finish, then reads the title, address, progress, buttons and bars.
 * Delayed effects need two steps: the clock moves first, then settle() lets the pending work run.
 * Window, navigation stack and environment are rebuilt for each test, while device, application
 * and account state is shared through globals.
 */
#include "support/ScreenEnvironment.h"
#include "support/TestRegistry.h"

#include "AppDelegate.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "External/KTWebViewControl/KTWebLoadingView.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "kit/core/Settings.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/Activity.h"
#include "kit/ui/ActivitySheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationItem.h"
#include "kit/web/FakeWebView.h"

#include <QTest>

using kit::FakeWebView;
using kt::test::ScreenEnvironment;

namespace {

// Lies under the passport address that init() configures, so the special title rules apply to it.
const QUrl kAccountPage("https://passport.example.test/app/wifi/setpassword?token=t");

}  // namespace

class KTWebViewControllerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;
    // Made anew in init() and given to the window as its root; valid for tests only until
    // cleanup().
    KTNavigationController* nav = nullptr;

    // An empty address skips setUrl(), which is how sharing() gets a screen with nothing to share.
    // The push is not animated and is settled, so the web view exists on return. The navigation
    // stack keeps the screen: after a pop the pointer must not be used.
    KTWebViewController* push(const QUrl& url)
    {
        auto* web = new KTWebViewController;
        if (!url.isEmpty())
            web->setUrl(url);
        nav->pushViewController(web, false);
        env->settle();
        return web;
    }
    // The cast is unchecked, so it holds only while the environment supplies a FakeWebView. Call
    // it after the screen was pushed and settled.
    static FakeWebView* fakeOf(KTWebViewController* web) { return static_cast<FakeWebView*>(web->webView()); }
    // One page load: the page was asked for, starts, and finishes in `readyState`.
    void load(KTWebViewController* web, const QUrl& url, const QString& title,
              const QString& readyState = "complete")
    {
        auto* fake = fakeOf(web);
        // The page is described before the load completes, because the screen asks for its title
        // and readyState when a load finishes.
        fake->setPage(url, {title, readyState, {}});
        // An address that setUrl() has already requested is not navigated to again; that would add
        // a second request. A failed QVERIFY here leaves only this helper, not the test that
        // called it.
        if (fake->requestURL() != url && !fake->loadedRequests().contains(url))
            QVERIFY(fake->navigate(url));
        fake->completeLoad();
        fake->settle();
    }

private slots:
    // QTest runs this before every test function and every data row, so rows do not see each
    // other's screens.
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        // titleRules() compares pages with this origin, so it has to be in place before a page
        // loads.
        kit::Settings::override("kKTAppPassportQuorin", "https://passport.example.test/");
        // A plain screen sits at the bottom, so a pushed web screen can be popped and one
        // controller remains.
        nav = new KTNavigationController(new KTViewController);
        env->window->setRootViewController(nav);
        env->settle();
    }
    void cleanup()
    {
        // The screens go first and settle while the environment is still alive; the environment
        // itself is released last.
        env->window->setRootViewController(nullptr);
        env->settle();
        // buttonRow() changes the device idiom, which would otherwise carry over to the next test.
        kit::DeviceInfo::resetOverrides();
        // fullScreenVideoTurnsTheFlag() installs a local object as the delegate, so the pointer
        // must not outlive that test.
        kit::Application::sharedApplication().setDelegate(nullptr);
        env.reset();
    }

    void loadsOnlyOnceOnScreen()
    {
        auto* web = new KTWebViewController;
        web->setUrl(QUrl("www.example.test/a"));
        QCOMPARE(web->url(), QUrl("http://www.example.test/a"));
        QVERIFY(!web->isViewLoaded());
        nav->pushViewController(web, false);
        env->settle();
        auto* fake = fakeOf(web);
        // The address was set before the view existed, so the request waits for the view and is
        // made exactly once.
        QCOMPARE(fake->loadedRequests(), QList<QUrl>{QUrl("http://www.example.test/a")});
        QCOMPARE(web->title(), QString());

        // The same address again: no reload. Another: the running load stops first.
        fake->startLoad();
        web->setUrl(QUrl("http://www.example.test/a"));
        QCOMPARE(fake->loadedRequests().size(), 1);
        web->setUrl(QUrl("http://www.example.test/b"));
        // The count of 1 also shows that setting the same address again did not stop the running
        // load.
        QCOMPARE(fake->stopCount(), 1);
        QCOMPARE(fake->loadedRequests().last(), QUrl("http://www.example.test/b"));
    }

    void titleRules_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QString>("pageTitle");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("newLogin");
        const QUrl other("http://news.example.test/p");
        QTest::newRow("change password") << kAccountPage << "修改密码 - Olvano用户中心"
                                         << "修改密码" << false;
        // The rule looks for the text anywhere in the title, so words before and after it do not
        // matter.
        QTest::newRow("inside other words") << kAccountPage << "欢迎 修改密码 - Olvano用户中心 页"
                                            << "修改密码" << false;
        // Of the account titles, this is the one that also ends the session, hence true in the
        // last column.
        QTest::newRow("notice page") << kAccountPage << "提示信息 - Olvano用户中心"
                                     << "提示信息" << true;
        // Order matters: the change-password rule is tried before the notice rule, so no new login
        // follows although the notice text is present.
        QTest::newRow("both: the first rule wins")
            << kAccountPage << "提示信息 - Olvano用户中心 修改密码 - Olvano用户中心"
            << "修改密码" << false;
        QTest::newRow("request error") << kAccountPage << "请求出错 - QUORIN"
                                       << "请求出错" << false;
        // A title that matches no rule is shown as it is, even on an account page.
        QTest::newRow("plain title") << kAccountPage << "帮助"
                                     << "帮助" << false;
        // Another site cannot rename itself into the account pages or end the session.
        QTest::newRow("notice title elsewhere") << other << "提示信息 - Olvano用户中心"
                                                << "提示信息 - Olvano用户中心" << false;
        // Nor can another service of the account host: the page must come from the
        // configured origin, scheme and port included.
        QTest::newRow("account host over http")
            << QUrl("http://passport.example.test/x") << "提示信息 - Olvano用户中心"
            << "提示信息 - Olvano用户中心" << false;
        QTest::newRow("account host, another port")
            << QUrl("https://passport.example.test:8443/x") << "提示信息 - Olvano用户中心"
            << "提示信息 - Olvano用户中心" << false;
        // 443 is the default port of https, so this is the same origin as the configured one and
        // the rules apply.
        QTest::newRow("account origin, default port written out")
            << QUrl("https://passport.example.test:443/x") << "提示信息 - Olvano用户中心"
            << "提示信息" << true;
    }

    void titleRules()
    {
        QFETCH(QUrl, page);
        QFETCH(QString, pageTitle);
        QFETCH(QString, shown);
        QFETCH(bool, newLogin);
        // A token other than "0" is needed first; otherwise the last check could not tell an ended
        // session from one that never existed.
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token("tok-1234567890");
        auto* web = push(page);
        load(web, page, pageTitle);
        QCOMPARE(web->title(), shown);
        // The login is due 2 seconds after the page finished: nothing may show at 1.9, and the
        // further 0.1 reaches the mark.
        env->clock.advance(1.9);
        QVERIFY(!KTViewController::isLoginScreenUp());
        env->clock.advance(0.1);
        env->settle();
        QCOMPARE(KTViewController::isLoginScreenUp(), newLogin);
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token() == "0", newLogin);
    }

    void noticePageLogsInAgainAfterTheScreenIsGone()
    {
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token("tok-1234567890");
        QPointer<KTWebViewController> web = push(kAccountPage);
        load(web, kAccountPage, "提示信息 - Olvano用户中心");
        nav->popViewControllerAnimated(false);
        env->settle();
        // The QPointer is null only once the screen is destroyed, so the login that follows cannot
        // depend on that object.
        QVERIFY(!web);
        env->clock.advance(2.0);
        env->settle();
        QVERIFY(KTViewController::isLoginScreenUp());
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
    }

    void loadingBarFollowsThePage()
    {
        auto* web = push(QUrl("http://www.example.test/a"));
        auto* fake = fakeOf(web);
        auto* bar = web->loadingBarView();
        // The bar exists from the start but joins the view only when a load begins.
        QVERIFY(!bar->parentWidget());
        // A leftover title makes it visible that the start of a load clears it.
        web->setTitle("old");
        fake->setPage(QUrl("http://www.example.test/a"), {"Page A", "loading", {}});
        fake->startLoad();
        QCOMPARE(bar->parentWidget(), web->view());
        QCOMPARE(float(web->loadingProgressState().loadingProgress), 0.1f);
        QCOMPARE(web->title(), QString());
        QVERIFY(kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QVERIFY(web->reloadStopButton()->imageForState(kit::ControlStateNormal).pixels() !=
                web->actionButton()->imageForState(kit::ControlStateNormal).pixels());
        // Kept for the end of the test, where the same button has to show a different face.
        const auto stopFace = web->reloadStopButton()->imageForState(kit::ControlStateNormal);

        // A frame starts: no slide back to 0.1.
        fake->startLoad();
        fake->finishLoad();
        fake->settle();
        // Lets the bar's movement end before its frame is measured.
        env->clock.advance(0.3);
        const double afterFrame = web->loadingProgressState().loadingProgress;
        // Two starts and one finish leave half the loads pending, so the estimate would be 0.1 +
        // 0.4 × 1/2 = 0.3, still under the ceiling of 0.5.
        QVERIFY(afterFrame > 0.1 && afterFrame <= 0.5);
        // The bar is shifted, not resized: its right edge sits at the view's width times the
        // progress. In a view 320 wide at 0.3, that edge is at 96.
        QCOMPARE(bar->frame().x(), -bar->frame().width() + web->view()->bounds().width() * afterFrame);

        // The document becomes interactive: the load listener goes in and the title shows.
        fake->page(QUrl("http://www.example.test/a")).readyState = "interactive";
        fake->startLoad();
        fake->finishLoad();
        fake->settle();
        // The filter keeps the scripts that contain the completion address; exactly one means the
        // listener was put in once.
        QVERIFY(fake->evaluatedScripts().filter(KTWebViewController::kCompleteRPCURL).size() == 1);
        QCOMPARE(web->title(), QString("Page A"));
        QVERIFY(web->loadingProgressState().interactive);
        // Being interactive raises the ceiling but does not complete the page; that waits for the
        // signal below.
        QVERIFY(web->loadingProgressState().loadingProgress < 1.0);

        // The page's completion request: refused, and the page completes.
        QVERIFY(!fake->navigate(QUrl(KTWebViewController::kCompleteRPCURL), kit::WebViewNavigationTypeOther,
                                false));
        fake->settle();
        QCOMPARE(web->loadingProgressState().loadingProgress, 1.0);
        QVERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QVERIFY(web->reloadStopButton()->imageForState(kit::ControlStateNormal).pixels() !=
                stopFace.pixels());
        // The bar fades out after completion, so its alpha is read once that time has passed.
        env->clock.advance(0.5);
        QCOMPARE(bar->alpha(), 0.0);
        // The refused completion request must not replace the address of the page.
        QCOMPARE(web->url(), QUrl("http://www.example.test/a"));
    }

    void completeStateFinishesOnlyForTheShownAddress()
    {
        auto* web = push(QUrl("http://www.example.test/a"));
        auto* fake = fakeOf(web);
        load(web, QUrl("http://www.example.test/a"), "A");
        QCOMPARE(web->loadingProgressState().loadingProgress, 1.0);
        // A link resets the estimate; a late load of the old document then finishes in the
        // "complete" state: the addresses differ, so nothing completes, and the finish
        // without a start (a negative, not finite share) does not move the bar.
        fake->startLoad();
        // Allowing the link resets the state at once, although the load started just before has
        // not finished.
        QVERIFY(fake->navigate(QUrl("http://www.example.test/b")));
        QCOMPARE(web->loadingProgressState().loadingProgress, 0.0);
        fake->finishLoad();
        fake->settle();
        QCOMPARE(web->loadingProgressState().loadingProgress, 0.0);
        // The reset set the count to 0, and the late finish takes it to -1. Over a maximum of 0
        // that gives minus infinity, and the progress keeps its value.
        QCOMPARE(web->loadingProgressState().loadingCount, -1);
        // The page itself then completes.
        load(web, QUrl("http://www.example.test/b"), "B");
        QCOMPARE(web->loadingProgressState().loadingProgress, 1.0);
        QCOMPARE(web->title(), QString("B"));
    }

    // In whatKeepsTheAddress() the last column stands for two effects that go together: the new
    // address is taken over and the progress returns to 0.
    void whatKeepsTheAddress_data()
    {
        QTest::addColumn<QUrl>("target");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("changes");
        QTest::newRow("link") << QUrl("http://www.example.test/next")
                              << int(kit::WebViewNavigationTypeLinkClicked) << true << true;
        QTest::newRow("anchor") << QUrl("http://www.example.test/a#part")
                                << int(kit::WebViewNavigationTypeLinkClicked) << true << false;
        QTest::newRow("back/forward") << QUrl("http://www.example.test/old")
                                      << int(kit::WebViewNavigationTypeBackForward) << true << false;
        // The one row outside the main frame: a frame's address must not become the address of the
        // page.
        QTest::newRow("frame") << QUrl("http://ads.example.test/f") << int(kit::WebViewNavigationTypeOther)
                               << false << false;
        QTest::newRow("other scheme")
            << QUrl("mailto:a@example.test") << int(kit::WebViewNavigationTypeLinkClicked) << true << false;
    }

    void whatKeepsTheAddress()
    {
        QFETCH(QUrl, target);
        QFETCH(int, type);
        QFETCH(bool, mainFrame);
        QFETCH(bool, changes);
        auto* web = push(QUrl("http://www.example.test/a"));
        auto* fake = fakeOf(web);
        // The "interactive" state keeps the page short of completion.
        fake->setPage(QUrl("http://www.example.test/a"), {"A", "interactive", {}});
        fake->completeLoad();
        fake->settle();
        const double before = web->loadingProgressState().loadingProgress;
        // The progress has to be above 0 here, or a reset to 0 could not be told from no change.
        QVERIFY(before > 0);
        fake->navigate(target, kit::WebViewNavigationType(type), mainFrame);
        QCOMPARE(web->url(), changes ? target : QUrl("http://www.example.test/a"));
        QCOMPARE(web->loadingProgressState().loadingProgress, changes ? 0.0 : before);
    }

    void withoutTheBarEverythingElseStillHappens()
    {
        auto* web = new KTWebViewController;
        web->setShowLoadingBar(false);
        web->setShowUrlWhileLoading(false);
        web->setUrl(QUrl("http://www.example.test/a"));
        nav->pushViewController(web, false);
        env->settle();
        // Set by hand so that the start of the load has a title it could clear. With the address
        // display switched off, the title stays, unlike in loadingBarFollowsThePage().
        web->setTitle("kept");
        fakeOf(web)->startLoad();
        QVERIFY(!web->loadingBarView()->parentWidget());
        QCOMPARE(web->title(), QString("kept"));
        QVERIFY(kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        fakeOf(web)->finishLoad();
        fakeOf(web)->settle();
        // The estimate runs on without the bar, and the activity indicator ends with it.
        QCOMPARE(web->loadingProgressState().loadingProgress, 1.0);
        QVERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
    }

    void buttonRow_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<bool>("share");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("xs");
        // Buttons are 71 apart on a phone and 51 on a tablet. The row ends 31 past the last left
        // edge: 213 + 31 = 244 and 153 + 31 = 184.
        QTest::newRow("phone") << false << true << 244.0 << QList<double>{0, 71, 142, 213};
        QTest::newRow("tablet") << true << true << 184.0 << QList<double>{0, 51, 102, 153};
        // Without the share button the row loses one step: 244 - 71 = 173.
        QTest::newRow("phone without share") << false << false << 173.0 << QList<double>{0, 71, 142};
    }

    void buttonRow()
    {
        QFETCH(bool, tablet);
        QFETCH(bool, share);
        QFETCH(double, width);
        QFETCH(QList<double>, xs);
        kit::DeviceInfo::Overrides o;
        o.idiom = tablet ? kit::DeviceInfo::Idiom::Pad : kit::DeviceInfo::Idiom::Phone;
        // The idiom has to be set before the screen is made, since the layout follows from it.
        kit::DeviceInfo::setOverrides(o);
        auto* web = new KTWebViewController;
        web->setShowActionButton(share);
        web->setUrl(QUrl("http://www.example.test/a"));
        nav->pushViewController(web, false);
        env->settle();
        kit::View* row = nullptr;
        // A tablet carries the row in the navigation bar and hides the toolbar; a phone puts it in
        // the toolbar after a flexible space.
        if (tablet) {
            row = dynamic_cast<kit::View*>(web->navigationItem()->rightBarButtonItem()->customView());
            QVERIFY(nav->isToolbarHidden());
        } else {
            QCOMPARE(web->toolbarItems().size(), 3);
            QVERIFY(web->toolbarItems().first()->isFlexibleSpace());
            row = dynamic_cast<kit::View*>(web->toolbarItems().at(1)->customView());
            QVERIFY(!nav->isToolbarHidden());
        }
        // Both casts give null for a view of another kind, so this has to come before the row is
        // used.
        QVERIFY(row);
        QCOMPARE(row->frame().width(), width);
        QList<double> got;
        for (auto* b : row->subviews<kit::Button>())
            got << b->frame().x();
        QCOMPARE(got, xs);
        // The left item leaves the screen whatever the page's history.
        QCOMPARE(web->navigationItem()->leftBarButtonItem()->image(), kit::Image::named("LeftNavigationBar"));
    }

    void buttonsFollowTheHistory()
    {
        auto* web = push(QUrl("http://www.example.test/a"));
        auto* fake = fakeOf(web);
        load(web, QUrl("http://www.example.test/a"), "A");
        // One loaded page gives no way back; the second load below adds the entry that enables the
        // button.
        QVERIFY(!web->backButton()->isEnabled());
        load(web, QUrl("http://www.example.test/b"), "B");
        QVERIFY(web->backButton()->isEnabled());
        QVERIFY(!web->forwardButton()->isEnabled());
        // The tap only asks for the older page. The load has to complete and settle before the
        // button states are checked.
        web->backButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        fake->completeLoad();
        fake->settle();
        QCOMPARE(fake->requestURL(), QUrl("http://www.example.test/a"));
        QVERIFY(web->forwardButton()->isEnabled());
        // Back/forward keeps the address the screen shares.
        QCOMPARE(web->url(), QUrl("http://www.example.test/b"));

        // Reload/stop: stops a running load, reloads an idle page.
        fake->startLoad();
        web->reloadStopButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(fake->stopCount(), 1);
        QVERIFY(!fake->isLoading());
        // The same button does the opposite now: the stop above left the page idle, so the tap
        // reloads it.
        web->reloadStopButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(fake->reloadCount(), 1);

        // The left item pops the screen even though the page has a history.
        QPointer<KTWebViewController> guard = web;
        web->navigationItem()->leftBarButtonItem()->trigger();
        env->settle();
        // What is left is the plain screen from init(). The left item ignores the page history,
        // which only the back button in the row follows.
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void hidingAndShowingTheButtons()
    {
        auto* early = new KTWebViewController;
        // Hidden before the view is built: the buttons are not made, but the toolbar still gets
        // its empty row.
        early->setNavigationButtonsHidden(true);
        nav->pushViewController(early, false);
        env->settle();
        QVERIFY(!early->backButton());
        auto* row = dynamic_cast<kit::View*>(early->toolbarItems().at(1)->customView());
        QVERIFY(row && row->subviews<kit::Button>().isEmpty());
        // Shown again on a screen that is already up, so the buttons are built into the existing
        // row.
        early->setNavigationButtonsHidden(false);
        QVERIFY(early->backButton() && early->actionButton());
        early->setUrl(QUrl("http://www.example.test/a"));
        load(early, QUrl("http://www.example.test/a"), "A");
        load(early, QUrl("http://www.example.test/b"), "B");
        // A tap proves that the late buttons are connected to the web view and not merely visible.
        early->backButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // Going back moves within the history and drops no entry, so both pages are still there.
        QCOMPARE(fakeOf(early)->history().size(), 2);
        fakeOf(early)->completeLoad();
        QCOMPARE(fakeOf(early)->requestURL(), QUrl("http://www.example.test/a"));
        early->setNavigationButtonsHidden(true);
        QVERIFY(!early->backButton());
        QVERIFY(nav->isToolbarHidden());

        // A theme value set before the screen is shown builds the buttons; the view reuses them.
        auto* themed = new KTWebViewController;
        themed->setButtonTintColor(Qt::red);
        // If the view deleted this button and built another, the QPointer would turn null and the
        // comparison after the push would fail.
        QPointer<kit::Button> back = themed->backButton();
        QVERIFY(back);
        QCOMPARE(themed->buttonThemeAttributes().value("KTWebViewControllerButtonFillColor").value<QColor>(),
                 QColor(Qt::red));
        // Each setter writes its own key in the same attribute table.
        themed->setButtonBevelOpacity(0.5);
        QCOMPARE(themed->buttonThemeAttributes().value("KTWebViewControllerButtonBevelOpacity").toDouble(),
                 0.5);
        nav->pushViewController(themed, false);
        env->settle();
        QCOMPARE(themed->backButton(), back.data());
    }

    void sharing()
    {
        auto* blank = push(QUrl());
        blank->actionButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->settle();
        QVERIFY(!nav->presentedViewController());  // no address, nothing to share

        auto* web = push(QUrl("http://www.example.test/a"));
        // The screen moves on from the address it was opened with, so the sheet has to offer the
        // current page, query included.
        load(web, QUrl("http://www.example.test/next?q=1"), "Next");
        web->actionButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->settle();
        // The cast gives null if something other than the share sheet was presented.
        auto* sheet = qobject_cast<kit::ActivitySheet*>(nav->presentedViewController());
        QVERIFY(sheet);
        QCOMPARE(sheet->activityItems(), QVariantList{QUrl("http://www.example.test/next?q=1")});
        QStringList offered;
        for (auto* a : sheet->offeredActivities())
            offered << a->className();
        QVERIFY(offered.contains("KTActivitySafari"));
        QVERIFY(!offered.contains("KTActivityChrome"));  // no Chrome on this system
    }

    void fullScreenVideoTurnsTheFlag()
    {
        AppDelegate delegate;
        kit::Application::sharedApplication().setDelegate(&delegate);
        auto* first = push(QUrl("http://www.example.test/a"));
        auto* second = push(QUrl("http://www.example.test/b"));
        // Entering and leaving on the second page switches a flag that lives in the delegate, not
        // in the screen.
        fakeOf(second)->enterFullScreen();
        QVERIFY(delegate.isFullScreen());
        fakeOf(second)->exitFullScreen();
        QVERIFY(!delegate.isFullScreen());
        // Whichever page posts, the last notice wins.
        fakeOf(first)->enterFullScreen();
        QVERIFY(delegate.isFullScreen());
        // A page in full screen may still turn; what blocks turning is a rotation in progress, as
        // aSecondRotationWaitsForTheFirst() shows.
        QVERIFY(first->shouldAutorotate());
    }

    void barsAndModalDone()
    {
        // Starting with a hidden toolbar gives the push something to change and the pop something
        // to restore.
        nav->setToolbarHidden(true);
        auto* pushed = push(QUrl("http://www.example.test/a"));
        QVERIFY(!nav->isToolbarHidden());
        QVERIFY(!pushed->navigationItem()->rightBarButtonItem());  // no Done when pushed
        nav->popViewControllerAnimated(false);
        env->settle();
        QVERIFY(nav->isToolbarHidden());  // the bars return to how they were

        auto* web = new KTWebViewController;
        web->setUrl(QUrl("http://www.example.test/a"));
        int completions = 0;
        // The handler counts into a local variable, so the dismissal has to finish before the test
        // returns.
        web->setModalCompletionHandler([&] { ++completions; });
        // As the root of its own navigation controller the page counts as modal and not as pushed,
        // and this is what brings the Done button.
        auto* modalNav = new KTNavigationController(web);
        nav->presentViewController(modalNav, false);
        env->settle();
        QVERIFY(web->beingPresentedModally());
        QVERIFY(!web->onTopOfNavigationControllerStack());
        auto* done = web->navigationItem()->rightBarButtonItem();
        QVERIFY(done);
        QCOMPARE(done->style(), kit::BarButtonItem::StyleDone);
        QCOMPARE(done->title(), QString("Done"));  // no strings table entry: the key shows
        done->trigger();
        // Gives the dismissal time to end before the presented screen and the handler count are
        // checked.
        env->clock.advance(1);
        env->settle();
        QVERIFY(!nav->presentedViewController());
        QCOMPARE(completions, 1);
    }

    void pageLookOptions()
    {
        auto* web = new KTWebViewController;
        web->setHideWebViewBoundaries(true);
        web->setDisableContextualPopupMenu(true);
        web->setUrl(QUrl("http://www.example.test/a"));
        nav->pushViewController(web, false);
        env->settle();
        auto* fake = fakeOf(web);
        // The key has to be the exact text of the script the screen runs, because the fake looks
        // up its answer by that text.
        fake->setPage(QUrl("http://www.example.test/a"),
                      {"A",
                       "interactive",
                       {{"window.getComputedStyle(document.body,null).getPropertyValue('background-color');",
                         "rgb(10, 20, 30)"}}});
        fake->completeLoad();
        fake->settle();
        // The answer "rgb(10, 20, 30)" was parsed and given to the screen's own view, so the area
        // around the page matches it.
        QCOMPARE(web->view()->backgroundColor(), QColor(10, 20, 30));
        QVERIFY(fake->evaluatedScripts().contains("document.body.style.webkitTouchCallout='none';"));
    }

    void pageQueries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        // Read by its numbers alone this would be black; an alpha of 0 gives white instead.
        QTest::newRow("transparent") << "rgba(0, 0, 0, 0)" << QColor(Qt::white);
        QTest::newRow("rgb") << "rgb(10, 20, 30)" << QColor(10, 20, 30);
        QTest::newRow("rgba opaque") << "rgba(10, 20, 30, 1)" << QColor(10, 20, 30);
        QTest::newRow("empty") << "" << QColor(Qt::white);
        QTest::newRow("named") << "white" << QColor(Qt::white);
        // Two numbers do not make a colour, so the result falls back to white like the empty and
        // the named text.
        QTest::newRow("too few parts") << "rgb(10, 20)" << QColor(Qt::white);
    }

    void pageQueries()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(KTWebPageRules::pageBackgroundColor(text), color);
    }

    void viewportRules()
    {
        // Spaces around the equals sign are ignored, and the next line shows that case is too.
        QVERIFY(KTWebPageRules::pageWidthIsDynamic("width = device-width"));
        QVERIFY(KTWebPageRules::pageWidthIsDynamic("User-Scalable=NO"));
        QVERIFY(KTWebPageRules::pageWidthIsDynamic("initial-scale=1.0"));
        // A fixed width in pixels is not dynamic, and neither is a page without viewport text.
        QVERIFY(!KTWebPageRules::pageWidthIsDynamic("width=980"));
        QVERIFY(!KTWebPageRules::pageWidthIsDynamic(""));
    }

    void aSecondRotationWaitsForTheFirst()
    {
        auto* web = push(QUrl("http://www.example.test/a"));
        load(web, QUrl("http://www.example.test/a"), "A");
        // The three rotation calls come in the order will, animate, did. The first puts a snapshot
        // in place of the web view and blocks further turning.
        web->willRotateToInterfaceOrientation(kit::InterfaceOrientationLandscapeLeft, 0.3);
        QVERIFY(web->webViewRotationSnapshot());
        QVERIFY(web->webView()->isHidden());
        QVERIFY(!web->shouldAutorotate());
        web->willAnimateRotationToInterfaceOrientation(kit::InterfaceOrientationLandscapeLeft, 0.3);
        // The last call undoes all three effects: the snapshot goes, the web view shows again and
        // turning is allowed. If it did not come, the page would stay hidden.
        web->didRotateFromInterfaceOrientation(kit::InterfaceOrientationPortrait);
        QVERIFY(!web->webViewRotationSnapshot());
        QVERIFY(!web->webView()->isHidden());
        QVERIFY(web->shouldAutorotate());
    }
};
KT_TEST(KTWebViewControllerTest)

#include "tst_KTWebViewController.moc"
