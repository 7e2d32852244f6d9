#include "BoardEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTNetworkFailer.h"
#include "MessageBoard/KTBoardTables.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTMessageBoard.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "kit/core/UserDefaults.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/UrlOpener.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardPosts.h"
#include "support/fixtures/ComposerFixtures.h"

#include <QTest>

using kt::test::BoardEnvironment;
using kt::test::boardPage;
using kt::test::Reply;

// The two lists: first pages, paging, the caches, superseded answers and failures.
class TestKTMessageBoardLists : public QObject {
    Q_OBJECT
    std::unique_ptr<BoardEnvironment> env;
    const QString list = BoardEnvironment::community("getPostList");

    QList<kt::test::RecordedRequest> listRequests(const QString& order) const
    {
        QList<kt::test::RecordedRequest> out;
        for (const auto& r : env->communityServer.requests(list))
            if (r.queryValue("order") == order)
                out << r;
        return out;
    }
    QStringList vLogs(const QString& key) const
    {
        QStringList values;
        for (const auto& r : env->api.requests("/kestrum/vLog"))
            values << r.queryValue(key);
        return values;
    }

    // A new board whose lists both get `first` as page 1 and `later` as every other page.
    KTMessageBoard* showBoardServing(const QJsonArray& first, const QJsonArray& later)
    {
        env->communityServer.on(list, [first, later](const kt::test::RecordedRequest& r) {
            const QJsonArray posts = r.queryValue("pageidx") == "1" ? first : later;
            return Reply::json(kt::test::fixtures::boardPostListReply(posts));
        });
        auto* board = new KTMessageBoard;
        env->data = {};
        env->nav = nullptr;
        env->window->setRootViewController(new kit::NavigationController(board));
        env->settle();
        return board;
    }

private slots:
    void init() { env = std::make_unique<BoardEnvironment>(); }
    void cleanup() { env.reset(); }

    void firstPagesThenNextPagesPageByTen()
    {
        env->data.posts = boardPage(500, 25);
        env->data.superdata = kt::test::fixtures::boardPinnedPost(BoardEnvironment::kNow);
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);

        // Both lists asked for page 1; the newest one from the cursor "0".
        const auto first = listRequests("1").value(0);
        QCOMPARE(first.queryValue("pageidx"), QString("1"));
        QCOMPARE(first.queryValue("lastid"), QString("0"));
        QCOMPARE(first.queryValue("currentid"), QString("me"));
        QCOMPARE(first.queryValue("client"), QString("ios"));
        QCOMPARE(first.queryValue("display"), QString("1"));
        QVERIFY(!first.queryValue("sign").isEmpty());
        QCOMPARE(listRequests("2").value(0).queryValue("lastid"), QString("0"));

        // Ten posts and the pinned one first; the cursor is the tenth post.
        QCOMPARE(board->messageNewArray().size(), 11);
        QVERIFY(board->messageNewArray().first()->isTop());
        QCOMPARE(board->messageNewArray().at(1)->postID(), QString("500"));
        QCOMPARE(board->lastId(), QString("491"));
        QCOMPARE(board->newPageIndex(), qint64(2));
        QCOMPARE(board->messageHotArray().size(), 10);
        QCOMPARE(board->hotPageIndex(), qint64(2));
        QCOMPARE(board->messageNewTable()->numberOfRowsInSection(0), 11);
        QVERIFY(!board->messageNewTable()->refreshHeader()->isRefreshing());
        QCOMPARE(board->messageNewTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::Idle);

        // The next page follows the last row; the third one is short and ends the list.
        board->loadMessageNewMoreInfo();
        env->waitFor(env->communityServer, list, 3);
        QCOMPARE(listRequests("1").last().queryValue("pageidx"), QString("2"));
        QCOMPARE(listRequests("1").last().queryValue("lastid"), QString("491"));
        QCOMPARE(board->messageNewArray().size(), 21);
        QCOMPARE(board->lastId(), QString("481"));
        board->loadMessageNewMoreInfo();
        env->waitFor(env->communityServer, list, 4);
        QCOMPARE(board->messageNewArray().size(), 26);
        QCOMPARE(board->lastId(), QString("481"));
        QCOMPARE(board->newPageIndex(), qint64(3));
        QCOMPARE(board->messageNewTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);

        // Every load sent a page-view record with its page index.
        auto loads = [this] {
            QStringList pages = vLogs("page_idx");
            pages.removeAll("0");  // the appearance record
            return pages;
        };
        QTRY_COMPARE(loads(), (QStringList{"1", "1", "2", "3"}));
    }

    void hottestListSkipsPostsItHoldsButKeepsPaging()
    {
        // Page 2 repeats two posts of page 1 (same id, same time): shown once, and the full
        // page still moves the list on.
        const QJsonArray page1 = boardPage(100, 10);
        QJsonArray page2 = boardPage(90, 8);
        page2.prepend(page1[9]);
        page2.prepend(page1[0]);
        KTMessageBoard* board = showBoardServing(page1, page2);
        env->waitFor(env->communityServer, list, 2);
        QCOMPARE(board->messageHotArray().size(), 10);
        board->loadMessageHotMoreInfo();
        env->waitFor(env->communityServer, list, 3);
        QCOMPARE(listRequests("2").last().queryValue("lastid"), QString("0"));
        QCOMPARE(board->messageHotArray().size(), 18);
        QCOMPARE(board->hotPageIndex(), qint64(3));
        QCOMPARE(board->messageHotTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::Idle);
        // The newest list keeps duplicates.
        board->loadMessageNewMoreInfo();
        env->waitFor(env->communityServer, list, 4);
        QCOMPARE(board->messageNewArray().size(), 20);
    }

    // Elements of a page that are no posts are skipped, not shown as empty rows, and a
    // last post without an id is no cursor: the next page goes from the last good one.
    void rowsThatAreNoPostsAndPostsWithoutIds_data()
    {
        QTest::addColumn<QJsonArray>("page2");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastid");
        const QJsonArray plain = boardPage(490, 10);
        auto replaced = [&plain](const QList<std::pair<int, QJsonValue>>& changes) {
            QJsonArray page = plain;
            for (const auto& [index, value] : changes)
                page[index] = value;
            return page;
        };
        auto lastId = [&plain](const QJsonValue& id) {
            QJsonArray page = plain;
            QJsonObject last = page[9].toObject();
            if (id.isUndefined())
                last.remove("id");
            else
                last["id"] = id;
            page[9] = last;
            return page;
        };
        QTest::newRow("posts") << plain << 20 << "481";
        QTest::newRow("rows that are no posts")
            << replaced({{2, 7}, {4, "帖子"}, {6, QJsonValue::Null}, {8, QJsonArray{1}}}) << 16 << "481";
        QTest::newRow("last row no post") << replaced({{9, "x"}}) << 19 << "482";
        QTest::newRow("last id missing") << lastId(QJsonValue::Undefined) << 20 << "491";
        QTest::newRow("last id null") << lastId(QJsonValue::Null) << 20 << "491";
    }
    void rowsThatAreNoPostsAndPostsWithoutIds()
    {
        QFETCH(QJsonArray, page2);
        QFETCH(int, rows);
        QFETCH(QString, lastid);
        KTMessageBoard* board = showBoardServing(boardPage(500, 10), page2);
        env->waitFor(env->communityServer, list, 2);
        board->loadMessageNewMoreInfo();
        env->waitFor(env->communityServer, list, 3);
        QCOMPARE(board->messageNewArray().size(), rows);
        // Ten elements came: the list goes on.
        QCOMPARE(board->messageNewTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::Idle);
        board->loadMessageNewMoreInfo();
        env->waitFor(env->communityServer, list, 4);
        QCOMPARE(listRequests("1").last().queryValue("pageidx"), QString("3"));
        QCOMPARE(listRequests("1").last().queryValue("lastid"), lastid);
    }

    void answersOfSupersededRequestsAreDropped()
    {
        env->data.posts = boardPage(500, 25);
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);

        // A next page goes out and is held; a reload starts meanwhile. The late page 2
        // must not land on top of the fresh page 1.
        env->communityServer.once(
            list, Reply::hold(Reply::json(kt::test::fixtures::boardPostListReply(boardPage(490, 10)))));
        board->loadMessageNewMoreInfo();
        QTRY_COMPARE(env->communityServer.heldCount(), 1);
        env->data.posts = boardPage(800, 10);
        kt::test::fixtures::installBoardFixtures(env->communityServer, env->data);
        board->loadMessageNewData();
        env->waitFor(env->communityServer, list, 4);
        QCOMPARE(env->rowIds(board->messageNewArray()).first(), QString("800"));
        env->communityServer.release();
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(board->messageNewArray().size(), 10);
        QCOMPARE(env->rowIds(board->messageNewArray()).last(), QString("791"));
        QCOMPARE(board->lastId(), QString("791"));
        QCOMPARE(board->newPageIndex(), qint64(2));

        // Two reloads in flight: only the second one's answer counts.
        env->communityServer.once(
            list, Reply::hold(Reply::json(kt::test::fixtures::boardPostListReply(boardPage(300, 3)))));
        board->loadMessageHotData();
        QTRY_COMPARE(env->communityServer.heldCount(), 1);
        board->loadMessageHotData();
        env->waitFor(env->communityServer, list, 6);
        QCOMPARE(board->messageHotArray().size(), 10);
        env->communityServer.release();
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(board->messageHotArray().size(), 10);
        QCOMPARE(board->messageHotArray().first()->postID(), QString("800"));
    }

    void loadMoreDuringAReloadIsNotSent()
    {
        env->data.posts = boardPage(500, 25);
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);

        // The reload's answer is held; the footer asks for more meanwhile: nothing goes out,
        // so the one answer counts once and the cursor moves by one page.
        env->communityServer.once(
            list, Reply::hold(Reply::json(kt::test::fixtures::boardPostListReply(boardPage(500, 10)))));
        board->loadMessageNewData();
        QTRY_COMPARE(env->communityServer.heldCount(), 1);
        board->loadMessageNewMoreInfo();
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(listRequests("1").size(), 2);
        env->communityServer.release();
        QTRY_VERIFY(!board->messageNewTable()->refreshHeader()->isRefreshing() && board->newPageIndex() == 2);
        QCOMPARE(board->messageNewArray().size(), 10);
        QCOMPARE(board->lastId(), QString("491"));

        // The next load-more asks for page 2 after the last row.
        board->loadMessageNewMoreInfo();
        env->waitFor(env->communityServer, list, 4);
        QCOMPARE(listRequests("1").last().queryValue("pageidx"), QString("2"));
        QCOMPARE(listRequests("1").last().queryValue("lastid"), QString("491"));
        QCOMPARE(board->newPageIndex(), qint64(3));
        QCOMPARE(env->rowIds(board->messageNewArray()).last(), QString("481"));
    }

    void firstPageIsCachedAndPaintedBeforeTheAnswer()
    {
        // A page with JSON nulls inside caches, and the cached rows read as the fresh ones.
        QJsonArray posts = boardPage(500, 10);
        QJsonObject odd = posts[3].toObject();
        odd["nickname"] = QJsonValue::Null;
        odd["content"] = QJsonValue::Null;
        odd["likecount"] = QJsonValue::Null;
        odd["attachment"] = QJsonValue::Null;
        posts[3] = odd;
        env->data.posts = posts;
        env->data.superdata = kt::test::fixtures::boardPinnedPost(BoardEnvironment::kNow);
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);
        auto& defaults = kit::UserDefaults::standard();
        QVERIFY(defaults.object("kRecordNewMessageHistoryInfo").isObject());
        QVERIFY(defaults.object("kRecordHotMessageHistoryInfo").isObject());
        QStringList fresh;
        for (const auto& item : board->messageNewArray())
            fresh << item->postID() + item->content() + item->nickName() + item->likeCount() +
                         item->addTime();
        env->window->setRootViewController(nullptr);
        env->settle();

        // A new board holds both answers back: it shows the cache meanwhile.
        env->communityServer.on(list, Reply::hold(Reply::json(kt::test::fixtures::boardPostListReply({}))));
        auto* again = new KTMessageBoard;
        env->window->setRootViewController(new kit::NavigationController(again));
        env->settle();
        QStringList cached;
        for (const auto& item : again->messageNewArray())
            cached << item->postID() + item->content() + item->nickName() + item->likeCount() +
                          item->addTime();
        QCOMPARE(cached, fresh);
        QCOMPARE(again->messageHotArray().size(), 10);
        QCOMPARE(again->messageNewTable()->numberOfRowsInSection(0), 11);
        // The reload at start asked from the cursor "0", whatever the cache said.
        QTRY_COMPARE(env->communityServer.heldCount(), 2);
        QCOMPARE(listRequests("1").last().queryValue("lastid"), QString("0"));
        QCOMPARE(again->lastId(), QString("0"));
    }

    void cacheReplaySetsTheCursor()
    {
        kit::UserDefaults::standard().set(QJsonObject{{"lists", boardPage(70, 3)}},
                                          "kRecordNewMessageHistoryInfo");
        KTMessageBoard board;
        QCOMPARE(board.messageNewItemsInit().size(), 3);
        QCOMPARE(board.lastId(), QString("68"));
        QVERIFY(board.messageHotItemsInit().isEmpty());

        // A cached row that is no post is skipped; a last post without an id leaves the
        // cursor at the first page's.
        QJsonArray odd = boardPage(70, 3);
        odd.insert(1, QJsonValue::Null);
        QJsonObject last = odd[3].toObject();
        last.remove("id");
        odd[3] = last;
        kit::UserDefaults::standard().set(QJsonObject{{"lists", odd}}, "kRecordNewMessageHistoryInfo");
        KTMessageBoard again;
        QCOMPARE(again.messageNewItemsInit().size(), 3);
        QCOMPARE(again.lastId(), QString("0"));
    }

    void refusalsAndFailuresLeaveTheRows_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("footer");
        QTest::newRow("status 500") << QByteArray("500") << "xyz"
                                    << "" << int(kit::LoadMoreFooter::Idle);
        QTest::newRow("no mags") << QByteArray("nomags") << "(null)"
                                 << "" << int(kit::LoadMoreFooter::Idle);
        QTest::newRow("no lists") << QByteArray("nolists") << ""
                                  << "" << int(kit::LoadMoreFooter::NoMoreData);
        QTest::newRow("not json") << QByteArray("html") << ""
                                  << "" << int(kit::LoadMoreFooter::NoMoreData);
        QTest::newRow("dropped") << QByteArray("drop") << ""
                                 << "网络不太顺畅哦~ " << int(kit::LoadMoreFooter::NoMoreData);
    }
    void refusalsAndFailuresLeaveTheRows()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        QFETCH(int, footer);
        env->data.posts = boardPage(500, 25);
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);
        const QJsonValue cache = kit::UserDefaults::standard().object("kRecordNewMessageHistoryInfo");

        Reply reply = Reply::drop();
        if (kind == "500")
            reply = Reply::json(QJsonObject{{"status", "500"}, {"mags", "xyz"}});
        else if (kind == "nomags")
            reply = Reply::json(QJsonObject{{"status", 404}});
        else if (kind == "nolists")
            reply = Reply::json(
                QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"superdata", QJsonObject{}}}}});
        else if (kind == "html")
            reply = Reply::text("<html>busy</html>");
        // A next page is refused or fails, then the first page too.
        env->communityServer.on(list, reply);
        auto answered = [&](const std::function<void()>& act) {
            const int before = env->communityServer.requests(list).size();
            act();
            env->waitFor(env->communityServer, list, before + 1);
            QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        };
        answered([&] { board->messageNewTable()->loadMoreFooter()->beginRefreshing(); });
        QCOMPARE(int(board->messageNewTable()->loadMoreFooter()->state()), footer);
        answered([&] { board->loadMessageNewData(); });
        QCOMPARE(board->messageNewArray().size(), 10);
        QCOMPARE(kit::UserDefaults::standard().object("kRecordNewMessageHistoryInfo"), cache);
        QVERIFY(!board->messageNewTable()->refreshHeader()->isRefreshing());
        QVERIFY(!board->messageNewTable()->loadMoreFooter()->isRefreshing());
        const QStringList notices = env->notices();
        const QStringList expected = notice.isEmpty() ? QStringList() : QStringList{notice, notice};
        QCOMPARE(notices, expected);
        const QStringList toasts = env->toasts(board->messageNewView());
        QCOMPARE(toasts.isEmpty() ? QString() : toasts.last(), toast);
    }

    void switchingListsReportsTheListShown()
    {
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);
        // The appearance record and the two first loads' records are in before counting.
        QTRY_VERIFY(env->api.requests("/kestrum/vLog").size() >= 3);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        env->api.clearRequests();
        board->segmented()->setSelectedSegmentIndex(1);
        board->onSwitchSegmented(board->segmented());
        QCOMPARE(board->contentView()->contentOffset().x(), board->contentView()->bounds().width());
        QCOMPARE(board->tapMessageIndex(), QString("1"));
        QVERIFY(board->messageHotTable()->scrollsToTop());
        QVERIFY(!board->messageNewTable()->scrollsToTop());
        board->segmented()->setSelectedSegmentIndex(0);
        board->onSwitchSegmented(board->segmented());
        // Two records on their own connections: they may arrive in either order.
        QTRY_COMPARE(env->api.requests("/kestrum/vLog").size(), 2);
        QStringList records;
        for (const auto& r : env->api.requests("/kestrum/vLog"))
            records << r.queryValue("refer_tag") + ">" + r.queryValue("page_tag") + "#" +
                           r.queryValue("page_idx");
        records.sort();
        QCOMPARE(records, (QStringList{"ChatHotestFragment>ChatNewestFragment#0",
                                       "ChatNewestFragment>ChatHotestFragment#0"}));

        // A swipe to the second page selects the hottest list.
        board->contentView()->setContentOffset(QPointF(board->contentView()->bounds().width(), 0));
        board->scrollViewDidEndDecelerating(board->contentView());
        QCOMPARE(board->segmented()->selectedSegmentIndex(), 1);
        board->scrollViewDidEndDecelerating(board->messageNewTable());  // the tables' own ends are ignored
        QCOMPARE(board->segmented()->selectedSegmentIndex(), 1);
    }

    void reTappingTheBoardTabReloadsTheListShown()
    {
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);
        auto tap = [&](int index) {
            env->tabs->setSelectedIndex(index);
            board->tabBarController_didSelectViewController(env->tabs,
                                                            env->tabs->viewControllers().at(index));
            env->settle();
        };
        tap(0);  // the first tap after start only counts
        QCOMPARE(KTMessageBoard::tabReTapCount(), qint64(0));
        tap(0);
        env->waitFor(env->communityServer, list, 3);
        QCOMPARE(listRequests("1").size(), 2);
        tap(1);
        QCOMPARE(KTMessageBoard::tabReTapCount(), qint64(-1));
        tap(0);  // coming back only switches
        board->contentView()->setContentOffset(QPointF(board->contentView()->bounds().width(), 0));
        tap(0);
        env->waitFor(env->communityServer, list, 4);
        QCOMPARE(listRequests("2").size(), 2);
    }

    void newCommentDot_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("shown");
        auto reply = [](const QJsonValue& status, const QJsonValue& count) {
            QJsonObject objlist;
            if (!count.isUndefined())
                objlist["new_comment"] = count;
            return QJsonValue(QJsonObject{{"status", status}, {"objlist", objlist}});
        };
        QTest::newRow("3") << reply("200", "3") << true;
        QTest::newRow("number 1") << reply(200, 1) << true;
        QTest::newRow("0") << reply("200", "0") << false;
        QTest::newRow("abc") << reply("200", "abc") << false;
        QTest::newRow("missing") << reply("200", QJsonValue::Undefined) << false;
        QTest::newRow("status 201") << reply("201", "3") << false;
        QTest::newRow("not a dictionary") << QJsonValue(QJsonArray{1}) << false;
    }
    void newCommentDot()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(bool, shown);
        env->communityServer.on(BoardEnvironment::community("getNewComment"), Reply::json(reply));
        KTMessageBoard* board = new KTMessageBoard;
        auto* nav = new kit::NavigationController(board);
        env->window->setRootViewController(nav);
        env->settle();
        QVERIFY(board->smallCircle()->isHidden());
        env->waitFor(env->communityServer, BoardEnvironment::community("getNewComment"), 1);
        QCOMPARE(!board->smallCircle()->isHidden(), shown);
    }

    void staleGuideVersionForcesANewLogIn()
    {
        kit::UserDefaults::standard().set(QString("ios_0.9"), "kRecordOldAppVersion");
        env->showBoard();
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
    }

    void rowsOpenThePostOrThePromotion_data()
    {
        QTest::addColumn<QString>("chan");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("opens");
        QTest::newRow("default channel") << "45"
                                         << "0" << true << true;
        QTest::newRow("default channel, no network") << "45"
                                                     << "0" << false << false;
        QTest::newRow("no time") << "12"
                                 << "0" << true << false;
        QTest::newRow("time left") << "12"
                                   << "3600" << true << true;
    }
    void rowsOpenThePostOrThePromotion()
    {
        QFETCH(QString, chan);
        QFETCH(QString, expires);
        QFETCH(bool, reachable);
        QFETCH(bool, opens);
        QJsonArray posts = boardPage(500, 2);
        posts.append(kt::test::fixtures::boardPromotionPost(BoardEnvironment::kNow));
        env->data.posts = posts;
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setChan_id(chan);
        session.setChannel_expires(expires);
        kit::Reachability::shared().setFake(reachable);

        board->tables().didSelectRowAtIndexPath(board->messageNewTable(), {0, 0});
        env->clock.advance(1);
        auto* post = qobject_cast<KTUserComment*>(env->nav->topViewController());
        QVERIFY(post);
        QCOMPARE(post->postID(), QString("500"));
        QVERIFY(post->hidesBottomBarWhenPushed());
        env->nav->popViewControllerAnimated(false);
        env->settle();

        kit::UrlOpener::setHandler([](const QUrl&) { return true; });
        kit::UrlOpener::clearOpened();
        board->tables().didSelectRowAtIndexPath(board->messageNewTable(), {0, 2});
        env->clock.advance(1);
        const QList<QUrl> opened = kit::UrlOpener::opened();
        kit::UrlOpener::setHandler(nullptr);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        auto* failer = qobject_cast<KTNetworkFailer*>(env->nav->topViewController());
        QCOMPARE(failer != nullptr, !opens);
        if (failer)
            QCOMPARE(failer->title(), QString("找不到网页"));
    }

    void barItemsOpenTheComposerAndTheOwnPosts()
    {
        env->data.posts = boardPage(500, 12);
        KTMessageBoard* board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);
        board->onClickLeftButtonItem();
        env->clock.advance(1);
        auto* own = qobject_cast<KTUserReleaseMessage*>(env->nav->topViewController());
        QVERIFY(own);
        QCOMPARE(own->userReleaseID(), QString("me"));
        env->nav->popViewControllerAnimated(false);
        env->settle();

        board->segmented()->setSelectedSegmentIndex(1);
        board->onSwitchSegmented(board->segmented());
        kt::test::fixtures::installComposerFixtures(env->communityServer,
                                                    kt::test::fixtures::composerFixtureData(), nullptr);
        board->onClickRightButtonItem();
        env->clock.advance(1);
        auto* composer = qobject_cast<KTReleaseMessage*>(env->nav->topViewController());
        QVERIFY(composer);
        QCOMPARE(composer->releaseFrom(), 0);
        QCOMPARE(composer->topicId(), QString(""));
        // After a publish the board shows the newest list from the top, freshly loaded.
        composer->wantToSay()->setText("新的一条");
        composer->onClickRightButtonItem();
        env->waitFor(env->communityServer, env->community("submitPost"), 1);
        env->clock.advance(2);
        env->waitFor(env->communityServer, list, 3);
        QCOMPARE(board->segmented()->selectedSegmentIndex(), 0);
        QCOMPARE(board->contentView()->contentOffset(), QPointF(0, 0));
        QCOMPARE(listRequests("1").size(), 2);
        QCOMPARE(env->nav->topViewController(), board);
    }
};

KT_TEST(TestKTMessageBoardLists)
#include "tst_KTMessageBoardLists.moc"
