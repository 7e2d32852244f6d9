#include "TopicEnvironment.h"

#include "Common/KTAlertView.h"
#include "Common/KTUtility.h"
#include "UserTopic/KTTopicDetail.h"
#include "UserTopic/KTTopicDetailHeader.h"
#include "UserTopic/KTTopicList.h"
#include "UserTopic/KTUserTopic.h"
#include "kit/core/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using kt::test::Reply;
using kt::test::TopicEnvironment;
namespace fixtures = kt::test::fixtures;

namespace {

// Makes "count" topics with consecutive ids from "first" on, each a minute old and with the state
// "new".
QJsonArray topics(int first, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(fixtures::topicOf(QString::number(first + i), QStringLiteral("话题%1").arg(first + i),
                                      "5", "9", qint64(TopicEnvironment::kNow) - 60, "new"));
    return list;
}

QStringList ids(const KTUserTopic::ItemList& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item->topic_id();
    return out;
}

}  // namespace

// The topics tab: both lists, their caches, paging, refusals, failures and page views.
class TestKTUserTopic : public QObject {
    Q_OBJECT
    std::unique_ptr<TopicEnvironment> env;
    // Both lists ask this one path, so a handler set for it answers both; tests that need one
    // list's requests go through listRequests.
    const QString list = TopicEnvironment::community("getTopicList");

    QList<kt::test::RecordedRequest> listRequests(const QString& order) const
    {
        QList<kt::test::RecordedRequest> out;
        for (const auto& r : env->communityServer.requests(list))
            if (r.queryValue("order") == order)
                out << r;
        return out;
    }
    // Reads the page views from the api server, not the community server. Each entry is the page
    // the user came from, the page shown and its page number, in that order.
    QList<QStringList> pageViews() const
    {
        QList<QStringList> out;
        for (const auto& r : env->api.requests("/kestrum/vLog"))
            out << QStringList{r.queryValue("refer_tag"), r.queryValue("page_tag"), r.queryValue("page_idx")};
        return out;
    }
    // Returns when both lists have their first page. These are requests 1 and 2, so the next one a
    // test triggers is awaited as number 3.
    KTUserTopic* showTab()
    {
        auto* tab = new KTUserTopic;
        env->show(tab);
        env->waitFor("getTopicList", 2);
        return tab;
    }
    // Both orders answer `reply` from now on.
    void serve(const std::function<Reply(const kt::test::RecordedRequest&)>& reply)
    {
        env->communityServer.on(list, reply);
    }

private slots:
    void init() { env = std::make_unique<TopicEnvironment>(); }
    void cleanup() { env.reset(); }

    void firstStartWithoutCachesLoadsBothLists()
    {
        auto* tab = new KTUserTopic;
        // Held before the tab is shown, so that its state without any answer can be looked at.
        env->communityServer.on(list, Reply::hold());
        env->show(tab);
        // Before any answer: no rows, no counts.
        QCOMPARE(tab->allTopicHeader()->text(), QString("共0个话题"));
        QCOMPARE(tab->myAttentionHeader()->text(), QString("共0个话题"));
        QCOMPARE(tab->allTopicTable()->numberOfRowsInSection(0), 0);
        QTRY_COMPARE(env->communityServer.heldCount(), 2);
        const auto all = listRequests("1").value(0);
        // The all-topics request leaves "userid" empty and names the user only in "currentid"; the
        // followed list puts the user into "userid" as well.
        QCOMPARE(all.queryValue("userid"), QString(""));
        QCOMPARE(all.queryValue("currentid"), QString("me"));
        QCOMPARE(all.queryValue("pageidx"), QString("1"));
        QCOMPARE(all.queryValue("need_reco"), QString(""));
        QCOMPARE(all.queryValue("display"), QString("1"));
        QCOMPARE(listRequests("3").value(0).queryValue("userid"), QString("me"));

        fixtures::installTopicFixtures(env->communityServer, env->data);
        env->communityServer.release();
        env->waitForAll();
        // The held answers were the empty default: the lists are still empty. Refresh both.
        tab->loadAllTopicData();
        tab->loadMyAttentionData();
        // Two requests from the start and two from the reloads make 4.
        env->waitFor("getTopicList", 4);
        QCOMPARE(tab->allTopicArray().size(), 10);
        QCOMPARE(tab->myAttentionArray().size(), 3);
        // The header shows the total from the reply, not the rows loaded: 13 topics exist while 10
        // are in the table.
        QCOMPARE(tab->allTopicHeader()->text(), QString("共13个话题"));
        QCOMPARE(tab->myAttentionHeader()->text(), QString("共3个话题"));
        QCOMPARE(tab->allTopicPage(), qint64(2));
        // The 3 followed topics fit into the first page, so there is nothing more to load.
        QCOMPARE(tab->myAttentionTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);
        QVERIFY(kit::UserDefaults::standard().object("kRecordAllTopicHistoryInfo").isObject());
    }

    void startWithCachesShowsThemAtOnce()
    {
        QJsonObject cached = fixtures::topicListReply(*env->data, "1", 1);
        // A cache holding JSON nulls reads back as the fresh reply read.
        QJsonArray page = cached["objlist"].toArray();
        // The array and the object are copies, so the changed topic has to be put back into the
        // page and the page back into the reply.
        QJsonObject first = page[0].toObject();
        first["name"] = QJsonValue::Null;
        page[0] = first;
        cached["objlist"] = page;
        // The cache must be stored before the tab is built and shown, since it is what fills the
        // first rows.
        KTUtility::setUserDefaults(cached, "kRecordAllTopicHistoryInfo");
        env->clock.advance(120);  // times are computed anew from the cached "addtime"
        auto* tab = new KTUserTopic;
        // With the answers held, whatever the tab shows can only come from the cache.
        env->communityServer.on(list, Reply::hold());
        env->show(tab);
        QCOMPARE(tab->allTopicHeader()->text(), QString("共13个话题"));
        QCOMPARE(tab->allTopicArray().size(), 10);
        QCOMPARE(tab->allTopicArray().first()->name(), QString("<null>"));
        // Only the all-topics cache was stored, so the followed list starts empty; the caches do
        // not stand in for each other.
        QCOMPARE(tab->myAttentionArray().size(), 0);
        QCOMPARE(tab->myAttentionHeader()->text(), QString("共0个话题"));
        const auto fresh = KTTopicListItem::detailModelWithDict(page[1]);
        // The comparison record is built after the clock moved on, so equal texts mean the cached
        // row computed its age now and did not keep an old text.
        QCOMPARE(tab->allTopicArray().at(1)->addtime(), fresh->addtime());
        env->communityServer.release();
        env->waitForAll();
    }

    void freshAnswerWithNullsIsCachedAsReceived()
    {
        QJsonArray page = topics(1, 2);
        QJsonObject odd = page[1].toObject();
        odd["postnum"] = QJsonValue::Null;
        page[1] = odd;
        // The status comes as the text "200" here and as a number in other tests; the tab accepts
        // both.
        serve([page](const kt::test::RecordedRequest&) {
            return Reply::json(
                QJsonObject{{"status", "200"}, {"objlist", page}, {"topicnum", QJsonValue::Null}});
        });
        auto* tab = showTab();
        QCOMPARE(tab->allTopicArray().at(1)->postnum(), QString("热贴 <null>"));
        QCOMPARE(tab->allTopicHeader()->text(), QString("共<null>个话题"));
        const QJsonValue stored = kit::UserDefaults::standard().object("kRecordAllTopicHistoryInfo");
        // The cache keeps the JSON null itself, not the "<null>" text made from it. Rows read back
        // from the cache therefore give the same text as the fresh ones.
        QVERIFY(stored["topicnum"].isNull());
        QVERIFY(stored["objlist"][1]["postnum"].isNull());
        QCOMPARE(tab->allTopicArrayHistory().at(1)->postnum(), QString("热贴 <null>"));
    }

    void pagesByTenThenARefresh()
    {
        auto* tab = showTab();
        QCOMPARE(ids(tab->allTopicArray()).first(), QString("301"));
        QCOMPARE(tab->allTopicTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::Idle);
        tab->loadAllTopicMoreInfo();
        env->waitFor("getTopicList", 3);
        QCOMPARE(listRequests("1").last().queryValue("pageidx"), QString("2"));
        QCOMPARE(tab->allTopicArray().size(), 13);
        // Page 2 brings the last 3 rows and ends the list, so the page number does not move on to
        // 3.
        QCOMPARE(tab->allTopicPage(), qint64(2));
        QCOMPARE(tab->allTopicTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);
        QCOMPARE(tab->allTopicTable()->numberOfRowsInSection(0), 13);

        // A refresh asks for page 1 again, replaces the rows and makes load-more work again.
        tab->allTopicTable()->refreshHeader()->beginRefreshing();
        env->waitFor("getTopicList", 4);
        QCOMPARE(listRequests("1").last().queryValue("pageidx"), QString("1"));
        QCOMPARE(tab->allTopicArray().size(), 10);
        QCOMPARE(tab->allTopicPage(), qint64(2));
        QCOMPARE(tab->allTopicTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::Idle);
    }

    // Asking for more while a reload is on its way sends nothing. Otherwise a further page could
    // be added to rows that the reload is about to replace.
    void loadMoreWaitsForAReload()
    {
        auto* tab = showTab();
        env->communityServer.on(list, Reply::hold(Reply::json(fixtures::topicListReply(*env->data, "1", 1))));
        tab->loadAllTopicData();
        tab->loadAllTopicMoreInfo();
        QTRY_COMPARE(env->communityServer.heldCount(), 1);
        // The first load and the reload make 2; the call for more added none.
        QCOMPARE(listRequests("1").size(), 2);
        // The fixtures return before the release, so a request sent from here on is answered
        // normally.
        fixtures::installTopicFixtures(env->communityServer, env->data);
        env->communityServer.release();
        env->waitForAll();
        QCOMPARE(tab->allTopicArray().size(), 10);
    }

    // A good answer without topics does not clear the list: rows, header and cache keep the last
    // full answer, and only the footer ends. Even the "0" in "topicnum" is ignored.
    void emptyPageKeepsTheRows()
    {
        auto* tab = showTab();
        QCOMPARE(tab->myAttentionArray().size(), 3);
        serve([](const kt::test::RecordedRequest&) {
            return Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonArray()}, {"topicnum", "0"}});
        });
        tab->loadMyAttentionData();
        env->waitFor("getTopicList", 3);
        QCOMPARE(tab->myAttentionArray().size(), 3);
        QCOMPARE(tab->myAttentionHeader()->text(), QString("共3个话题"));
        QCOMPARE(tab->myAttentionTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);
        QCOMPARE(kit::UserDefaults::standard().object("kRecordMyattentionHistoryInfo")["topicnum"].toString(),
                 QString("3"));
    }

    void refusedFollowedPageOneClearsRowsAndCacheAfterTheNotice()
    {
        auto* tab = showTab();
        // Makes sure that a cache exists at first, or finding none at the end would prove nothing.
        QVERIFY(!kit::UserDefaults::standard().object("kRecordMyattentionHistoryInfo").isUndefined());
        serve([](const kt::test::RecordedRequest&) {
            return Reply::json(QJsonObject{{"status", 500}, {"mags", "请先关注话题"}});
        });
        tab->loadMyAttentionData();
        env->waitFor("getTopicList", 3);
        QCOMPARE(env->notices(), QStringList{"请先关注话题"});
        // The notice is up but the rows are still there; they go only after the delay that the
        // clock is moved over next.
        QCOMPARE(tab->myAttentionArray().size(), 3);
        QCOMPARE(tab->myAttentionTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);
        env->clock.advance(1.6);
        env->settle();
        QCOMPARE(tab->myAttentionArray().size(), 0);
        QCOMPARE(tab->myAttentionTable()->numberOfRowsInSection(0), 0);
        QVERIFY(kit::UserDefaults::standard().object("kRecordMyattentionHistoryInfo").isUndefined());
        QCOMPARE(tab->myAttentionHeader()->text(), QString("共0个话题"));

        // The all-topics list keeps its rows; only its count reads 0.
        tab->loadAllTopicData();
        // The same refusal is still being served, now for the all-topics list.
        env->waitFor("getTopicList", 4);
        env->clock.advance(1.6);
        env->settle();
        QCOMPARE(tab->allTopicArray().size(), 10);
        QCOMPARE(tab->allTopicHeader()->text(), QString("共0个话题"));
        QVERIFY(!kit::UserDefaults::standard().object("kRecordAllTopicHistoryInfo").isUndefined());
    }

    void refusedLaterPageLeavesTheFollowedList()
    {
        QJsonArray many = topics(1, 12);
        // Twelve followed topics fill the first page and leave 2, so that there is a second page
        // to be refused.
        env->data->topicsByOrder["3"] = many;
        auto* tab = showTab();
        QCOMPARE(tab->myAttentionArray().size(), 10);
        serve([](const kt::test::RecordedRequest&) {
            return Reply::json(QJsonObject{{"status", 500}, {"mags", "no"}});
        });
        tab->loadMyAttentionMoreInfo();
        env->waitFor("getTopicList", 3);
        // This passes the same delay after which a refused page 1 clears the list, so the rows
        // checked below have really survived it.
        env->clock.advance(1.6);
        env->settle();
        QCOMPARE(tab->myAttentionArray().size(), 10);
        QCOMPARE(tab->myAttentionHeader()->text(), QString("共12个话题"));
    }

    // Each list shows its toast on its own view. Both keep their rows when the connection drops,
    // but the headers differ: all topics stays at 13 while the followed count falls to 0.
    void failuresPerList()
    {
        auto* tab = showTab();
        env->communityServer.on(list, Reply::drop());
        tab->loadAllTopicData();
        tab->loadMyAttentionData();
        env->waitFor("getTopicList", 4);
        QCOMPARE(env->toasts(tab->allTopicView()), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(env->toasts(tab->myAttentionView()), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(tab->allTopicHeader()->text(), QString("共13个话题"));
        QCOMPARE(tab->myAttentionHeader()->text(), QString("共0个话题"));
        QCOMPARE(tab->allTopicArray().size(), 10);
        QCOMPARE(tab->myAttentionArray().size(), 3);
        QCOMPARE(tab->myAttentionTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);

        // Not a dictionary: the footer ends, nothing else.
        env->communityServer.on(list, Reply::text("<html>", 200));
        // The text is answered with HTTP 200, so this goes through the success path and fails only
        // at reading the reply.
        tab->loadAllTopicData();
        env->waitFor("getTopicList", 5);
        QCOMPARE(tab->allTopicArray().size(), 10);
        QCOMPARE(tab->allTopicHeader()->text(), QString("共13个话题"));
    }

    void pageViewsOnASwitchAndOnLoadMore()
    {
        auto* tab = showTab();
        // The page views of the start have to be in before they are cleared, or a late one would
        // be counted below.
        env->waitForAll();
        env->api.clearRequests();
        tab->segmented()->setSelectedSegmentIndex(1);
        // The test picks the segment in code and then calls the handler itself, as a tap would.
        tab->onSwitchSegmented(tab->segmented());
        // One screen width, 320 points, to the right lies the followed list. Only the visible
        // table may answer the scroll-to-top tap.
        QCOMPARE(tab->contentView()->contentOffset(), QPointF(320, 0));
        QVERIFY(tab->myAttentionTable()->scrollsToTop());
        QVERIFY(!tab->allTopicTable()->scrollsToTop());
        QCOMPARE(tab->tapUserTopicIndex(), QString("1"));
        QTRY_COMPARE(pageViews().size(), 1);
        QCOMPARE(pageViews().last().mid(1), (QStringList{"TopicMyFragment", "0"}));

        tab->selectList(0);
        QTRY_COMPARE(pageViews().size(), 2);
        // The list just left is named as the one the user came from.
        QCOMPARE(pageViews().last(), (QStringList{"TopicMyFragment", "TopicAllFragment", "0"}));

        tab->loadAllTopicMoreInfo();
        env->waitFor("getTopicList", 3);
        QTRY_COMPARE(pageViews().size(), 3);
        // Loading more stays on the same list, so it is both origin and page, and the number is
        // the page that was asked for.
        QCOMPARE(pageViews().last(), (QStringList{"TopicAllFragment", "TopicAllFragment", "2"}));
        // A refresh sends none.
        tab->loadAllTopicData();
        env->waitFor("getTopicList", 4);
        QCOMPARE(pageViews().size(), 3);
    }

    void topicPageReportingYesReloadsOnlyTheFollowedList()
    {
        auto* tab = showTab();
        tab->didSelectRowAtIndexPath(tab->allTopicTable(), kit::IndexPath{0, 2});
        env->clock.advance(1);
        env->settle();
        auto* page = qobject_cast<KTTopicDetail*>(env->top());
        QVERIFY(page);
        // The fixture ids start at 301, so row 2 is topic 303, and row 4 further down is 305.
        QCOMPARE(page->topicId(), QString("303"));
        QVERIFY(page->hidesBottomBarWhenPushed());
        env->waitForAll();
        // Counted once the topic page has finished its own requests, so that any later difference
        // comes from going back.
        const int before = int(env->requests("getTopicList").size());
        env->back();
        env->waitForAll();
        // Leaving without a follow reports nothing new, so no list is asked for again.
        QCOMPARE(int(env->requests("getTopicList").size()), before);

        // A follow in the header reports YES: the followed list asks for page 1 again.
        tab->didSelectRowAtIndexPath(tab->allTopicTable(), kit::IndexPath{0, 4});
        env->clock.advance(1);
        env->settle();
        page = qobject_cast<KTTopicDetail*>(env->top());
        QVERIFY(page);
        env->waitForAll();
        env->tap(page->topicHeader()->attentionTopic());
        env->waitForAll();
        env->back();
        env->waitFor("getTopicList", before + 1);
        const auto reload = env->requests("getTopicList").last();
        QCOMPARE(reload.queryValue("order"), QString("3"));
        QCOMPARE(reload.queryValue("pageidx"), QString("1"));
        // The 3 followed topics become 4, with the new one, 305, at the top.
        QCOMPARE(tab->myAttentionArray().size(), 4);
        QCOMPARE(tab->myAttentionArray().first()->topic_id(), QString("305"));
        // One request more in total: the all-topics list was not reloaded with it.
        QCOMPARE(int(env->requests("getTopicList").size()), before + 1);
    }

    void followedListWaitsForTheFollowsAnswer()
    {
        auto* tab = showTab();
        env->waitForAll();
        const int before = int(env->requests("getTopicList").size());
        tab->didSelectRowAtIndexPath(tab->allTopicTable(), kit::IndexPath{0, 4});
        env->clock.advance(1);
        env->settle();
        auto* page = qobject_cast<KTTopicDetail*>(env->top());
        QVERIFY(page);
        env->waitForAll();
        // The user leaves while the follow is on its way: the list is not asked for yet, or
        // the server could answer it without the follow.
        env->communityServer.on(TopicEnvironment::community("attentionTopic"),
                                Reply::hold(Reply::json(QJsonObject{{"status", 200}, {"mags", "成功"}})));
        env->tap(page->topicHeader()->attentionTopic());
        // Makes sure the follow has reached the server before the page is left; its answer is
        // still held.
        env->communityServer.waitForRequest(TopicEnvironment::community("attentionTopic"));
        env->back();
        env->settle();
        // settle has given a premature reload the chance to go out, so an unchanged count means
        // the tab is really waiting. The release then delivers the follow's answer, and the reload
        // comes after it.
        QCOMPARE(int(env->requests("getTopicList").size()), before);
        env->communityServer.release();
        env->waitFor("getTopicList", before + 1);
        QCOMPARE(env->requests("getTopicList").last().queryValue("order"), QString("3"));
    }
};

KT_TEST(TestKTUserTopic)
#include "tst_KTUserTopic.moc"
