/*
 * Drives a paged, searchable list screen against a scripted API server and checks its requests,
 * rows, footer, banners, search and layout. init() gives each test a fresh environment; open()
 * then pushes the screen and waits for page one, after which a test scripts the next answer,
 * triggers a load and waits for the server's request count to reach a given total. Paging,
 * refreshing and searching share one endpoint, so that count runs on through a test and a scripted
 * answer goes to whichever of them asks next. cleanup() resets what outlives a test: the URL
 * handler, the opened URLs and the screen size.
 */
#include "Common/KTAlertView.h"
#include "KTScreens.h"
#include "UserCenter/KTAPPRecomend/KTAppRecommendController.h"
#include "UserCenter/KTAPPRecomend/KTRecommendCell.h"
#include "UserCentreEnvironment.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/UrlOpener.h"
#include "support/TestRegistry.h"
#include "support/fixtures/AppRecommendFixtures.h"

#include <QJsonArray>
#include <QTest>
#include <optional>

using namespace kt::test;
namespace fixtures = kt::test::fixtures;
using Footer = KTPagedListCore::Footer;

namespace {

// Numbers the entries from `from`, so rows of different pages can be told apart: apps(11, 10)
// gives 应用11 to 应用20, each with a download address ending in the same number.
QJsonArray apps(int from, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"icon", ""},
                                {"name", QStringLiteral("应用%1").arg(from + i)},
                                {"info", "介绍"},
                                {"downurl", QStringLiteral("http://down.invalid/%1").arg(from + i)}});
    return list;
}

// `mark` goes into both the picture and the link, so an opened link shows which batch it came
// from: banners("A") links to A1, A2 and A3.
QJsonArray banners(const QString& mark)
{
    QJsonArray list;
    for (int i = 1; i <= 3; ++i)
        list.append(QJsonObject{{"img", QStringLiteral("http://127.0.0.1:9/%1%2.png").arg(mark).arg(i)},
                                {"link", QStringLiteral("http://banner.invalid/%1%2").arg(mark).arg(i)}});
    return list;
}

// Leaves the `banner` key out altogether when there are no banners, so the screen meets a missing
// field and not an empty array.
QJsonObject page(int pageidx, int pagecount, const QJsonArray& list, const QJsonArray& banner = {})
{
    QJsonObject reply{{"status", 200}, {"pageidx", pageidx}, {"pagecount", pagecount}, {"objlist", list}};
    if (!banner.isEmpty())
        reply.insert("banner", banner);
    return reply;
}

}  // namespace

class TestKTAppRecommendController : public QObject {
    Q_OBJECT
    std::unique_ptr<UserCentreEnvironment> env;
    // Turns null by itself once the screen is destroyed; no test deletes the screen.
    QPointer<KTAppRecommendController> screen;
    const QString list = CommerceEnvironment::api("getList");

    // Returns once page one has been requested and handled. Without `first` the fixture answers
    // installed by init() stay in force.
    void open(const std::optional<Reply>& first = std::nullopt)
    {
        // Must come before the push: showing the screen is what sends the first request, as
        // nothing here calls loadData().
        if (first)
            env->apiServer.on(list, *first);
        env->showInNavigation(new kit::ViewController);
        screen = new KTAppRecommendController;
        env->push(screen);
        env->waitFor(env->apiServer, list);
        env->settle();
    }
    // Total for the test so far, with first loads, refreshes, further pages and searches counted
    // together.
    int requests() const { return int(env->apiServer.requests(list).size()); }
    // `expected` is the running total of requests, not a page number or a number of new ones:
    // straight after open() it is 2.
    void more(int expected)
    {
        screen->loadMoreData();
        env->waitFor(env->apiServer, list, expected);
        env->settle();
    }
    int tableRows() { return screen->numberOfRowsInSection(screen->recomendTableView(), 0); }
    // Application-wide flag; tests poll it to learn that an answer has been dealt with even when
    // nothing else on the screen changes.
    bool indicator() const
    {
        return kit::Application::sharedApplication().isNetworkActivityIndicatorVisible();
    }

private slots:
    void init()
    {
        env = std::make_unique<UserCentreEnvironment>();
        fixtures::installAppRecommendFixtures(env->apiServer);
        // Reports success without launching anything; tests read the addresses back from opened().
        kit::UrlOpener::setHandler([](const QUrl&) { return true; });
        kit::UrlOpener::clearOpened();
    }
    void cleanup()
    {
        kit::UrlOpener::setHandler(nullptr);
        kit::UrlOpener::clearOpened();
        env.reset();
        // The main screen is shared by all tests, so a width set in measures() would otherwise
        // carry over into the next one.
        kit::Screen::mainScreen().reset();
    }

    void registeredByName()
    {
        KTRegisterScreens();
        kit::ViewController* made = kit::ScreenFactory::create("KTAppRecommendController");
        QVERIFY(qobject_cast<KTAppRecommendController*>(made));
        // Never pushed, so no navigation controller has it and the test has to free it.
        delete made;
    }

    // Pages of ten add up to 10, 20 and 30 rows. The footer stays Idle after pages one and two and
    // changes to NoMoreData only with page three, the last one.
    void threePagesThenTheListEnds()
    {
        open();
        const RecordedRequest first = env->apiServer.requests(list).first();
        QCOMPARE(first.method, QString("GET"));
        QCOMPARE(first.queryValue("pageidx"), QString("1"));
        QCOMPARE(first.queryValue("tag"), QString("iOSapp"));
        QCOMPARE(first.queryValue("terminal"), QString("ios"));
        QCOMPARE(first.queryValue("pagesize"), QString("10"));
        QCOMPARE(screen->title(), QString("应用推荐"));
        QCOMPARE(screen->recommendArray().size(), 10);
        QCOMPARE(screen->recommendArray().first()->appName, fixtures::appName(1));
        QTRY_VERIFY(!indicator());
        // The carousel of the first page's banners heads the list.
        QCOMPARE(screen->recomendTableView()->tableHeaderView(), screen->headerView());
        QCOMPARE(screen->headerView()->pageControl()->numberOfPages(), 3);
        QCOMPARE(screen->imageURLArray().size(), 3);
        QCOMPARE(screen->paging().footer(), Footer::Idle);
        more(2);
        QCOMPARE(env->apiServer.requests(list).last().queryValue("pageidx"), QString("2"));
        QCOMPARE(tableRows(), 20);
        QCOMPARE(screen->paging().footer(), Footer::Idle);
        more(3);
        QCOMPARE(tableRows(), 30);
        QCOMPARE(screen->paging().footer(), Footer::NoMoreData);
        QCOMPARE(screen->recommendArray().last()->appName, fixtures::appName(30));
    }

    // The page index may move on only when a page arrives: after page three fails, the next load
    // must ask for 3 again, not 4, and the 20 rows already loaded must stay.
    void failedThirdPageIsAskedAgain()
    {
        open();
        more(2);
        // A dropped GET is sent again once by the network layer: drop both.
        env->apiServer.on(list, Reply::drop());
        // Called directly and not through more(), because the sign to wait for here is the toast,
        // which appears after the resend has failed too.
        screen->loadMoreData();
        QTRY_COMPARE(env->toasts(screen->backgroundView()), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(tableRows(), 20);
        QVERIFY(screen->paging().footer() != Footer::NoMoreData);
        QTRY_VERIFY(!indicator());
        // Puts the normal answers back in place of the lasting drop.
        fixtures::installAppRecommendFixtures(env->apiServer);
        // Read at run time, so the test does not rely on how many dropped tries the server has
        // counted.
        const int sent = requests();
        more(sent + 1);
        QCOMPARE(env->apiServer.requests(list).last().queryValue("pageidx"), QString("3"));
        QCOMPARE(tableRows(), 30);
    }

    void refreshEmptiesTheRowsAtOnce()
    {
        open();
        // A held answer keeps the refresh unfinished until release(), which makes the state
        // between request and answer visible.
        env->apiServer.once(list, Reply::hold(Reply::json(fixtures::appListPage("http://x.invalid/", 1))));
        screen->loadData();
        // Checked without waiting: loadData() itself has to clear both the array and the table,
        // before any answer is in.
        QCOMPARE(screen->recommendArray().size(), 0);
        QCOMPARE(screen->recomendTableView()->numberOfRowsInSection(0), 0);
        // No load-more while the refresh is out.
        screen->loadMoreData();
        env->apiServer.waitForRequest(list, 2);
        env->settle();
        // One request from open() and one from the refresh; a load-more that slipped through would
        // make three.
        QCOMPARE(requests(), 2);
        env->apiServer.release(list);
        QTRY_COMPARE(screen->recommendArray().size(), 10);
    }

    // Page 1 of 1 sets NoMoreData. When a refresh then reports page 1 of 3, that state must be
    // undone, or page two could not be loaded; the third request proves that it can.
    void firstPageThatDoesNotEndReturnsTheFooterToIdle()
    {
        open(Reply::json(page(1, 1, apps(1, 10))));
        QCOMPARE(screen->paging().footer(), Footer::NoMoreData);
        env->apiServer.on(list, Reply::json(page(1, 3, apps(1, 10))));
        screen->loadData();
        env->waitFor(env->apiServer, list, 2);
        QCOMPARE(screen->paging().footer(), Footer::Idle);
        more(3);
        QCOMPARE(env->apiServer.requests(list).last().queryValue("pageidx"), QString("2"));
    }

    void bannerTapsOpenTheLinksTheCarouselShows()
    {
        // A first page without banners: no header; a second page's banners fill nothing.
        open(Reply::json(page(1, 3, apps(1, 10))));
        // A missing header or some other view both pass; only the carousel itself as header would
        // fail.
        QVERIFY(!screen->recomendTableView()->tableHeaderView() ||
                screen->recomendTableView()->tableHeaderView() != screen->headerView());
        env->apiServer.on(list, Reply::json(page(2, 3, apps(11, 10), banners("p2-"))));
        more(2);
        QVERIFY(screen->imageURLArray().isEmpty());
        // A refreshed first page brings banners A; a later one banners B, which are ignored.
        env->apiServer.on(list, Reply::json(page(1, 3, apps(1, 10), banners("A"))));
        screen->loadData();
        env->waitFor(env->apiServer, list, 3);
        QCOMPARE(screen->recomendTableView()->tableHeaderView(), screen->headerView());
        env->apiServer.on(list, Reply::json(page(1, 3, apps(1, 10), banners("B"))));
        screen->loadData();
        env->waitFor(env->apiServer, list, 4);
        // Indexes count from zero, so 1 means the second banner. Index 3 is one past the last of
        // three and must open nothing. A single opened link, A2 and not B2, also shows that the
        // first batch was kept.
        screen->RunLoopView_onClickAtIndex(screen->headerView(), 1);
        screen->RunLoopView_onClickAtIndex(screen->headerView(), 3);
        QCOMPARE(kit::UrlOpener::opened(), QList<QUrl>{QUrl("http://banner.invalid/A2")});
    }

    // `toast` and `notice` are separate kinds of message. In `toast`, "none" means that no toast
    // appears, while an empty string would mean one without words; in `notice`, empty means none.
    // An empty page still counts as received, so 3 is asked next; a refused one is asked again as
    // 2.
    void emptyPageAndRefusal_data()
    {
        QTest::addColumn<QJsonValue>("second");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("nextPage");
        // Nothing found says nothing: no empty toast.
        QTest::newRow("empty page") << QJsonValue(page(2, 3, {})) << "none"
                                    << ""
                                    << "3";
        QTest::newRow("another status")
            << QJsonValue(QJsonObject{{"status", 500}, {"mags", "服务繁忙"}}) << "none"
            << "服务繁忙"
            << "2";
    }
    void emptyPageAndRefusal()
    {
        QFETCH(QJsonValue, second);
        QFETCH(QString, toast);
        QFETCH(QString, notice);
        QFETCH(QString, nextPage);
        open(Reply::json(page(1, 3, apps(1, 10))));
        // Serves the second request only. The third gets the answer given to open() again, so just
        // its query is checked, not its rows.
        env->apiServer.once(list, Reply::json(second));
        more(2);
        QCOMPARE(tableRows(), 10);
        QCOMPARE(env->toasts(screen->backgroundView()), toast == "none" ? QStringList() : QStringList{toast});
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        env->advance(2);
        more(3);
        QCOMPARE(env->apiServer.requests(list).last().queryValue("pageidx"), nextPage);
    }

    void search()
    {
        open();
        kit::SearchBar* bar = screen->searchBar();
        QCOMPARE(bar->placeholder(), QString("请输入关键字搜索"));
        QVERIFY(screen->searchBarShouldBeginEditing(bar));
        QVERIFY(bar->showsCancelButton());
        QVERIFY(screen->translucenceView() && screen->translucenceView()->isVisible());
        // The height is taken from the notification's data, so posting it is enough to stand for a
        // keyboard.
        kit::NotificationCenter::defaultCenter().post(kit::UIKeyboardWillShowNotification, nullptr,
                                                      {{kit::UIKeyboardHeightKey, 216.0}});
        // 216 is the height just posted, which leaves a label 239 points high.
        QCOMPARE(screen->searchReaultLabel()->frame(), QRectF(0, 0, 320, 568 - 64 - 216 - 49));

        // An empty key is sent as it is; nothing found shows the label.
        screen->searchBarSearchButtonClicked(bar);
        env->waitFor(env->apiServer, list, 2);
        const RecordedRequest empty = env->apiServer.requests(list).last();
        QCOMPARE(empty.queryValue("searchkey"), QString(""));
        QCOMPARE(empty.queryValue("pageidx"), QString("1"));
        // Here a search differs from the paged list on the same endpoint: the list sends the tag
        // iOSapp, a search sends no tag value.
        QVERIFY(empty.queryValue("tag").isEmpty());
        QCOMPARE(screen->searchResultArray().size(), 10);
        QCOMPARE(screen->searchReaultLabel()->text(), QString(""));

        bar->setText("没有这个");
        screen->searchBarSearchButtonClicked(bar);
        env->waitFor(env->apiServer, list, 3);
        QCOMPARE(screen->searchResultArray().size(), 0);
        QCOMPARE(screen->searchReaultLabel()->text(), QString("没有为您找到应用"));

        bar->setText("热点");
        screen->searchBarSearchButtonClicked(bar);
        env->waitFor(env->apiServer, list, 4);
        QCOMPARE(screen->searchResultArray().size(), 3);
        QCOMPARE(screen->searchReaultLabel()->text(), QString(""));
        QCOMPARE(screen->searchResultTableView()->numberOfRowsInSection(0), 3);

        // Failures show on the overlay while it is up.
        env->apiServer.on(list, Reply::drop());
        screen->searchBarSearchButtonClicked(bar);
        // The same toast text appears on backgroundView() when paging fails; during a search it
        // must be on the overlay, which would otherwise cover it.
        QTRY_COMPARE(env->toasts(screen->translucenceView()), QStringList{"网络不太顺畅哦~"});
        env->apiServer.on(list, Reply::json(QJsonObject{{"status", 404}, {"mags", "搜索出错"}}));
        // The dropped search before this may have been counted more than once, so the total is
        // read afresh.
        const int sent = requests();
        screen->searchBarSearchButtonClicked(bar);
        env->waitFor(env->apiServer, list, sent + 1);
        QCOMPARE(env->notices(), QStringList{"搜索出错"});
        QCOMPARE(env->window->findChildren<KTAlertView*>().first()->parentWidget(),
                 screen->translucenceView());

        // Cancelling must undo all that beginning to edit set up: the overlay is gone, the cancel
        // button is hidden and the typed text is cleared.
        screen->searchBarCancelButtonClicked(bar);
        QVERIFY(!screen->translucenceView());
        QVERIFY(!bar->showsCancelButton());
        QCOMPARE(bar->text(), QString(""));
    }

    // A search can be overtaken by a cancel or by a newer search. The held answers are built for
    // the empty key, which gives ten rows in search(), so zero rows at the end means the late
    // answer was ignored.
    void lateSearchAnswersAreDropped()
    {
        open();
        kit::SearchBar* bar = screen->searchBar();
        screen->searchBarShouldBeginEditing(bar);
        // After a cancel.
        env->apiServer.once(list,
                            Reply::hold(Reply::json(fixtures::appSearchReply("http://x.invalid/", ""))));
        screen->searchRecommendAppWithAppname("");
        env->apiServer.waitForRequest(list, 2);
        screen->searchBarCancelButtonClicked(bar);
        env->apiServer.release(list);
        // Waits for the released answer to be handled first; checking at once would pass even if
        // its rows were filled in a moment later.
        QTRY_VERIFY(!indicator());
        env->settle();
        QCOMPARE(screen->searchResultArray().size(), 0);
        // After a newer search.
        screen->searchBarShouldBeginEditing(bar);
        // Holds one request only, so the newer search below is answered straight away while the
        // older one is still out.
        env->apiServer.once(list,
                            Reply::hold(Reply::json(fixtures::appSearchReply("http://x.invalid/", ""))));
        screen->searchRecommendAppWithAppname("");
        env->apiServer.waitForRequest(list, 3);
        screen->searchRecommendAppWithAppname("没有这个");
        env->waitFor(env->apiServer, list, 4);
        QCOMPARE(screen->searchReaultLabel()->text(), QString("没有为您找到应用"));
        env->apiServer.release(list);
        QTRY_VERIFY(!indicator());
        env->settle();
        QCOMPARE(screen->searchResultArray().size(), 0);
        // The text must still belong to the newer search; the older answer may not clear it.
        QCOMPARE(screen->searchReaultLabel()->text(), QString("没有为您找到应用"));
    }

    void tapsOpenOnlyHttpAddresses()
    {
        QJsonArray three = apps(1, 3);
        QJsonObject js = three[1].toObject();
        js["downurl"] = "javascript:alert(1)";
        // toObject() returns a copy, so the changed object has to be written back into the array.
        three[1] = js;
        QJsonObject file = three[2].toObject();
        file["downurl"] = "file:///etc/passwd";
        three[2] = file;
        open(Reply::json(page(1, 1, three, banners("L"))));
        // Runs one row past the three that exist: row 3 must be ignored just like the javascript
        // and file addresses in rows 1 and 2.
        for (int row = 0; row < 4; ++row)
            screen->didSelectRowAtIndexPath(screen->recomendTableView(), {0, row});
        QCOMPARE(kit::UrlOpener::opened(), QList<QUrl>{QUrl("http://down.invalid/1")});
    }

    // Heights scale with width / 320: at 375 the factor is 1.171875, so 60 becomes 70.3125 and 200
    // becomes 234.375. Fonts do not scale; they step up by one point.
    void measures_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("row");
        QTest::addColumn<double>("carousel");
        QTest::addColumn<double>("buttonFont");
        QTest::addColumn<double>("introFont");
        QTest::newRow("320") << 320.0 << 60.0 << 200.0 << 15.0 << 13.0;
        QTest::newRow("375") << 375.0 << 70.3125 << 234.375 << 16.0 << 14.0;
    }
    void measures()
    {
        QFETCH(double, width);
        QFETCH(double, row);
        QFETCH(double, carousel);
        QFETCH(double, buttonFont);
        QFETCH(double, introFont);
        // Set before the screen and the cell exist, since both take their measures from the main
        // screen; the cell below is given no size of its own.
        kit::Screen::mainScreen().setSize(QSizeF(width, 667));
        open();
        QCOMPARE(screen->heightForRowAtIndexPath(screen->recomendTableView(), {0, 0}), row);
        QCOMPARE(screen->headerView()->frame().height(), carousel);
        KTRecommendCell cell;
        QCOMPARE(cell.frame(), QRectF(0, 0, width, row));
        QCOMPARE(kit::Font::pointSize(cell.jumpBtton()->titleLabel()->font()), buttonFont);
        QCOMPARE(kit::Font::pointSize(cell.introduceLabel()->font()), introFont);
        QCOMPARE(cell.jumpBtton()->titleForState(kit::ControlStateNormal), QString("进入"));
        QVERIFY(!cell.jumpBtton()->isEnabled());
        // A square with 5 points free above and below: 50 by 50 in a row 60 high.
        QCOMPARE(cell.iconImageView()->frame(), QRectF(10, 5, row - 10, row - 10));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
KT_TEST(TestKTAppRecommendController)
#include "tst_KTAppRecommendController.moc"
