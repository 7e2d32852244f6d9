/*
 * Opens a post's page against a scripted community server and checks the table it builds: the post
 * with its likers in section 0, the comments in section 1. Loading goes through two calls,
 * loadCommentInfo() for page 1 and loadCommentMoreInfo() for the page after those shown, and the
 * tests follow the rows, the footer and the page index through both. Further tests hold, drop or
 * refuse answers to see what stays on screen and which answer wins. The fixtures answer from data
 * in env->comments, so a test changes that data before the request it is meant for. Waits count
 * page requests from the start of the test, not from the last step.
 */
#include "CommentEnvironment.h"

#include "Common/KTUtility.h"
#include "MessageBoard/KTBoardTables.h"
#include "MessageBoard/KTCommentLikeView.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "MessageBoard/KTMessageBoard.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "MessageBoard/KTUserComment.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardPosts.h"

#include <QTest>

using kt::test::CommentEnvironment;
using kt::test::Reply;
namespace fx = kt::test::fixtures;

// A post's page: what its first page and later pages show, how it pages, and what a
// refusal or a failed transfer leaves on screen.
class TestKTUserComment : public QObject {
    Q_OBJECT
    std::unique_ptr<CommentEnvironment> env;

    kit::TableView* table() { return env->page->commentTable(); }
    kit::LoadMoreFooter* footer() { return table()->loadMoreFooter(); }
    // The post's comments: `count` fixture comments.
    void withComments(int count)
    {
        // Replaces the list that the fixtures cut their pages from, so it has to be called before
        // showPage() for page 1 to follow it.
        env->comments->comments = fx::commentFixtureComments(CommentEnvironment::kNow, count);
    }
    // `answered` is the total number of page requests so far, with page 1 included: the first
    // pull-up after opening passes 2.
    void pullUp(int answered)
    {
        env->page->loadCommentMoreInfo();
        env->waitForPages(answered);
    }

private slots:
    // A new environment for each test and each data row also restarts the request count at zero,
    // which the fixed numbers given to waitForPages() depend on.
    void init() { env = std::make_unique<CommentEnvironment>(); }
    void cleanup() { env.reset(); }

    void firstPageShowsThePostItsLikersAndComments()
    {
        KTUserComment* page = env->showPage();
        QCOMPARE(page->title(), QString("详情"));
        const auto request = env->communityServer.requests(CommentEnvironment::pages()).at(0);
        QCOMPARE(request.queryValue("postid"), QString("2001"));
        QCOMPARE(request.queryValue("pageidx"), QString("1"));
        QCOMPARE(request.queryValue("currentid"), QString("me"));
        QCOMPARE(request.queryValue("display"), QString("1"));

        QCOMPARE(table()->numberOfSections(), 2);
        QCOMPARE(table()->numberOfRowsInSection(0), 1);
        QCOMPARE(table()->numberOfRowsInSection(1), 10);
        // The index names the page to ask for next, so it stands at 2 once a full page 1 is in.
        QCOMPARE(page->pageIndex(), 2);
        QCOMPARE(page->objectCellItem()->postID(), QString("2001"));
        QVERIFY(page->objectCellItem()->isShowTotalText());
        QCOMPARE(page->likeHeaderArray().size(), 8);
        QVERIFY(!table()->refreshHeader()->isRefreshing());

        // The post row: the board card measured whole, and the likers row under it.
        const double likersRow = 25 + 20;
        KTMessageTableCell* post = env->postCell();
        QVERIFY(post);
        QCOMPARE(table()->rectForRowAtIndexPath({0, 0}).height(),
                 KTMessageTableCell::heightForMessageItem(*page->objectCellItem()) + likersRow);
        // Three values have to agree: the height the page remembers, the height of the table's row
        // and the height of the card inside the cell. If one of them changes alone, the likers row
        // below no longer sits on the card's bottom edge.
        QCOMPARE(page->commentSubjectHeight(), table()->rectForRowAtIndexPath({0, 0}).height());
        QCOMPARE(post->cellBg()->frame().height(), page->commentSubjectHeight());
        KTCommentLikeView* likers = page->commentLikeView();
        QCOMPARE(likers->parentWidget(), post->cellBg());
        // Placed from the bottom up, the row's height above the card's end. The width of 306 is
        // 320 less 7 on either side.
        QCOMPARE(likers->frame(), QRectF(7, page->commentSubjectHeight() - likersRow, 306, likersRow));
        // Eight likers are held but only seven get a button, so the array's size can't stand in
        // for the number of buttons.
        QCOMPARE(likers->headerButtons().size(), 7);

        // The comments' header counts them all.
        QCOMPARE(table()->rectForHeaderInSection(1).height(), 30.0);
        auto* count = env->window->findChild<kit::Label*>("commentCountLabel");
        QVERIFY(count);
        // The number is the post's total of 25, not the 10 rows loaded so far.
        QCOMPARE(count->text(), QString(" 共25条评论"));

        // A comment row is as tall as its cell's rule measures the text it shows.
        for (int row : {0, 2}) {
            const auto comment = page->commentArray().at(row);
            // The text is measured at a width of 320 - 14 - 24 - 35 = 247. The fixed parts around
            // it, 8 + 35 + 40 + 1, add 84, so a text 30 high would make a row of 114.
            const double text = KTUtility::textHeightString(comment->shownText(), kit::Screen::font(14, 15),
                                                            320 - 14 - 24 - 35, true, 568);
            QCOMPARE(table()->rectForRowAtIndexPath({1, row}).height(), 8 + 35 + text + 40 + 1);
            KTCommentTableCell* cell = env->commentCell(row);
            // The tag carries the row, so a tap can be traced to its comment: row 2 has tag 10002.
            QCOMPARE(cell->supportButton()->tag(), 10000 + row);
            QCOMPARE(cell->cellBg()->frame().height(), table()->rectForRowAtIndexPath({1, row}).height());
        }
        QVERIFY(page->commentArray().at(2)->isReply());
    }

    void paging_data()
    {
        QTest::addColumn<int>("comments");
        QTest::addColumn<QList<int>>("shown");  // rows after page 1 and each pull-up
        QTest::addColumn<bool>("invitation");
        QTest::newRow("none") << 0 << QList<int>{0} << true;
        // Ten comments fill page 1, so nothing yet tells that it is the last. It takes a second
        // request, which brings no rows, to end the list, hence 10 twice.
        QTest::newRow("exactly ten") << 10 << QList<int>{10, 10} << false;
        // The third page brings 5 rows, fewer than a full 10, and ends the list without a further
        // request.
        QTest::newRow("twenty-five") << 25 << QList<int>{10, 20, 25} << false;
    }
    void paging()
    {
        QFETCH(int, comments);
        QFETCH(QList<int>, shown);
        QFETCH(bool, invitation);
        withComments(comments);
        KTUserComment* page = env->showPage();
        for (int i = 0; i < shown.size(); ++i) {
            if (i > 0)
                pullUp(i + 1);
            QCOMPARE(page->commentArray().size(), shown[i]);
            const bool last = i == shown.size() - 1;
            // A full page leaves the footer ready for the next; the last hides it.
            QCOMPARE(footer()->state(), last ? kit::LoadMoreFooter::Hidden : kit::LoadMoreFooter::Idle);
            // The index moves on only after a full page. For 25 comments it reads 2, 3 and again
            // 3, and with no comments it stays at 1.
            QCOMPARE(page->pageIndex(), qint64(last ? i + 1 : i + 2));
        }
        const auto requests = env->communityServer.requests(CommentEnvironment::pages());
        QCOMPARE(requests.size(), shown.size());
        QCOMPARE(requests.last().queryValue("pageidx"), QString::number(shown.size()));
        // The invitation takes the place of the table's footer view only when there are no
        // comments. Its text is the same in every row, shown or not.
        QCOMPARE(table()->tableFooterView() == page->emptyCommentInfo(), invitation);
        // Without comments the header that counts them folds to 0, so no line saying zero appears.
        QCOMPARE(table()->rectForHeaderInSection(1).height(), comments > 0 ? 30.0 : 0.0);
        QCOMPARE(page->emptyCommentInfo()->text(), QString("我要发评论!"));

        // A pull-down starts again from page 1 and offers the footer again.
        page->loadCommentInfo();
        env->waitForPages(shown.size() + 1);
        QCOMPARE(page->commentArray().size(), shown[0]);
        QCOMPARE(env->communityServer.requests(CommentEnvironment::pages()).last().queryValue("pageidx"),
                 QString("1"));
    }

    void postWithoutLikesHasNoLikersRow()
    {
        QJsonObject post = fx::commentFixturePost(CommentEnvironment::kNow);
        // The count and the list of likers are both emptied so that they agree. The next test
        // takes away only the list and still expects the likers row.
        post["likecount"] = "0";
        env->comments->posts.insert("2001", post);
        env->comments->likers = QJsonArray();
        KTUserComment* page = env->showPage();
        QCOMPARE(table()->rectForRowAtIndexPath({0, 0}).height(),
                 KTMessageTableCell::heightForMessageItem(*page->objectCellItem()));
        // Either outcome will do: the view was never put into a cell, or it was and is hidden.
        QVERIFY(!page->commentLikeView()->parentWidget() || page->commentLikeView()->isHidden());
    }

    void firstPageWithoutLikelistOrSubject()
    {
        KTUserComment* page = env->showPage();
        // No "likelist": none, though the likers row shows its icon for the post's likes.
        QJsonObject objlist = fx::commentPage(*env->comments, "2001", 1);
        objlist.remove("likelist");
        objlist["subject"] = QJsonValue::Null;
        // Scripted after showPage() and for one request only, so the first load still brings the
        // normal page and this reload is the one that lacks both parts.
        env->communityServer.once(CommentEnvironment::pages(),
                                  Reply::json(QJsonObject{{"status", "200"}, {"objlist", objlist}}));
        page->loadCommentInfo();
        env->waitForPages(2);
        QVERIFY(page->likeHeaderArray().isEmpty());
        QCOMPARE(page->objectCellItem()->postID(), QString("2001"));  // the post shown stays
        env->postCell();
        QVERIFY(!page->commentLikeView()->isHidden());
        QCOMPARE(page->commentLikeView()->headerButtons().size(), 0);
        QCOMPARE(page->commentArray().size(), 10);
    }

    void answersThatAreNoPage_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        // This refusal is a status inside a JSON answer and carries its own message, which goes
        // into a notice box. The HTTP status 500 in the next row counts as a failed transfer and
        // gets the general toast.
        QTest::newRow("refused") << Reply::json(QJsonObject{{"status", 403}, {"mags", "帖子已删除"}})
                                 << "帖子已删除"
                                 << "";
        QTest::newRow("not 200 over HTTP") << Reply::withStatus(500, "oops") << ""
                                           << "网络不太顺畅哦~";
        // Status 200 with an unusable "objlist" is passed over in silence, with neither notice nor
        // toast.
        QTest::newRow("no objlist") << Reply::json(QJsonObject{{"status", 200}, {"objlist", "x"}}) << ""
                                    << "";
        QTest::newRow("dropped") << Reply::drop() << ""
                                 << "网络不太顺畅哦~";
    }
    void answersThatAreNoPage()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        withComments(25);
        KTUserComment* page = env->showPage();
        // Standing: a dropped connection may be tried once more.
        env->communityServer.on(CommentEnvironment::pages(), reply);
        // Started from the footer rather than by calling the page, so the check that it stops
        // refreshing covers a footer that really was refreshing.
        footer()->beginRefreshing();
        env->settle();
        env->waitForPages(2);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        env->settle();
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->pageToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QVERIFY(!footer()->isRefreshing());
        // What was loaded stays.
        QCOMPARE(page->commentArray().size(), 10);
        QCOMPARE(page->objectCellItem()->postID(), QString("2001"));
        env->clock.advance(1.6);
        // A failure that is told to the user also hides the footer, while the silent "no objlist"
        // leaves it in place. The state is read after the clock has moved 1.6.
        const bool endsList = !notice.isEmpty() || !toast.isEmpty();
        QCOMPARE(footer()->state() == kit::LoadMoreFooter::Hidden, endsList);
    }

    void firstLoadFailsThenPullDownRetries()
    {
        env->communityServer.on(CommentEnvironment::pages(), Reply::drop());
        // With false as the last argument the test does its own waiting, as page 1 isn't going to
        // arrive here.
        KTUserComment* page = env->showPage("2001", {}, {}, false);
        env->waitForPages(1);
        // Polled, because waitForPages() counts requests and the toast may come a little after.
        QTRY_COMPARE(env->pageToasts(), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(table()->numberOfSections(), 0);
        fx::installCommentFixtures(env->communityServer, env->comments);
        // The dropped load may have been tried more than once, so the next wait counts on from the
        // requests made so far instead of assuming one.
        const int before = env->communityServer.requests(CommentEnvironment::pages()).size();
        page->loadCommentInfo();
        env->waitForPages(before + 1);
        QTRY_COMPARE(table()->numberOfSections(), 2);
    }

    // While the first page is asked for, the loading view shows at the top; when it fails or
    // is refused, what went wrong stays on the page after the toast or the notice box has
    // gone, until a pull-down brings the post.
    void firstLoadSaysWhatWentWrongUntilThePostComes_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("said");
        QTest::newRow("dropped") << Reply::drop() << "网络不太顺畅哦~";
        QTest::newRow("refused") << Reply::json(QJsonObject{{"status", 403}, {"mags", "帖子已删除"}})
                                 << "帖子已删除";
    }
    void firstLoadSaysWhatWentWrongUntilThePostComes()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, said);
        // Held so that the loading view can be looked at before the answer comes.
        env->communityServer.on(CommentEnvironment::pages(), Reply::hold(reply));
        KTUserComment* page = env->showPage("2001", {}, {}, false);
        env->communityServer.waitForRequest(CommentEnvironment::pages());
        env->clock.advance(1);
        kit::RefreshHeader* header = table()->refreshHeader();
        QVERIFY(header->isRefreshing());
        QVERIFY(header->isVisible());
        QCOMPARE(header->frame().top(), 0.0);

        // A dropped connection may be tried once more: every try is let go.
        env->communityServer.on(CommentEnvironment::pages(), reply);
        // The plain reply has to be in place before this, or a second try would run into the held
        // one and the page would go on loading.
        env->communityServer.release();
        QTRY_VERIFY(!page->list().isLoading());
        env->settle();
        env->clock.advance(kit::Toast::kDuration + 1);
        env->settle();
        QVERIFY(env->pageToasts().isEmpty() && env->notices().isEmpty());
        QCOMPARE(table()->numberOfSections(), 0);
        QCOMPARE(table()->tableFooterView(), page->loadFailedInfo());
        QVERIFY(page->loadFailedInfo()->isVisible());
        // Only the beginning is compared, so the page may add words after the message.
        QVERIFY(page->loadFailedInfo()->text().startsWith(said));

        fx::installCommentFixtures(env->communityServer, env->comments);
        const int before = env->communityServer.requests(CommentEnvironment::pages()).size();
        page->loadCommentInfo();
        env->waitForPages(before + 1);
        QTRY_COMPARE(table()->numberOfSections(), 2);
        QVERIFY(!page->loadFailedInfo()->isVisible());
    }

    void newerReloadSupersedesAnAnswerOnItsWay()
    {
        withComments(25);
        KTUserComment* page = env->showPage();
        // A pull-up is out and held; a pull-down goes too and answers first.
        env->communityServer.once(
            CommentEnvironment::pages(),
            Reply::hold(Reply::json(
                QJsonObject{{"status", 200}, {"objlist", fx::commentPage(*env->comments, "2001", 2)}})));
        page->loadCommentMoreInfo();
        env->communityServer.waitForRequest(CommentEnvironment::pages(), 2);
        page->loadCommentInfo();
        // No pull-up while the reload is out.
        page->loadCommentMoreInfo();
        // Three requests in all: page 1, the held pull-up and the reload. The second pull-up sends
        // none, which the last check confirms.
        env->waitForPages(3);
        QCOMPARE(page->commentArray().size(), 10);
        env->communityServer.release();
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        env->settle();
        // Had the late page 2 been added to the reloaded list, there would be 20 rows here.
        QCOMPARE(page->commentArray().size(), 10);
        QCOMPARE(env->communityServer.requests(CommentEnvironment::pages()).size(), 3);
    }

    void backReportsWhetherTheFavouriteWasUsed()
    {
        KTUserComment* page = env->showPage();
        page->onClickLeftButtonItem();
        QCOMPARE(env->dismissCount, 1);
        // The favourite was not touched in this test, so the page reports false. The report comes
        // within the call, before the clock lets the page leave.
        QVERIFY(!env->dismissedWith);
        env->settle();
        env->clock.advance(1);
        QVERIFY(env->nav->topViewController() != page);
    }

    void boardOpensThePostsPage()
    {
        env->data.posts = kt::test::boardPage(500, 2);
        env->showBoard();
        env->waitFor(env->communityServer, CommentEnvironment::community("getPostList"), 2);
        // The board's rows must exist before one can be selected, and they may appear a little
        // after the requests were counted.
        QTRY_VERIFY(env->board->messageNewTable()->cellForRowAtIndexPath({0, 0}));
        env->board->tables().didSelectRowAtIndexPath(env->board->messageNewTable(), {0, 1});
        env->clock.advance(1);
        auto* page = qobject_cast<KTUserComment*>(env->nav->topViewController());
        QVERIFY(page);
        // Post ids run down from 500, so row 1 is 499. Choosing the second row shows that the page
        // gets the id of the row selected and not simply the first.
        QCOMPARE(page->postID(), QString("499"));
        QVERIFY(page->hidesBottomBarWhenPushed());
        env->waitForPages(1);
        QTRY_COMPARE(page->commentArray().size(), 10);
        // The id is compared again after loading: the check above saw what the board handed over,
        // this one the post the server sent for it.
        QCOMPARE(page->objectCellItem()->postID(), QString("499"));
    }
};

KT_TEST(TestKTUserComment)
#include "tst_KTUserComment.moc"
