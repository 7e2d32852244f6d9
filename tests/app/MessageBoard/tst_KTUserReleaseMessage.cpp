/*
 * Drives a user's posts page from the outside against a fake community server. A test seeds or
 * queues the server's answers, shows the page through the environment, acts on its widgets or
 * handlers, and then checks both the requests that went out and the state the page ended in.
 * Queued answers must be in place before the action that asks for them. Waits are given as a
 * running total of page requests, so the first load already counts as one. Transitions and delays
 * pass by moving the environment's clock by hand.
 */
#include "PostsEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTStyle.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTNewMessage.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "MessageBoard/KTUserReleaseTableCell.h"
#include "Post/KTPostActions.h"
#include "Profile/KTUserInfo.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "support/TestRegistry.h"

#include <QTest>

using kt::test::PostsEnvironment;
using kt::test::Reply;
namespace fx = kt::test::fixtures;

namespace {

// Ids count up from firstId while the posts grow older by a minute each, so the list runs newest
// first. With firstId 100 and count 10 it holds ids 100 to 109, aged 1 to 10 minutes before now.
QJsonArray postsOf(const QString& userId, int firstId, int count, double now = PostsEnvironment::kNow)
{
    QJsonArray posts;
    for (int i = 0; i < count; ++i)
        posts.append(fx::releasePost(QString::number(firstId + i), userId, qint64(now) - 60 * (i + 1),
                                     QStringLiteral("第 %1 条").arg(i + 1)));
    return posts;
}

// Wraps lists and personal info in a complete successful answer, for tests that queue exact
// replies instead of letting the seeded posts be paged. Both parts go under objlist, while
// pagecount and new_comment stay at the top level.
QJsonObject replyWith(const QJsonArray& lists, const QJsonObject& info, int pagecount = 3, int newComment = 0)
{
    return QJsonObject{{"status", 200},
                       {"mags", ""},
                       {"pagecount", pagecount},
                       {"new_comment", newComment},
                       {"objlist", QJsonObject{{"personal_info", info}, {"lists", lists}}}};
}

}  // namespace

// A user's posts page: own or another's, the access notice, paging, failures, the actions
// on a post and the way to the new-comment notices.
class TestKTUserReleaseMessage : public QObject {
    Q_OBJECT
    std::unique_ptr<PostsEnvironment> env;

    // Read through env->page at each call, so a test has to show a page before it uses this.
    kit::LoadMoreFooter* footer() { return env->page->tableView()->loadMoreFooter(); }
    int pagesAsked() { return env->communityServer.requests(PostsEnvironment::pages()).size(); }
    // Takes the last entry of the request log, which must not be empty: call it only once a page
    // request has reached the server.
    kt::test::RecordedRequest lastPage()
    {
        return env->communityServer.requests(PostsEnvironment::pages()).last();
    }
    // Calls the page's load directly instead of scrolling to the end. It does not wait for an
    // answer, and the page may decline to ask, so callers follow it with waitForPages() and the
    // total they expect.
    void pullUp()
    {
        env->page->loadMoreData();
        env->settle();
    }
    // Sends the pressed post's sheet answer.
    void pressAndChoose(int row, const QString& entry, int tag)
    {
        env->pressRow(row);
        KTActionSheet* sheet = env->openSheet();
        // A failed check returns from this helper only: the failure is recorded, but the calling
        // test runs on to its next statement.
        QVERIFY(sheet);
        QCOMPARE(sheet->tag(), tag);
        QCOMPARE(sheet->otherButtons().value(0)->titleForState(kit::ControlStateNormal), entry);
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        env->settle();
    }

private slots:
    // Runs before each data row too, not just each test function, so every row starts with its own
    // environment and the first page shown makes request number 1.
    void init() { env = std::make_unique<PostsEnvironment>(); }
    // Dropping the environment here means the old one is gone before init() builds the next. The
    // assignment in init() alone would construct the new one while the old one still lived.
    void cleanup() { env.reset(); }

    // "asked" is both the userid the request must carry and the id the page must hold afterwards.
    // A page shown without an id has to behave exactly like one shown with the signed-in user's
    // own.
    void ownOrAnothersPage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("title");
        QTest::newRow("no id") << QString() << "me" << true << "个人动态";
        QTest::newRow("own uuid") << "me"
                                  << "me" << true << "个人动态";
        QTest::newRow("another user") << "u_mutual"
                                      << "u_mutual" << false << "老朋友";
    }

    void ownOrAnothersPage()
    {
        QFETCH(QString, id);
        QFETCH(QString, asked);
        QFETCH(bool, own);
        QFETCH(QString, title);
        KTUserReleaseMessage* page = env->showPage(id);
        const auto request = lastPage();
        // userid names the owner of the page, currentid the signed-in user. They are equal on the
        // own page and differ in the "u_mutual" row, where only the first one changes.
        QCOMPARE(request.queryValue("userid"), asked);
        QCOMPARE(request.queryValue("currentid"), QString("me"));
        QCOMPARE(request.queryValue("pageidx"), QString("1"));
        QCOMPARE(request.queryValue("operate"), QString(""));
        QCOMPARE(request.queryValue("display"), QString("1"));
        QCOMPARE(page->userReleaseID(), asked);
        QCOMPARE(page->isOwnPage(), own);
        QVERIFY(env->nav->isNavigationBarHidden());
        QCOMPARE(page->navigationBar()->rightBarItem()->isHidden(), !own);
        QCOMPARE(page->dataArray().size(), 10);
        // page() is the number to ask for next, not the one on show: after page 1 has arrived it
        // is already 2.
        QCOMPARE(page->page(), 2);
        // The own page shows its 3 new comments under the banner.
        QCOMPARE(page->releaseHeader()->messageCount(), own ? QString("3") : QString());
        // The banner is 192 high and the strip with the new comments adds 60, so the own page's
        // header is 252 and another user's stays at 192.
        QCOMPARE(page->tableView()->tableHeaderView()->height(), own ? 192 + 60 : 192);
        QCOMPARE(page->releaseHeader()->nickNameButton()->titleForState(kit::ControlStateNormal),
                 own ? QString("我") : QString("老朋友"));
        QVERIFY(page->tableView()->tableFooterView() != page->footView());

        // The bar fades in with the list: clear at 0 and above, half at T / 2, opaque from T.
        const double t = 192 - 64;
        // Moves the offset and then calls the scroll handler itself, so the result does not depend
        // on the table reporting the move. The alpha is read back from the bar's background
        // colour, and each call leaves the list at that offset for the title check after it.
        const auto alphaAt = [&](double y) {
            page->tableView()->setContentOffset(QPointF(0, y));
            page->scrollViewDidScroll(page->tableView());
            return page->navigationBar()->backgroundColor().alphaF();
        };
        QCOMPARE(alphaAt(-30), 0.0);
        QCOMPARE(alphaAt(0), 0.0);
        QCOMPARE(page->navigationBar()->naviagtionTitle()->text(), QString());
        // QColor keeps its channels as integers, so a half comes back slightly off and needs the
        // tolerance, while 0 and 1 are exact. With t = 128 the halfway offset is 64, and the title
        // is still empty there: it appears only in the check at the full 128.
        QVERIFY(qAbs(alphaAt(t / 2) - 0.5) < 0.01);
        QCOMPARE(page->navigationBar()->naviagtionTitle()->text(), QString());
        QCOMPARE(alphaAt(t), 1.0);
        QCOMPARE(page->navigationBar()->backgroundColor().rgb(), KTStyle::green().rgb());
        QCOMPARE(page->navigationBar()->naviagtionTitle()->text(), title);

        // Its own back button pops it, and the system bar comes back.
        env->tap(page->navigationBar()->leftBarItem());
        // The clock is moved on before the stack is read, so the pop has run its course when top()
        // is compared.
        env->clock.advance(1);
        QVERIFY(env->top() != page);
        QVERIFY(!env->nav->isNavigationBarHidden());
    }

    // Only "3" lifts the limit on another user's page; the other three values all keep the notice
    // and the ten posts.
    void accessNotice_data()
    {
        QTest::addColumn<QString>("isattention");
        QTest::addColumn<bool>("notice");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("3") << "3" << false;
    }

    void accessNotice()
    {
        QFETCH(QString, isattention);
        QFETCH(bool, notice);
        env->posts->people.insert("u_x", fx::personalInfo("u_x", "X", isattention));
        // 25 posts are seeded so that more remain after the first ten. When the notice row stops
        // at 10, it is the limit that stops it and not the end of the list.
        env->posts->postsOf.insert("u_x", postsOf("u_x", 7001, 25));
        KTUserReleaseMessage* page = env->showPage("u_x");
        QCOMPARE(page->dataArray().size(), 10);
        QCOMPARE(page->tableView()->tableFooterView() == page->footView(), notice);
        QCOMPARE(!page->footInfo()->isHidden(), notice);
        QCOMPARE(page->footView()->frame().size(), notice ? QSizeF(320, 51) : QSizeF(0, 0));
        // Checked in both cases: the label carries its text even while it is hidden, so only its
        // visibility tells whether the notice applies.
        QCOMPARE(page->footInfo()->text(), QString("仅可查看10条热聊\n相互关注可查看更多内容"));
        QCOMPARE(footer()->state() == kit::LoadMoreFooter::Removed, notice);
        pullUp();
        // The number is a total. With the notice the one request has already been made, so this
        // returns without a new one, and the exact count below shows that the pull-up sent
        // nothing. Without it, request 2 brings the list from 10 to 20.
        env->waitForPages(notice ? 1 : 2);
        QCOMPARE(pagesAsked(), notice ? 1 : 2);
        QCOMPARE(page->dataArray().size(), notice ? 10 : 20);
        // A pull-down reloads the first page, and the notice stays.
        page->refreshData();
        env->waitForPages(notice ? 2 : 3);
        // The reload replaces the list instead of adding to it: the row without the notice goes
        // from 20 posts back to 10.
        QCOMPARE(page->dataArray().size(), 10);
        QCOMPARE(footer()->state() == kit::LoadMoreFooter::Removed, notice);
    }

    void emptyPageOpensTheComposer_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("own") << "me";
        QTest::newRow("another") << "u_empty";
    }

    // Follows the invitation from an empty list to the composer and then away again once posts
    // exist. Both an own and another user's empty page must offer it.
    void emptyPageOpensTheComposer()
    {
        QFETCH(QString, id);
        env->posts->postsOf.insert(id, QJsonArray{});
        KTUserReleaseMessage* page = env->showPage(id);
        QVERIFY(!page->emptyView()->isHidden());
        QCOMPARE(page->emptyView()->emptyInfo()->text(), QString("发布一条内容吧,我才不要光光的！"));
        QCOMPARE(page->dataArray().size(), 0);
        env->tap(page->emptyView()->emptyButton());
        env->clock.advance(1);
        auto* composer = qobject_cast<KTReleaseMessage*>(env->top());
        QVERIFY(composer);
        // The composer opened from here belongs to no topic and no template, so its origin is 0
        // and the three strings are empty.
        QCOMPARE(composer->releaseFrom(), 0);
        QCOMPARE(composer->topicId(), QString(""));
        QCOMPARE(composer->topicName(), QString(""));
        QCOMPARE(composer->showTemplateURL(), QString(""));
        // A page with posts hides the invitation again.
        env->posts->postsOf.insert(id, postsOf(id, 8001, 3));
        // The composer is still on top at this point, so the page reloads underneath it. The total
        // of 2 is the first load plus this one.
        page->refreshData();
        env->waitForPages(2);
        QVERIFY(page->emptyView()->isHidden());
        QCOMPARE(page->dataArray().size(), 3);
    }

    // Three queued answers are used up in order: posts 100 to 109, then ten more whose first is
    // 109 again, then none. The result is 10 + 10 - 1 = 19 rows, and post 110 does not arrive at
    // all because the duplicate took its place.
    void pagingSkipsADuplicateAndEnds()
    {
        const QJsonObject info = fx::personalInfo("u_mutual", "老朋友", "3");
        const QJsonArray first = postsOf("u_mutual", 100, 10);
        QJsonArray second = postsOf("u_mutual", 110, 10);
        second[0] = first[9];  // the same post again, the same age
        const QString path = PostsEnvironment::pages();
        env->communityServer.once(path, Reply::json(replyWith(first, info)));
        env->communityServer.once(path, Reply::json(replyWith(second, info)));
        env->communityServer.once(path, Reply::json(replyWith(QJsonArray{}, info)));
        KTUserReleaseMessage* page = env->showPage("u_mutual");
        QCOMPARE(page->page(), 2);
        pullUp();
        env->waitForPages(2);
        QCOMPARE(lastPage().queryValue("pageidx"), QString("2"));
        QCOMPARE(page->dataArray().size(), 19);
        QCOMPARE(env->postIds().count("109"), 1);
        // The page number moves on by one for the answered page, although one of its posts was
        // dropped as a duplicate.
        QCOMPARE(page->page(), 3);
        QCOMPARE(footer()->state(), kit::LoadMoreFooter::Idle);
        pullUp();
        env->waitForPages(3);
        QCOMPARE(lastPage().queryValue("pageidx"), QString("3"));
        // The third answer brings no posts. The footer ends at NoMoreData and the 19 rows already
        // loaded stay.
        QCOMPARE(footer()->state(), kit::LoadMoreFooter::NoMoreData);
        QCOMPARE(page->dataArray().size(), 19);
    }

    // Request 1 is the first load, 2 the held pull-up and 3 the reload, which overtakes it. The
    // pull-up's answer was meant for a list that the reload has since replaced, so adding posts
    // 900 to 909 to the new one would mix two states.
    void aSupersededAnswerIsDropped()
    {
        KTUserReleaseMessage* page = env->showPage("u_mutual");
        const QString path = PostsEnvironment::pages();
        const QJsonObject info = fx::personalInfo("u_mutual", "老朋友", "3");
        // A pull-up is out and held; a pull-down goes too and answers first.
        env->communityServer.once(path,
                                  Reply::hold(Reply::json(replyWith(postsOf("u_mutual", 900, 10), info))));
        pullUp();
        // The pull-up has to reach the server before the reload starts. The held answer goes to
        // whichever request comes first, and without this wait the reload could take it.
        env->communityServer.waitForRequest(path, 2);
        page->refreshData();
        // No pull-up while the reload is out.
        pullUp();
        env->waitForPages(3);
        QCOMPARE(pagesAsked(), 3);
        const QStringList shown = env->postIds();
        env->communityServer.release();
        // Lets the late answer arrive and be handled before the rows are compared. Without the
        // wait the comparison could pass simply because nothing had come in yet.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->postIds(), shown);
        QVERIFY(!shown.contains("900"));
    }

    // A dropped connection gives a toast and hides the footer. An answer that did arrive but
    // cannot be used ends at NoMoreData instead, and only the refusal has a server text to show;
    // the two malformed answers stay silent.
    void failures_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("footerState");
        QTest::newRow("dropped") << Reply::drop() << ""
                                 << "网络不太顺畅哦~" << int(kit::LoadMoreFooter::Hidden);
        QTest::newRow("refused") << Reply::json(QJsonObject{{"status", 403}, {"mags", "用户不存在"}})
                                 << "用户不存在"
                                 << "" << int(kit::LoadMoreFooter::NoMoreData);
        QTest::newRow("no JSON") << Reply::text("<html>busy</html>") << ""
                                 << "" << int(kit::LoadMoreFooter::NoMoreData);
        QTest::newRow("objlist no dictionary")
            << Reply::json(QJsonObject{{"status", 200}, {"objlist", "x"}}) << ""
            << "" << int(kit::LoadMoreFooter::NoMoreData);
    }

    void failures()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        QFETCH(int, footerState);
        // The first page loads from the normal fixtures before the failing reply is put in place,
        // so the failure hits the pull-up and there are ten rows that must survive it.
        KTUserReleaseMessage* page = env->showPage("u_mutual");
        // Standing: a dropped connection may be tried once more.
        env->communityServer.on(PostsEnvironment::pages(), reply);
        pullUp();
        env->waitForPages(2);
        // The whole lists are compared, so a second notice or toast, or one of the wrong kind,
        // fails as well.
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->pageToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(int(footer()->state()), footerState);
        QCOMPARE(page->emptyShowInfo()->isHidden(), toast.isEmpty());
        // What was loaded stays.
        QCOMPARE(page->dataArray().size(), 10);
        // The next load hides the failure label and offers the footer again.
        fx::installPostsFixtures(env->communityServer, env->posts);
        page->refreshData();
        env->waitForPages(3);
        QVERIFY(page->emptyShowInfo()->isHidden());
        QCOMPARE(footer()->state(), kit::LoadMoreFooter::Idle);
    }

    // Only a non-empty string from the server replaces the id the page was opened with. Even an id
    // that differs from the one asked for is taken over, as the last row shows.
    void aMissingUserIdKeepsThePagesUser_data()
    {
        QTest::addColumn<QJsonValue>("userid");
        QTest::addColumn<QString>("kept");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "u_mutual";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "u_mutual";
        QTest::newRow("empty") << QJsonValue("") << "u_mutual";
        QTest::newRow("the server's") << QJsonValue("u_other") << "u_other";
    }

    void aMissingUserIdKeepsThePagesUser()
    {
        QFETCH(QJsonValue, userid);
        QFETCH(QString, kept);
        QJsonObject info = fx::personalInfo("u_mutual", "老朋友", "3");
        // Undefined stands for a key that is not there, so the key is taken out. Null is written
        // as a real value, because the page has to cope with both forms.
        if (userid.isUndefined())
            info.remove("userid");
        else
            info["userid"] = userid;
        // Whatever else is missing shows as nothing, not "(null)".
        info.remove("sign");
        info["nickname"] = QJsonValue::Null;
        env->communityServer.once(PostsEnvironment::pages(),
                                  Reply::json(replyWith(postsOf("u_mutual", 100, 10), info)));
        KTUserReleaseMessage* page = env->showPage("u_mutual");
        QCOMPARE(page->userReleaseID(), kept);
        QCOMPARE(page->releaseHeader()->sign(), QString(""));
        QCOMPARE(page->releaseHeader()->nickName(), QString(""));
        QCOMPARE(page->titleName(), QString(""));
        pullUp();
        env->waitForPages(2);
        // The kept id matters beyond the display: the next page is asked for with it. Losing it to
        // an empty value would send the pull-up out with no user.
        QCOMPARE(lastPage().queryValue("userid"), kept);
    }

    void likesAndFavourites()
    {
        QJsonArray lists = postsOf("u_mutual", 100, 3);
        QJsonObject folded = lists[0].toObject();
        // The first post starts at the edge cases: a like count at which the text folds, and a
        // favourite that is set ("99") while its count is already 0.
        folded["likecount"] = "10000";
        folded["collectcount"] = "0";
        folded["iscollect"] = "99";
        lists[0] = folded;
        env->communityServer.once(PostsEnvironment::pages(),
                                  Reply::json(replyWith(lists, fx::personalInfo("u_mutual", "老朋友", "3"))));
        KTUserReleaseMessage* page = env->showPage("u_mutual");
        KTUserReleaseTableCell* cell = env->cell(0);
        QVERIFY(cell);

        env->tap(cell->likeButton());
        QCOMPARE(env->pageToasts().last(), QString("点赞成功"));
        const KTUserReleaseItemPtr post = page->dataArray().at(0);
        QCOMPARE(post->isLike(), QString("99"));
        // The raw count grows; the text stays folded.
        QCOMPARE(post->likeCount(), QString("1万＋"));
        // The number goes from 10000 to 10001 while the text remains the folded form, so the two
        // have to be kept separately.
        QCOMPARE(post->likeCountValue(), 10001);
        const auto like = env->communityServer.waitForRequest(PostsEnvironment::community("supportPost"));
        QCOMPARE(like.queryValue("id"), QString("100"));
        QCOMPARE(like.queryValue("for"), QString("post"));
        // The cell is looked up again for each tap, so the tap lands on whatever cell the row has
        // now. This second like is turned down on the spot; the count of one supportPost request
        // further down shows that it was not sent.
        env->tap(env->cell(0)->likeButton());
        QCOMPARE(env->pageToasts().last(), QString("用户已点过赞!"));

        // Favourites toggle, and no count goes below 0.
        env->tap(env->cell(0)->collectButton());
        QCOMPARE(env->pageToasts().last(), QString("取消收藏成功"));
        QCOMPARE(post->isCollect(), QString("1"));
        // Taking the favourite back from a count of 0 leaves 0, not -1. Setting it again then
        // gives 1.
        QCOMPARE(post->collectcount(), QString("0"));
        env->tap(env->cell(0)->collectButton());
        QCOMPARE(env->pageToasts().last(), QString("收藏成功"));
        QCOMPARE(post->collectcount(), QString("1"));
        QCOMPARE(env->cell(0)->collectButton()->titleForState(kit::ControlStateNormal), QString(" 1"));
        const QString collection = PostsEnvironment::community("collection");
        env->communityServer.waitForRequest(collection, 2);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->communityServer.requests(PostsEnvironment::community("supportPost")).size(), 1);
        QStringList operations;
        for (const auto& r : env->communityServer.requests(collection))
            operations << r.queryValue("operat");
        // The two requests go out separately and may reach the server in either order, so the
        // operations are sorted before they are compared.
        operations.sort();
        QCOMPARE(operations, (QStringList{"add", "cancel"}));
    }

    // The row goes 1.5 seconds after the deletion succeeded, not at once. At 1.4 seconds the post
    // and the single page request are unchanged; the next 0.1 removes it, and as the list is then
    // empty the page asks for page 1 again.
    void deletingTheLastPostReloads()
    {
        env->posts->postsOf.insert("me", postsOf("me", 300, 1));
        KTUserReleaseMessage* page = env->showPage("me");
        QCOMPARE(page->dataArray().size(), 1);
        pressAndChoose(0, "删除", KTPostActions::kDeleteSheetTag);
        const QString del = PostsEnvironment::community("delRecord");
        const auto request = env->communityServer.waitForRequest(del);
        QCOMPARE(request.queryValue("id"), QString("300"));
        QCOMPARE(request.queryValue("obj"), QString("post"));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->notices(), QStringList{"贴子删除成功!"});
        // The server's list is emptied before the delay ends, since the reload that follows must
        // find nothing and bring up the invitation.
        env->posts->postsOf.insert("me", QJsonArray{});
        env->clock.advance(1.4);
        QCOMPARE(page->dataArray().size(), 1);
        QCOMPARE(pagesAsked(), 1);
        env->clock.advance(0.1);
        QCOMPARE(page->dataArray().size(), 0);
        env->waitForPages(2);
        QCOMPARE(lastPage().queryValue("pageidx"), QString("1"));
        QVERIFY(!page->emptyView()->isHidden());
    }

    // The pressed post is remembered by its id. Row 1 is post 301 when pressed and post 401 after
    // the reload, so a sheet that acted on the row number would delete the wrong one.
    void deletionActsOnThePressedPostOnly()
    {
        env->posts->postsOf.insert("me", postsOf("me", 300, 3));
        KTUserReleaseMessage* page = env->showPage("me");
        env->pressRow(1);
        QCOMPARE(page->postActions().longPressPostID(), QString("301"));
        // The list is reloaded under the sheet without that post: the sheet does nothing.
        env->posts->postsOf.insert("me", postsOf("me", 400, 2));
        page->refreshData();
        env->waitForPages(2);
        KTActionSheet* sheet = env->openSheet();
        QVERIFY(sheet);
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        env->settle();
        // Gives a wrongly sent deletion time to show up before the log is checked to be empty.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QVERIFY(env->communityServer.requests(PostsEnvironment::community("delRecord")).isEmpty());

        // A refusal shows the server's text and keeps the row.
        env->communityServer.once(PostsEnvironment::community("delRecord"),
                                  Reply::json(QJsonObject{{"status", 500}, {"mags", "删除失败"}}));
        pressAndChoose(0, "删除", KTPostActions::kDeleteSheetTag);
        env->communityServer.waitForRequest(PostsEnvironment::community("delRecord"));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->notices(), QStringList{"删除失败"});
        // Two seconds is past the 1.5 at which a successful deletion takes the row away, so both
        // rows still being there means the refusal removed nothing.
        env->clock.advance(2);
        QCOMPARE(page->dataArray().size(), 2);
    }

    void anotherUsersPostIsReported()
    {
        env->showPage("u_mutual");
        // On another user's page the same long press offers a report in place of the deletion,
        // under its own sheet tag. Rows count from 0, so this is the third post.
        pressAndChoose(2, "举报", KTPostActions::kReportSheetTag);
        env->clock.advance(1);
        auto* report = qobject_cast<KTMessageReport*>(env->top());
        QVERIFY(report);
        QCOMPARE(report->reportID(), env->postIds().at(2));
        QCOMPARE(report->reportMessageType(), QString("post"));
    }

    // The rows differ in as little as possible. Channel "45" opens the link with no time left
    // while channel "7" does not; "unreachable" has both the channel and the time in its favour,
    // so only the network can stop it. An address that is not a web one opens nothing, not even
    // the failure page.
    void webLinkGate_data()
    {
        QTest::addColumn<QString>("chan");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opens");
        QTest::newRow("default channel") << "45"
                                         << "0" << true << "http://127.0.0.1/a.html"
                                         << "KTWebViewController";
        QTest::newRow("time left") << "7"
                                   << "600" << true << "https://127.0.0.1/a"
                                   << "KTWebViewController";
        QTest::newRow("no time left") << "7"
                                      << "0" << true << "http://127.0.0.1/a.html"
                                      << "KTNetworkFailer";
        QTest::newRow("unreachable") << "45"
                                     << "600" << false << "http://127.0.0.1/a.html"
                                     << "KTNetworkFailer";
        QTest::newRow("not a web address") << "45"
                                           << "0" << true << "javascript:alert(1)//"
                                           << "";
    }

    void webLinkGate()
    {
        QFETCH(QString, chan);
        QFETCH(QString, expires);
        QFETCH(bool, reachable);
        QFETCH(QString, url);
        QFETCH(QString, opens);
        QJsonArray lists = postsOf("u_mutual", 100, 1);
        QJsonObject post = lists[0].toObject();
        post["url"] = url;
        lists[0] = post;
        env->communityServer.once(PostsEnvironment::pages(),
                                  Reply::json(replyWith(lists, fx::personalInfo("u_mutual", "老朋友", "3"))));
        KTUserReleaseMessage* page = env->showPage("u_mutual");
        // The session and the reachability are set after the page has loaded, so the gate has to
        // read them at the moment of the tap.
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setChan_id(chan);
        session.setChannel_expires(expires);
        kit::Reachability::shared().setFake(reachable);
        env->tap(env->cell(0)->webLink());
        env->clock.advance(1);
        if (opens.isEmpty()) {
            QCOMPARE(env->top(), page);
            return;
        }
        QCOMPARE(env->top()->className(), opens);
        if (auto* failer = qobject_cast<KTNetworkFailer*>(env->top()))
            QCOMPARE(failer->title(), QString("找不到网页"));
    }

    // Visits each way out of the page in turn. Row 0 is a plain post and row 1 carries a topic and
    // two photos, so a target opened for the wrong row shows up in the ids.
    void postsOpenTheirPages()
    {
        QJsonArray lists = postsOf("u_mutual", 100, 2);
        QJsonObject post = lists[1].toObject();
        post["comefrom"] = "旅行";
        post["topic_id"] = "77";
        post["attachment"] = QJsonArray{
            QJsonObject{{"filepath", "http://127.0.0.1/p/1.jpg"}, {"width", 400}, {"height", 300}},
            QJsonObject{{"filepath", "http://127.0.0.1/p/2.jpg"}, {"width", 400}, {"height", 300}}};
        lists[1] = post;
        env->communityServer.once(PostsEnvironment::pages(),
                                  Reply::json(replyWith(lists, fx::personalInfo("u_mutual", "老朋友", "3"))));
        KTUserReleaseMessage* page = env->showPage("u_mutual");
        // Returns to the page between the steps, because each tap needs it on top of the stack
        // again.
        const auto back = [this, page] {
            env->nav->popToViewController(page, false);
            env->settle();
        };

        page->didSelectRowAtIndexPath(page->tableView(), {0, 1});
        env->clock.advance(1);
        auto* post1 = qobject_cast<KTUserComment*>(env->top());
        QVERIFY(post1);
        QCOMPARE(post1->postID(), QString("101"));
        back();
        env->tap(env->cell(0)->commentButton());
        env->clock.advance(1);
        QCOMPARE(qobject_cast<KTUserComment*>(env->top())->postID(), QString("100"));
        back();
        env->tap(env->cell(1)->comeFrom());
        auto* topic = qobject_cast<KTTopicDetail*>(env->top());
        QVERIFY(topic);
        QCOMPARE(topic->topicId(), QString("77"));
        back();
        env->tap(env->cell(1)->attachments()[1]);
        auto* photos = qobject_cast<KTBrowseURLPhotos*>(env->top());
        QVERIFY(photos);
        // The index counts from 0: the second photo was tapped, and the browser gets both
        // addresses so that it can move between them.
        QCOMPARE(photos->photoIndex(), 1);
        QCOMPARE(photos->photoImageUrls().size(), 2);
        back();
        // The header's avatar, nickname and badge open the user's profile.
        env->tap(page->releaseHeader()->nickNameButton());
        env->clock.advance(1);
        auto* profile = qobject_cast<KTUserInfo*>(env->top());
        QVERIFY(profile);
        QCOMPARE(profile->UUID(), QString("u_mutual"));
    }

    void newCommentNotices()
    {
        KTUserReleaseMessage* page = env->showPage(QString());
        KTUserReleaseHeader* header = page->releaseHeader();
        QCOMPARE(header->messageCount(), QString("3"));
        // The strip opens the new ones.
        env->tap(header->messageCountButton());
        env->clock.advance(1);
        auto* notices = qobject_cast<KTNewMessage*>(env->top());
        QVERIFY(notices);
        // The strip hands its count on: 3 new comments make a page size of 3, limited to new ones
        // by only_new.
        QCOMPARE(notices->maxPageSize(), QString("3"));
        const auto request =
            env->communityServer.waitForRequest(PostsEnvironment::community("getCommentList"));
        QCOMPARE(request.queryValue("pagesize"), QString("3"));
        QCOMPARE(request.queryValue("only_new"), QString("1"));
        // The list's answer is let in before the notices are closed, so nothing is still on its
        // way when the count is checked.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        // The system bar is back over the notices; closing them clears the count.
        QVERIFY(!env->nav->isNavigationBarHidden());
        notices->onClickLeftButtonItem();
        env->clock.advance(1);
        QCOMPARE(env->top(), page);
        QVERIFY(env->nav->isNavigationBarHidden());
        QCOMPARE(header->messageCount(), QString("0"));
        // With the count at "0" the strip folds away and the header falls from 252 back to the 192
        // of the banner.
        QCOMPARE(page->tableView()->tableHeaderView()->height(), 192);

        // The right button's sheet opens all of them.
        env->tap(page->navigationBar()->rightBarItem());
        KTActionSheet* sheet = env->openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->tag(), KTUserReleaseMessage::kNewMessageSheetTag);
        QCOMPARE(sheet->otherButtons().value(0)->titleForState(kit::ControlStateNormal), QString("评论信息"));
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        env->clock.advance(1);
        notices = qobject_cast<KTNewMessage*>(env->top());
        QVERIFY(notices);
        // The sheet's way in does not use the count, which is "0" by now, but a fixed size of
        // 10000.
        QCOMPARE(notices->maxPageSize(), QString("10000"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included below it for
// the test to link.
KT_TEST(TestKTUserReleaseMessage)
#include "tst_KTUserReleaseMessage.moc"
