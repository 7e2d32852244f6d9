/*
 * Checks the page-view log by telling KTVlogSingleton which pages appear and disappear, moving a
 * fake clock between the calls, and reading the requests that the test API server recorded. A
 * report names the page left, the page entered and the seconds spent on the first. Sending is
 * asynchronous, so a test waits for the expected number of requests before it reads them or moves
 * the clock far ahead. The first page has an empty referrer and a dwell of "0".
 */
#include "AppCoreEnvironment.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTPageToVLog.h"
#include "Common/KTVlogSingleton.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <algorithm>

using namespace kt::test;

namespace {

KTVlogSingleton& vlog()
{
    return KTVlogSingleton::shareKTVlogSingleton();
}

}  // namespace

class TestKTVlogSingleton : public QObject {
    Q_OBJECT
    std::unique_ptr<AppCoreEnvironment> env;

    // The page views the API server has received: (refer_tag, page_tag, order_number).
    QList<QStringList> pageViews()
    {
        // Lets pending events run first, so that requests already on their way are recorded. The
        // list is in order of arrival, so last() is the newest only when the earlier reports were
        // waited for.
        QTest::qWait(0);
        QList<QStringList> views;
        for (const RecordedRequest& r : env->api.requests("/kestrum/vLog"))
            views << QStringList{r.queryValue("refer_tag"), r.queryValue("page_tag"),
                                 r.queryValue("order_number")};
        return views;
    }

    // Also waits for the replies, so that moving the clock far ahead cannot time a
    // request out.
    void waitForViews(int count)
    {
        // The count is the total since the environment was built, not the number of new requests,
        // and it must match exactly.
        QTRY_COMPARE(env->api.requests("/kestrum/vLog").size(), count);
        QVERIFY(waitForAnswers());
    }

    // Screen A shows for `seconds`, then B appears.
    void moveAfter(const QString& from, double seconds, const QString& to)
    {
        // `from` has to be a page that gets reported, since the wait expects one request more than
        // before. That wait comes before the clock jump, which can be as long as 66667 s. The
        // report for `to` is left for the caller to wait for.
        vlog().pageDidAppear(from);
        waitForViews(env->api.requests("/kestrum/vLog").size() + 1);
        env->clock.advance(seconds);
        vlog().pageDidDisappear();
        vlog().pageDidAppear(to);
    }

private slots:
    void init()
    {
        env = std::make_unique<AppCoreEnvironment>();
        // The pmac field is derived from this name: 13800138000 is sent as 013800138000, with a
        // zero in front.
        KTAccessNetInfo::shareKTAccessNetInfo().setUsername("13800138000");
        // Gives requests without a reply of their own a plain success, so that waitForAnswers can
        // finish.
        env->api.setFallback([](const RecordedRequest&) {
            return Reply::json(QJsonObject{{"status", 200}});
        });
    }
    void cleanup() { env.reset(); }

    void pageTags_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tag");
        QTest::newRow("board") << "KTMessageBoard"
                               << "ChatNewestFragment";
        QTest::newRow("board, hottest") << "KTMessageBoard2"
                                        << "ChatHotestFragment";
        QTest::newRow("composer topics") << "KTSelectHotTopic"
                                         << "PoshHotSelectTopicActivity";
        QTest::newRow("my topics") << "KTMyTopicViewController"
                                   << "TopicMyAcitivity";
        QTest::newRow("chat") << "ChatViewController"
                              << "OVChatActivity";
        QTest::newRow("settings") << "KTSettingViewController"
                                  << "SettingsActivity";
        QTest::newRow("not in the table") << "KTUserInfo" << QString();
    }

    // The lookup answers null for a page outside the table. A report for such a page is still
    // sent, under the page's own name, as KTUserInfo shows in the next test.
    void pageTags()
    {
        QFETCH(QString, page);
        QFETCH(QString, tag);
        QCOMPARE(KTPageToVLog::vlogWithPage(page), tag);
        QCOMPARE(KTPageToVLog::vlogWithPage(page).isNull(), tag.isNull());
        QCOMPARE(KTPageToVLog::pageToVlog().size(), 20);
    }

    void firstPageThenTheStepWithItsDwell()
    {
        vlog().pageDidAppear("KTMessageBoard");
        waitForViews(1);
        const RecordedRequest first = env->api.requests("/kestrum/vLog").first();
        QCOMPARE(first.queryValue("logaction"), QStringLiteral("pv"));
        QCOMPARE(first.queryValue("refer_tag"), QString(""));
        QCOMPARE(first.queryValue("page_tag"), QStringLiteral("ChatNewestFragment"));
        QCOMPARE(first.queryValue("order_number"), QStringLiteral("0"));
        QCOMPARE(first.queryValue("jump_num"), QStringLiteral("0"));
        QCOMPARE(first.queryValue("page_idx"), QStringLiteral("0"));
        QCOMPARE(first.queryValue("keyword"), QStringLiteral("0"));
        QCOMPARE(first.queryValue("pmac"), QStringLiteral("013800138000"));

        env->clock.advance(30);
        vlog().pageDidDisappear();
        vlog().pageDidAppear("KTUserInfo");
        waitForViews(2);
        QCOMPARE(pageViews().last(), (QStringList{"ChatNewestFragment", "KTUserInfo", "30"}));
        // The page just entered is already kept as the referrer of the next report.
        QCOMPARE(vlog().pv_refer_tag(), QStringLiteral("KTUserInfo"));
    }

    void innerListsUseTheirOwnTags()
    {
        // Inner list "1" adds a 2 to the name, but only for pages that have a second list:
        // KTUserTopic becomes KTUserTopic2, while KTUserInfo stays as it is. List "0" keeps the
        // plain name.
        QCOMPARE(KTVlogSingleton::pageName("KTUserTopic", "1"), QStringLiteral("KTUserTopic2"));
        QCOMPARE(KTVlogSingleton::pageName("KTMessageBoard", "0"), QStringLiteral("KTMessageBoard"));
        QCOMPARE(KTVlogSingleton::pageName("KTUserInfo", "1"), QStringLiteral("KTUserInfo"));
        moveAfter("KTUserCenter", 5, "KTUserTopic");
        vlog().pageDidDisappear();
        // The call returns the name with the inner list applied, while pv_page_tag keeps the plain
        // screen name. Since the page was left before, coming back on its other list counts as a
        // step and makes the third report.
        QCOMPARE(vlog().pageDidAppear("KTUserTopic", "1"), QStringLiteral("KTUserTopic2"));
        QCOMPARE(vlog().pv_page_tag(), QStringLiteral("KTUserTopic"));
        waitForViews(3);
        // The last two reports are separate requests: either may arrive first.
        const auto views = pageViews();
        QVERIFY(std::any_of(views.begin(), views.end(), [](const QStringList& view) {
            // Only referrer and page are compared; the dwell is left out.
            return view.mid(0, 2) == QStringList{"TopicAllFragment", "TopicMyFragment"};
        }));
    }

    // Pages that are not reported: (screens shown in order, inner list of the last one).
    void heldBack_data()
    {
        QTest::addColumn<QStringList>("screens");
        QTest::addColumn<QString>("innerList");
        QTest::newRow("photo viewer") << QStringList{"KTUserComment", "KTBrowseURLPhotos"} << "";
        QTest::newRow("board behind a closed photo viewer")
            << QStringList{"KTMessageBoard", "KTBrowseURLPhotos", "KTMessageBoard"} << "";
        QTest::newRow("board switched to its hottest list")
            << QStringList{"KTMessageBoard", "KTMessageBoard"} << "1";
        QTest::newRow("same page again") << QStringList{"KTUserCenter", "KTUserCenter"} << "";
    }

    // The screens appear one after another without pageDidDisappear, and the inner list goes to
    // the last one only. In each row just the first screen is reported. For the board, the photo
    // viewer and the board again, neither the viewer nor the return to the board adds a request.
    void heldBack()
    {
        QFETCH(QStringList, screens);
        QFETCH(QString, innerList);
        for (int i = 0; i < screens.size(); ++i) {
            env->clock.advance(3);
            vlog().pageDidAppear(screens[i], i + 1 == screens.size() ? innerList : QString());
        }
        waitForViews(1);
        // Counted again after the replies are in and events have run once more, so that a surplus
        // report has a chance to show up.
        QCOMPARE(pageViews().size(), 1);
    }

    // The two rows sit on either side of the limit. Above 66666 s the step is still reported, but
    // its dwell is sent as "0".
    void dwellCap_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("sent");
        QTest::newRow("66666 s kept") << 66666.0 << "66666";
        QTest::newRow("66667 s implausible") << 66667.0 << "0";
    }

    void dwellCap()
    {
        QFETCH(double, seconds);
        QFETCH(QString, sent);
        moveAfter("KTUserCenter", seconds, "KTMyCollection");
        waitForViews(2);
        QCOMPARE(pageViews().last(), (QStringList{"MyselfFragment", "ChatCollectActivity", sent}));
    }

    // The 600 s between entering the background and becoming active are left out: 30 + 20 gives
    // "50".
    void backgroundTimeIsNotDwell()
    {
        vlog().pageDidAppear("KTGetPackage");
        waitForViews(1);
        env->clock.advance(30);
        vlog().applicationDidEnterBackground();
        env->clock.advance(600);
        vlog().applicationDidBecomeActive();
        env->clock.advance(20);
        vlog().pageDidDisappear();
        vlog().pageDidAppear("KTUserCenter");
        waitForViews(2);
        QCOMPARE(pageViews().last(), (QStringList{"SurfComboActivity", "MyselfFragment", "50"}));
    }

    void logInScreenMeasuresFromTheStart()
    {
        // The log-in screen comes up over a page that has not been left yet.
        vlog().pageDidAppear("KTMessageBoard");
        waitForViews(1);
        env->clock.advance(40);
        // There is no pageDidDisappear before this call, so the dwell has to run from the moment
        // the board appeared, which gives 40.
        vlog().pageDidAppear("KTUserLogin");
        waitForViews(2);
        QCOMPARE(pageViews().last(), (QStringList{"ChatNewestFragment", "KTUserLogin", "40"}));
    }

    void clickRecord()
    {
        // A click goes straight through KTAppInterface, without the singleton's page tracking, yet
        // arrives at the same path, so waitForViews counts it too. It differs by the action "cl",
        // by page_tag being sent as passed in, and by an empty keyword where a page view sends
        // "0".
        KTAppInterface::shareKTAppInterface().upLoadLogWithRefer_tag(
            "KTUserCenter", "P2P", "0", "0", "0", "", {}, {}, nullptr, KTAppInterface::LogAction::Click);
        waitForViews(1);
        const RecordedRequest r = env->api.requests("/kestrum/vLog").first();
        QCOMPARE(r.queryValue("logaction"), QStringLiteral("cl"));
        QCOMPARE(r.queryValue("page_tag"), QStringLiteral("P2P"));
        QCOMPARE(r.queryValue("keyword"), QString(""));
    }
};

KT_TEST(TestKTVlogSingleton)
#include "tst_KTVlogSingleton.moc"
