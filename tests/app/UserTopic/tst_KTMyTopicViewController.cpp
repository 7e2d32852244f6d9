/*
 * Tests the followed-topics list screen against canned getTopicList answers: the first load,
 * paging, refused and dropped requests, and a visit to a topic page. Each test gets a new
 * environment from init(), sets the route for the list call, and then pushes the screen, since the
 * push starts the first load. Checks read the screen's rows, header count, empty state and footer,
 * along with the requests the server recorded. Waits for requests use running totals, so a test's
 * second load is awaited with 2.
 */
#include "TopicEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "UserTopic/KTMyTopicViewController.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using namespace kt::test;

namespace {

// Builds topics with consecutive ids sent as text: myTopics(10, 3) gives "10", "11" and "12". A
// count of 0 gives an empty list.
QJsonArray myTopics(int from, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"topic_id", QString::number(from + i)}, {"name", "话题"}, {"postnum", 3}});
    return list;
}

}  // namespace

class TestKTMyTopicViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<TopicEnvironment> env;
    // A QPointer, because the screen lives in the navigation stack and can be deleted with it when
    // env is reset.
    QPointer<KTMyTopicViewController> screen;
    const QString topicList = "/Interfaces/Appv27/getTopicList";

    // The answer is installed before the push so that the very first request already meets it. A
    // plain controller sits at the root, leaving the tested screen as a pushed one.
    void open(const Reply& first)
    {
        env->communityServer.on(topicList, first);
        env->show(new kit::ViewController);
        screen = new KTMyTopicViewController;
        env->push(screen);
        env->waitFor("getTopicList", 1);
        env->settle();
    }
    // The clock in small steps, letting answers in between.
    void advance(double seconds)
    {
        // Steps are 0.1 s with a shorter last one: 0.25 runs as 0.1, 0.1 and 0.05. The 1e-9
        // absorbs rounding, since ten additions of 0.1 land just under 1.0 and would otherwise
        // cause an eleventh, tiny step.
        for (double done = 0; done + 1e-9 < seconds; done += 0.1) {
            env->clock.advance(std::min(0.1, seconds - done));
            QTest::qWait(0);
        }
    }
    QStringList toasts() { return env->toasts(env->window.get()); }
    bool waitForTop(const QString& name)
    {
        // Gives up after 50 steps, which is 5 virtual seconds, and reports false instead of
        // failing, so callers wrap it in QVERIFY.
        for (int i = 0; i < 50 && env->top()->className() != name; ++i)
            advance(0.1);
        return env->top()->className() == name;
    }
    QString count() { return screen->myAttentionHeaderLabel()->text(); }

private slots:
    void init() { env = std::make_unique<TopicEnvironment>(); }
    void cleanup() { env.reset(); }

    void firstAnswers_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("notice");
        QTest::newRow("topicnum as text")
            << QJsonValue(QJsonObject{{"status", 200}, {"objlist", myTopics(1, 3)}, {"topicnum", "3"}}) << 3
            << "共3个话题" << false << "";
        // Both status and topicnum swap their JSON types compared with the row above, and the
        // screen must show the same result.
        QTest::newRow("topicnum as number")
            << QJsonValue(QJsonObject{{"status", "200"}, {"objlist", myTopics(1, 3)}, {"topicnum", 3}}) << 3
            << "共3个话题" << false << "";
        // Without a total the header shows the literal "(null)", while the three rows are still
        // listed.
        QTest::newRow("topicnum missing")
            << QJsonValue(QJsonObject{{"status", 200}, {"objlist", myTopics(1, 3)}}) << 3 << "共(null)个话题"
            << false << "";
        QTest::newRow("empty") << QJsonValue(QJsonObject{{"status", 200}, {"objlist", QJsonArray{}}}) << 0
                               << "" << true << "";
        // The refusal's message must appear as a notice, and the header then counts zero topics.
        QTest::newRow("402") << QJsonValue(QJsonObject{{"status", 402}, {"mags", "没有关注"}}) << 0
                             << "共0个话题" << true << "没有关注";
        // An array where an object is expected must lead to the empty state, with no rows.
        QTest::newRow("not a dictionary") << QJsonValue(QJsonArray{}) << 0 << "" << true << "";
    }
    void firstAnswers()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, rows);
        QFETCH(QString, countText);
        QFETCH(bool, empty);
        QFETCH(QString, notice);
        open(Reply::json(answer));
        const RecordedRequest request = env->communityServer.requests(topicList).first();
        QCOMPARE(request.queryValue("order"), QString("3"));
        QCOMPARE(request.queryValue("userid"), QString(TopicEnvironment::kMe));
        QCOMPARE(request.queryValue("pageidx"), QString("1"));
        // The indicator may go out a little after the answer arrives, so this is polled and the
        // rows are read only afterwards.
        QTRY_VERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QCOMPARE(screen->myAttentionArray().size(), rows);
        QTRY_COMPARE(screen->isShowingEmptyState(), empty);
        if (!notice.isEmpty()) {
            QCOMPARE(env->notices(), QStringList{notice});
            // Lets the notice run for 1.6 virtual seconds before the header is read.
            advance(1.6);
        }
        QCOMPARE(count(), countText);
        // Checked for each row of data, including those where the empty state is hidden.
        QCOMPARE(screen->emptyLabel()->text(), QString("暂无关注话题!"));
    }

    void pagingTenTenFive()
    {
        // Page 1 holds ids 10 to 19, page 2 holds 20 to 29, and page 3 holds 30 to 34. That makes
        // 10 + 10 + 5 = 25 rows, matching topicnum, so the last page is both short and the one
        // that completes the total.
        env->communityServer.on(topicList, [](const RecordedRequest& r) {
            const int p = r.queryValue("pageidx").toInt();
            return Reply::json(QJsonObject{
                {"status", 200}, {"objlist", myTopics(p * 10, p < 3 ? 10 : 5)}, {"topicnum", 25}});
        });
        env->show(new kit::ViewController);
        screen = new KTMyTopicViewController;
        env->push(screen);
        env->waitFor("getTopicList", 1);
        for (int n = 2; n <= 3; ++n) {
            screen->loadMoreData();
            // Each page must be handled before the next is asked for, so that the last recorded
            // request is the one for page n.
            env->waitFor("getTopicList", n);
            QCOMPARE(env->communityServer.requests(topicList).last().queryValue("pageidx"),
                     QString::number(n));
        }
        QCOMPARE(screen->myAttentionArray().size(), 25);
        QCOMPARE(screen->paging().footer(), KTPagedListCore::Footer::NoMoreData);
        QCOMPARE(count(), QString("共25个话题"));
    }

    void laterPageRefusedOrFailedKeepsRows()
    {
        // Ten of twelve topics are loaded, which leaves more to fetch. The header keeps showing 12
        // because it follows topicnum and not the number of rows.
        open(Reply::json(QJsonObject{{"status", 200}, {"objlist", myTopics(1, 10)}, {"topicnum", 12}}));
        env->communityServer.on(topicList, Reply::json(QJsonObject{{"status", 500}, {"mags", "稍后"}}));
        screen->loadMoreData();
        env->waitFor("getTopicList", 2);
        QTRY_COMPARE(env->notices(), QStringList{"稍后"});
        advance(1.6);
        QCOMPARE(screen->myAttentionArray().size(), 10);
        QVERIFY(!screen->isShowingEmptyState());
        QCOMPARE(count(), QString("共12个话题"));
        // The same rows must also survive a refresh whose connection is dropped; this failure is
        // reported by a toast, where the refusal above used a notice.
        env->communityServer.on(topicList, Reply::drop());
        screen->refreshData();
        env->waitFor("getTopicList", 3);
        QTRY_COMPARE(toasts(), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(screen->myAttentionArray().size(), 10);
        QVERIFY(!screen->isShowingEmptyState());
    }

    void failedFirstLoadAndTokenGone()
    {
        open(Reply::drop());
        QTRY_COMPARE(toasts(), QStringList{"网络不太顺畅哦~"});
        QVERIFY(screen->isShowingEmptyState());
        // A failed first load has its own text, different from the one for a list that is really
        // empty.
        QCOMPARE(screen->emptyLabel()->text(), QString("加载失败，请重试！"));
        QCOMPARE(count(), QString("共0个话题"));
        env->communityServer.on(topicList, Reply::json(QJsonObject{{"status", -2}, {"mags", "请重新登录"}}));
        screen->refreshData();
        env->waitFor("getTopicList", 2);
        QTRY_COMPARE(env->notices(), QStringList{"请重新登录"});
        advance(1.6);
        // Status -2 ends the session: the token set by the environment is replaced by the text
        // "0".
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
    }

    void topicPageReloadsOnChange()
    {
        open(Reply::json(QJsonObject{{"status", 200}, {"objlist", myTopics(1, 3)}, {"topicnum", 3}}));
        screen->didSelectRowAtIndexPath(screen->listTable(), {0, 1});
        QVERIFY(waitForTop("KTTopicDetail"));
        auto* page = qobject_cast<KTTopicDetail*>(env->top());
        QVERIFY(page->hidesBottomBarWhenPushed());
        // Taken after the topic page is open, so only requests caused by leaving it would raise
        // the number. Nothing is changed on the page, and half a virtual second later the list
        // must not have been fetched again.
        const int before = env->communityServer.requests(topicList).size();
        page->onClickLeftButtonItem();
        advance(0.5);
        QCOMPARE(env->communityServer.requests(topicList).size(), before);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
KT_TEST(TestKTMyTopicViewController)
#include "tst_KTMyTopicViewController.moc"
