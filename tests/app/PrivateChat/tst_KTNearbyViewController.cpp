/*
 * Tests the screen listing people nearby along its whole path: a position fix leads to a getnearby
 * request, whose answer fills the rows and a cache in the user defaults. Most tests call open and
 * then fix, which waits for the position source, feeds it one position and returns the request
 * that followed. Replies and caches that a test needs at opening are put in place before open. The
 * cache is removed both before and after each test, so no test starts with rows left by another.
 */
#include "PeopleEnvironment.h"

#include "Common/KTActionSheet.h"
#include "Common/KTUtility.h"
#include "PrivateChat/SubClass/KTNearbyModel.h"
#include "PrivateChat/SubClass/KTNearbyViewController.h"
#include "Profile/KTUserInfo.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/SystemAlert.h"
#include "support/TestRegistry.h"
#include "support/fixtures/PeopleFixtures.h"

#include <QJsonArray>
#include <QTest>

using kt::test::PeopleEnvironment;
using kt::test::Reply;

namespace {

// The key holds the whole reply object, with the people under "userlist".
const QString kCache = QStringLiteral("kKTNearbyListDataDic");

// The rows are held through a base pointer. The cast is unchecked, so it holds only while this
// screen keeps nothing but KTNearbyModel in its data source.
QStringList names(KTNearbyViewController* screen)
{
    QStringList out;
    for (const auto& r : screen->dataSource())
        out << static_cast<KTNearbyModel*>(r.get())->nickName();
    return out;
}

}  // namespace

class TestKTNearbyViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;
    // A QPointer, because answerAfterThePop waits for the screen to be destroyed and sees that by
    // this turning null.
    QPointer<KTNearbyViewController> screen;

    void open()
    {
        screen = new KTNearbyViewController;
        env->show(screen);
    }
    // A fix from the position source; answers the request it gave. Says which step did not
    // come, so a failure is not read as a request without its parameters.
    kt::test::RecordedRequest fix(int count = 1)
    {
        // A position can be fed only to a source that exists and runs, so this waits for both. On
        // a timeout an empty request is returned with a warning, because QVERIFY cannot be used in
        // a function that returns a value.
        if (!QTest::qWaitFor([this] { return env->position && env->position->isRunning(); },
                             kt::test::kWaitMs)) {
            qWarning("the position source never started");
            return {};
        }
        // Latitude comes first: firstOpeningWaitsForOneFix finds 31.2304 under "lat" and 121.4737
        // under "lng".
        env->position->push(31.2304, 121.4737);
        env->settle();
        // The count is the total of getnearby requests in this test, so a second fix has to pass
        // 2; with 1 the first request would already satisfy the wait.
        const auto request = env->account.waitForRequest(env->path("getnearby"), count);
        if (request.path.isEmpty())
            qWarning("getnearby request %d never arrived (%d toasts: %s)", count, int(env->toasts().size()),
                     qPrintable(env->toasts().join(", ")));
        return request;
    }
    bool refreshing() { return screen->tableView()->refreshHeader()->isRefreshing(); }

private slots:
    void init()
    {
        env = std::make_unique<PeopleEnvironment>();
        KTUtility::removeObjectForKey(kCache);
    }
    void cleanup()
    {
        // The environment goes first, so that nothing still alive in it can write the cache again
        // after the removal.
        env.reset();
        KTUtility::removeObjectForKey(kCache);
    }

    void firstOpeningWaitsForOneFix()
    {
        open();
        // With no cache and no position yet the table is empty, and the header spins until the
        // answer arrives.
        QVERIFY(refreshing());
        QVERIFY(names(screen).isEmpty());
        const auto request = fix();
        QCOMPARE(request.queryValue("lng"), "121.4737");
        QCOMPARE(request.queryValue("lat"), "31.2304");
        QCOMPARE(request.queryValue("sex"), "0");
        QCOMPARE(request.queryValue("token"), "token-0123456789");
        QTRY_COMPARE(names(screen).size(), 6);
        QVERIFY(!refreshing());
        QCOMPARE(screen->tableView()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);
        QVERIFY(screen->noDataLabel()->isHidden());
        QVERIFY(!env->position->isRunning());  // one fix, one request
        // A second position is fed in after the updates have stopped; the request count staying at
        // 1 shows that it was not used.
        env->position->push(30, 120);
        env->settle();
        QCOMPARE(env->requests("getnearby").size(), 1);
        QCOMPARE(KTUtility::getUserDefaults(kCache).toObject().value("userlist").toArray().size(), 6);
        QCOMPARE(screen->heightForRowAtIndexPath(screen->tableView(), {0, 0}), 85.0);
    }

    void filterSheet_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("icon");
        // Button index and sent value are not the same number: index 2 gives sex 1, index 1 gives
        // sex 2, and index 3 clears the filter to 0 and hides the icon.
        QTest::newRow("男") << 2 << 1 << "EditMyInfoMan";
        QTest::newRow("女") << 1 << 2 << "EditMyInfoWoman";
        QTest::newRow("全部") << 3 << 0 << QString();
    }
    void filterSheet()
    {
        QFETCH(int, index);
        QFETCH(int, sex);
        QFETCH(QString, icon);
        open();
        fix();
        QTRY_COMPARE(names(screen).size(), 6);
        // Called without a sheet, so the handler must get by on the index alone.
        screen->KTActionSheet_clickedButtonAtIndex(nullptr, index);
        QCOMPARE(screen->sex(), sex);
        QCOMPARE(screen->sixImageView()->isHidden(), icon.isEmpty());
        if (!icon.isEmpty())
            QVERIFY(screen->sixImageView()->image() == kit::Image::named(icon));
        // The cache shows at once; the new filter goes with the next fix.
        QCOMPARE(names(screen).size(), 6);
        QCOMPARE(fix(2).queryValue("sex"), QString::number(sex));
        // The filtered counts need not add up to the full list: 2 and 3 make 5, while 6 are listed
        // without a filter.
        QTRY_COMPARE(names(screen).size(), sex == 0 ? 6 : sex == 1 ? 2 : 3);
    }

    // Standing still, no new fix comes from the receiver: the filter and a pull still go out,
    // with the position the phone has.
    void filterAndPullWhileStandingStill()
    {
        open();
        fix();
        QTRY_COMPARE(names(screen).size(), 6);
        screen->KTActionSheet_clickedButtonAtIndex(nullptr, 1);  // "女"
        // Waits for the second request directly instead of calling fix, so no new position is fed
        // in; the request has to reuse the earlier one.
        const auto women = env->account.waitForRequest(env->path("getnearby"), 2);
        QCOMPARE(women.queryValue("sex"), "2");
        QCOMPARE(women.queryValue("lat"), "31.2304");
        QTRY_COMPARE(names(screen), (QStringList{"林小夕", "程橙", "苏晴"}));
        screen->tableView()->refreshHeader()->beginRefreshing();
        // The pull is the third request and still carries the filter chosen before it.
        QCOMPARE(env->account.waitForRequest(env->path("getnearby"), 3).queryValue("sex"), "2");
        QTRY_VERIFY(!refreshing());
        QCOMPARE(names(screen), (QStringList{"林小夕", "程橙", "苏晴"}));
    }

    void cancelOnTheSheetSendsNothing()
    {
        open();
        fix();
        QTRY_COMPARE(names(screen).size(), 6);
        screen->rightBarButtonItemActive();
        env->settle();
        auto* sheet = env->window->findChild<KTActionSheet*>();
        QVERIFY(sheet);
        sheet->onClickCancelButton();
        // Time passes before the checks, so a filter change or position update started by the
        // closing sheet would be noticed.
        env->clock.advance(1);
        QCOMPARE(screen->sex(), 0);
        QVERIFY(!env->position->isRunning());
    }

    void deniedLocationShowsTheCacheAndTheAlert()
    {
        // Written before opening, so that the six rows can come from the cache while no request
        // goes out.
        KTUtility::setUserDefaults(kt::test::fixtures::nearbyReply(0, PeopleEnvironment::kNow), kCache);
        // Must be set before open, because the screen acts on the authorization as it opens.
        env->authorization = 2;
        open();
        QCOMPARE(names(screen).size(), 6);
        QVERIFY(!refreshing());
        const auto alerts = kit::SystemAlert::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first()->title(), "定位失败");
        QCOMPARE(alerts.first()->message(), "请打开设置->隐私->定位服务");
        QCOMPARE(alerts.first()->buttonTitles(), (QStringList{"取消", "设置"}));
        QCOMPARE(alerts.first()->tag(), 1000);
        // Index 1 is "设置", the second title, and leads to the system settings; index 0 would be
        // "取消".
        alerts.first()->dismissWithClickedButtonIndex(1);
        QCOMPARE(kit::Application::openSettingsRequests(), 1);
        env->settle();
        // With location denied no position source is even created, and so no request follows.
        QVERIFY(!env->position);
        QCOMPARE(env->requests("getnearby").size(), 0);
    }

    void emptyListIsCachedToo()
    {
        env->account.on(env->path("getnearby"),
                        Reply::json(QJsonObject{{"Result", 0}, {"userlist", QJsonArray()}}));
        open();
        fix();
        // Result 0 with no people counts as a success: the label takes the place of the rows and
        // the footer is hidden.
        QTRY_VERIFY(!screen->noDataLabel()->isHidden());
        QCOMPARE(screen->noDataLabel()->text(), "附近的小伙伴都藏起来了!");
        QVERIFY(screen->tableView()->loadMoreFooter()->isHidden());
        // Comparing with an empty array tells a stored empty list from a missing key, which would
        // read as Undefined.
        QCOMPARE(KTUtility::getUserDefaults(kCache).toObject().value("userlist"), QJsonValue(QJsonArray()));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<bool>("logIn");
        // For -2 a controller is presented and the msg "过期" is not shown, while Result 7 and a
        // missing Result show their msg as a toast. An array in place of the object is passed over
        // in silence.
        QTest::newRow("-2") << "-2" << QStringList() << true;
        QTest::newRow("another Result") << "7" << QStringList{"稍后再试"} << false;
        QTest::newRow("no Result") << "missing" << QStringList{"没有结果"} << false;
        QTest::newRow("not a dictionary") << "list" << QStringList() << false;
        QTest::newRow("transfer failure") << "drop" << QStringList{"网络不太顺畅哦~"} << false;
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, toasts);
        QFETCH(bool, logIn);
        // This cache gives the table three rows from the start, so the checks below can tell that
        // a bad answer leaves both the rows and the stored value as they were.
        const QJsonObject cache = kt::test::fixtures::nearbyReply(2, PeopleEnvironment::kNow);
        KTUtility::setUserDefaults(cache, kCache);
        // Also the final value for the "drop" kind, which has no branch below.
        Reply reply = Reply::drop();
        if (kind == "-2")
            reply = Reply::json(QJsonObject{{"Result", -2}, {"msg", "过期"}});
        else if (kind == "7")
            reply = Reply::json(QJsonObject{{"Result", 7}, {"msg", "稍后再试"}});
        else if (kind == "missing")
            reply = Reply::json(QJsonObject{{"msg", "没有结果"}, {"userlist", QJsonArray()}});
        else if (kind == "list")
            reply = Reply::json(QJsonArray{1});
        env->account.on(env->path("getnearby"), reply);
        open();
        fix();
        // The network indicator going off marks the end of the request. The rows cannot serve for
        // that, since none of these answers changes them.
        QTRY_VERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        env->settle();
        QCOMPARE(env->toasts(), toasts);
        QCOMPARE(names(screen).size(), 3);
        QCOMPARE(KTUtility::getUserDefaults(kCache), QJsonValue(cache));
        QCOMPARE(env->tabs->presentedViewController() != nullptr, logIn);
    }

    // The answer outlives the screen: it still becomes the cache.
    void answerAfterThePop()
    {
        // A plain controller goes underneath, so the pop has a screen to return to and can let go
        // of the nearby screen.
        env->show(new kit::ViewController);
        screen = new KTNearbyViewController;
        env->push(screen);
        env->account.on(
            env->path("getnearby"),
            Reply::hold(Reply::json(kt::test::fixtures::nearbyReply(1, PeopleEnvironment::kNow))));
        fix();
        env->nav->popViewControllerAnimated(false);
        env->clock.advance(1);
        // The order matters: the held answer is released only after the screen is gone, so the
        // cache has to be written without it.
        QTRY_VERIFY(!screen);
        env->account.release();
        // The held reply lists two people, not the six of the usual answer, so the count also
        // shows which reply was stored.
        QTRY_COMPARE(KTUtility::getUserDefaults(kCache).toObject().value("userlist").toArray().size(), 2);
    }

    void leavingStopsTheUpdatesAndARowOpensTheProfile()
    {
        open();
        QTRY_VERIFY(env->position && env->position->isRunning());
        QVERIFY(refreshing());
        // Covers the screen before any position has come in; the updates have to stop at that
        // point rather than at the next fix.
        env->push(new kit::ViewController);
        QVERIFY(!env->position->isRunning());
        env->nav->popViewControllerAnimated(false);
        env->settle();
        QVERIFY(!env->position->isRunning());  // nothing restarts it
        // Left before a fix, no request is out: the header does not keep spinning.
        QVERIFY(!refreshing());
        QVERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QCOMPARE(env->requests("getnearby").size(), 0);

        KTUtility::setUserDefaults(kt::test::fixtures::nearbyReply(0, PeopleEnvironment::kNow), kCache);
        // No request was made in this test, so the rows come from the cache just written. Row 1 is
        // the second person in it, whose id ends in 2.
        screen->reloadDataSource();
        screen->didSelectRowAtIndexPath(screen->tableView(), {0, 1});
        env->settle();
        auto* profile = qobject_cast<KTUserInfo*>(env->nav->topViewController());
        QVERIFY(profile);
        QCOMPARE(profile->UUID(), "50000000000000000000000002");
    }
};

KT_TEST(TestKTNearbyViewController)
#include "tst_KTNearbyViewController.moc"
