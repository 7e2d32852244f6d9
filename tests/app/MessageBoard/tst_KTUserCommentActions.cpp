/*
 * Drives the post page through taps, long presses and direct calls, then checks the page's model
 * objects, the requests the test servers recorded, and the toasts, notices or pages that follow.
 * Post and comment data changed before showPage() shape the first load, so tests call postWith()
 * or makeOwn() first and show the page afterwards. Time on the page moves by hand through
 * env->clock, while server answers arrive by themselves. A test therefore waits for a request or
 * an answer first and advances the clock second. The _data functions supply the rows for the tests
 * of the same name.
 */
#include "CommentEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTNetworkFailer.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTCommentLikeView.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/messaging/Message.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "support/TablePress.h"
#include "support/TestRegistry.h"

#include <QTest>

using kt::test::CommentEnvironment;
using kt::test::Reply;
namespace fx = kt::test::fixtures;

// What a tap or a long press on the post page does: likes, the favourite, following the
// author with its relation notice, deleting and reporting comments, and the pages opened.
class TestKTUserCommentActions : public QObject {
    Q_OBJECT
    std::unique_ptr<CommentEnvironment> env;

    // Gives a plain pointer that is good only while the page is open: env->page turns null once
    // the page has gone, which followFinishesAfterThePageHasClosed() waits for.
    KTUserComment* page() { return env->page; }
    // Counts what has arrived so far. A request still on its way is missed, so callers first run
    // waitForAnswers() or poll with QTRY_COMPARE.
    int count(kt::test::StandinServer& server, const QString& path) { return server.requests(path).size(); }
    // The fixture post with some keys changed.
    void postWith(std::initializer_list<std::pair<QString, QJsonValue>> values)
    {
        // Starts from a new copy of the fixture post, so a second call does not build on the first
        // one's changes.
        QJsonObject post = fx::commentFixturePost(CommentEnvironment::kNow);
        for (const auto& [key, value] : values) {
            // An undefined value takes the key out, which lets a test serve a post without it. The
            // follow() row "relation missing follows" does this with isattention.
            if (value.isUndefined())
                post.remove(key);
            else
                post[key] = value;
        }
        // 2001 is the post that showPage() opens by default, so this has to run before the page is
        // shown to affect its first load.
        env->comments->posts.insert("2001", post);
    }
    void makeOwn(int row)
    {
        // toObject() returns a copy, so the changed comment must be written back into the array.
        // With "me" as its writer the comment counts as the signed-in user's own, and a long press
        // on it offers deleting instead of reporting.
        QJsonObject own = env->comments->comments[row].toObject();
        own["userid"] = "me";
        env->comments->comments[row] = own;
    }
    kit::ViewController* top()
    {
        // Lets a push animation run to its end before the top page is read.
        env->clock.advance(1);
        return env->nav->topViewController();
    }
    void back()
    {
        // Pops without animation, so the post page is on top again for the next tap with no clock
        // step.
        env->nav->popViewControllerAnimated(false);
        env->settle();
    }
    // Presses and holds on a row of the table (section 0: the post).
    void pressRow(int section, int row)
    {
        kit::TableView* table = page()->commentTable();
        // The row is scrolled to the top first so that the press lands on something visible. The
        // point is 3 in from the left edge and half way down the row, and the press is held for
        // 1.1 on the test clock.
        table->scrollToRowAtIndexPath({section, row}, kit::TableView::ScrollPositionTop, false);
        const QRectF rect = table->rectForRowAtIndexPath({section, row});
        kt::test::pressAndHold(table, QPointF(rect.left() + 3, rect.top() + rect.height() / 2), env->clock,
                               1.1);
        env->settle();
    }
    KTActionSheet* sheet() const
    {
        // Takes the last sheet found, so that one left from an earlier press does not hide the
        // newer one. Null means no sheet was opened, which is the expected result for the post
        // row.
        const auto sheets = env->window->findChildren<KTActionSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.last();
    }

private slots:
    // Qt Test runs init() before and cleanup() after every test function and every data row, so no
    // row sees the likes, follows or deletions of another.
    void init() { env = std::make_unique<CommentEnvironment>(); }
    void cleanup() { env.reset(); }

    // The toast and the new count are checked before the request is waited for, since the page
    // updates itself at the tap and not at the answer.
    void commentLikeOnlyOnce()
    {
        env->showPage();
        const QString path = CommentEnvironment::community("supportPost");
        kit::Button* like = env->commentCell(2)->supportButton();
        const qint64 before = page()->commentArray().at(2)->likeCountValue();
        CommentEnvironment::tap(like);
        QCOMPARE(env->pageToasts(), QStringList{"点赞成功"});
        // In these flags "99" stands for set and "1" for not set: the favourite test below goes
        // from "1" to "99" at the first tap and back to "1" at the second.
        QCOMPARE(page()->commentArray().at(2)->isLike(), QString("99"));
        QCOMPARE(page()->commentArray().at(2)->likeCountValue(), before + 1);
        const auto request = env->communityServer.waitForRequest(path);
        QCOMPARE(request.queryValue("for"), QString("comment"));
        QCOMPARE(request.queryValue("id"), page()->commentArray().at(2)->commentID());
        // The cell is looked up again instead of reusing the earlier button, so the test does not
        // depend on that cell outliving the first tap.
        CommentEnvironment::tap(env->commentCell(2)->supportButton());
        QCOMPARE(env->pageToasts().last(), QString("您已经为此评论点过赞了!"));
        // Gives a wrongly sent second request time to arrive; without the wait a count of 1 could
        // be read too early and prove nothing.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(count(env->communityServer, path), 1);
    }

    void postLikePutsMeFirstAmongTheLikers()
    {
        // The count is one short of the point where the display changes: 9999 + 1 = 10000, which
        // is shown as 1万＋ (万 is ten thousand).
        postWith({{"islike", "1"}, {"likecount", "9999"}});
        KTAccessNetInfo::shareKTAccessNetInfo().setAvatar("http://127.0.0.1/avatar/me.jpg");
        env->showPage();
        const QString path = CommentEnvironment::community("supportPost");
        CommentEnvironment::tap(env->postCell()->likeButton());
        QCOMPARE(page()->objectCellItem()->likeCount(), QString("1万＋"));
        QCOMPARE(page()->likeHeaderArray().first().toObject().value("userid").toString(), QString("me"));
        QCOMPARE(page()->likeHeaderArray().size(), 9);
        // The button title carries a leading space that the model's likeCount() does not have.
        QCOMPARE(env->postCell()->likeButton()->titleForState(kit::ControlStateNormal), QString(" 1万＋"));
        QCOMPARE(env->communityServer.waitForRequest(path).queryValue("for"), QString("post"));
        CommentEnvironment::tap(env->postCell()->likeButton());
        QCOMPARE(env->pageToasts().last(), QString("用户已点过赞!"));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(count(env->communityServer, path), 1);
    }

    void favouriteTwiceLeavesThePostButReportsItWasUsed()
    {
        // Unlike a like, the favourite can be taken back. Four taps move the count 0, 1, 0, 1, 0,
        // and each sends its own request.
        postWith({{"iscollect", "1"}, {"collectcount", "0"}});
        env->showPage();
        const QString path = CommentEnvironment::community("collection");
        CommentEnvironment::tap(env->postCell()->collectButton());
        QCOMPARE(page()->objectCellItem()->isCollect(), QString("99"));
        QCOMPARE(page()->objectCellItem()->collectcount(), QString("1"));
        CommentEnvironment::tap(env->postCell()->collectButton());
        QCOMPARE(page()->objectCellItem()->isCollect(), QString("1"));
        QCOMPARE(page()->objectCellItem()->collectcount(), QString("0"));
        CommentEnvironment::tap(env->postCell()->collectButton());
        CommentEnvironment::tap(env->postCell()->collectButton());
        QCOMPARE(page()->objectCellItem()->collectcount(), QString("0"));  // never below 0
        QTRY_COMPARE(count(env->communityServer, path), 4);
        QStringList operations;
        for (const auto& request : env->communityServer.requests(path))
            operations << request.queryValue("operat");
        // The taps do not wait for each other's answers, so the arrival order is not fixed.
        // Sorting leaves just the two adds and two cancels to compare.
        operations.sort();
        QCOMPARE(operations, (QStringList{"add", "add", "cancel", "cancel"}));
        // The favourite has ended where it began, yet leaving the page must still set
        // dismissedWith.
        page()->onClickLeftButtonItem();
        QVERIFY(env->dismissedWith);
    }

    void follow_data()
    {
        QTest::addColumn<QJsonValue>("isattention");
        QTest::addColumn<QJsonValue>("followAnswer");
        QTest::addColumn<QJsonValue>("lookup");
        QTest::addColumn<QString>("shown");  // attentionStatus after the tap
        QTest::addColumn<int>("notice");     // follow status the notice carries; -9: none
        QTest::addColumn<QString>("box");
        const QJsonObject ok{{"Result", 0}};
        // A lookup that lets the notice go out: it has a chat id in imcloudid, and isdefriend is
        // 0.
        const QJsonObject peer{{"Result", 0}, {"imcloudid", "kt_peer"}, {"isdefriend", 0}};
        const QJsonValue missing(QJsonValue::Undefined);
        QTest::newRow("none") << QJsonValue("0") << QJsonValue(ok) << QJsonValue(peer) << "1" << 1 << "";
        // The post shows "1" after following in both of these rows, but the notice tells them
        // apart: from "0" it carries 1, from "2" it carries 3 because both now follow each other.
        QTest::newRow("follows me") << QJsonValue("2") << QJsonValue(ok) << QJsonValue(peer) << "1" << 3
                                    << "";
        QTest::newRow("relation missing follows")
            << missing << QJsonValue(ok) << QJsonValue(peer) << "1" << 1 << "";
        // Unfollowing sends no notice, whichever of the two relations it started from.
        QTest::newRow("I follow: unfollow")
            << QJsonValue("1") << QJsonValue(ok) << QJsonValue(peer) << "0" << -9 << "";
        QTest::newRow("both: unfollow")
            << QJsonValue("3") << QJsonValue(ok) << QJsonValue(peer) << "0" << -9 << "";
        // The post still changes to "1", as that happens at the tap, but an answer without Result
        // stops the chain before a notice.
        QTest::newRow("no Result") << QJsonValue("0") << QJsonValue(QJsonObject{}) << QJsonValue(peer) << "1"
                                   << -9 << "";
        // Result is accepted as the text "0" just as it is as the number 0.
        QTest::newRow("Result as text") << QJsonValue("0") << QJsonValue(QJsonObject{{"Result", "0"}})
                                        << QJsonValue(peer) << "1" << 1 << "";
        // An empty chat id brings up the box, whereas a missing one, in the row "no chat id", ends
        // the chain silently.
        QTest::newRow("protected") << QJsonValue("0") << QJsonValue(ok)
                                   << QJsonValue(QJsonObject{{"imcloudid", ""}, {"isdefriend", 0}}) << "1"
                                   << -9 << "对方账号保护中,消息通知失败!";
        // With isdefriend at 1 the chat id is present but not used, and the user is told nothing.
        QTest::newRow("blocked") << QJsonValue("0") << QJsonValue(ok)
                                 << QJsonValue(QJsonObject{{"imcloudid", "kt_peer"}, {"isdefriend", 1}})
                                 << "1" << -9 << "";
        QTest::newRow("no chat id") << QJsonValue("0") << QJsonValue(ok)
                                    << QJsonValue(QJsonObject{{"isdefriend", 0}}) << "1" << -9 << "";
        QTest::newRow("lookup not a dictionary")
            << QJsonValue("0") << QJsonValue(ok) << QJsonValue(QJsonArray{"kt_peer"}) << "1" << -9 << "";
    }
    void follow()
    {
        QFETCH(QJsonValue, isattention);
        QFETCH(QJsonValue, followAnswer);
        QFETCH(QJsonValue, lookup);
        QFETCH(QString, shown);
        QFETCH(int, notice);
        QFETCH(QString, box);
        // The author gets the id u77 here so that the requests and the notice can be checked
        // against a known value.
        postWith({{"isattention", isattention}, {"userid", "u77"}});
        env->account.on("/app/wifi/user/follow", Reply::json(followAnswer));
        env->account.on("/app/wifi/user/getchatuserinfo", Reply::json(lookup));
        env->showPage();
        CommentEnvironment::tap(env->postCell()->attention());
        // Checked straight after the tap, before either answer is waited for: the page does not
        // hold the new status back until the server agrees.
        QCOMPARE(page()->objectCellItem()->attentionStatus(), shown);
        QVERIFY(env->pageToasts().isEmpty());  // no "关注成功" here
        // The status shown tells which way the tap went, and so which of the two paths the request
        // must have used.
        const bool follows = shown == "1";
        QCOMPARE(
            env->account.waitForRequest(follows ? "/app/wifi/user/follow" : "/app/wifi/user/cancelfollow")
                .queryValue("uuid"),
            QString("u77"));
        // The chain ends with a notice, a box, or (after the lookup) nothing.
        if (notice != -9)
            QTRY_COMPARE(env->chat().sentMessages().size(), 1);
        else if (!box.isEmpty())
            QTRY_COMPARE(env->notices(), QStringList{box});
        // Leaves room for an unwanted message or box to turn up, which matters most for the rows
        // that expect nothing.
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        env->settle();
        const auto sent = env->chat().sentMessages();
        QCOMPARE(sent.size(), notice == -9 ? 0 : 1);
        if (!sent.isEmpty()) {
            const QJsonObject ext = sent[0]->ext().value_or(QJsonObject());
            // The message is addressed to the chat id from the lookup, while the author's user id
            // travels inside it as chat_to_uuid.
            QCOMPARE(sent[0]->to(), QString("kt_peer"));
            QCOMPARE(ext.value("chat_follow_status").toInt(), notice);
            QCOMPARE(ext.value("chat_follow_type").toInt(), 1);
            QCOMPARE(ext.value("chat_to_uuid").toString(), QString("u77"));
        }
        QCOMPARE(env->notices(), box.isEmpty() ? QStringList() : QStringList{box});
    }

    void followFinishesAfterThePageHasClosed()
    {
        postWith({{"isattention", "2"}, {"userid", "u77"}});
        // hold() keeps the answer back until release(), so the follow is sure to be unanswered
        // when the page closes.
        env->account.on("/app/wifi/user/follow", Reply::hold(Reply::json(QJsonObject{{"Result", 0}})));
        env->showPage();
        CommentEnvironment::tap(env->postCell()->attention());
        env->account.waitForRequest("/app/wifi/user/follow");
        page()->onClickLeftButtonItem();
        env->clock.advance(1);
        // The page must really be gone before the answer is let through, otherwise the test would
        // not show that the chain can finish without it. The relation was "2", so the notice still
        // has to carry 3.
        QTRY_VERIFY(!env->page);
        env->account.release();
        QTRY_COMPARE(env->chat().sentMessages().size(), 1);
        QCOMPARE(
            env->chat().sentMessages()[0]->ext().value_or(QJsonObject()).value("chat_follow_status").toInt(),
            3);
    }

    void secondTapBeforeTheAnswerSendsNoNotice()
    {
        postWith({{"isattention", "0"}});
        // Holding the follow answer puts the second tap in between: the post is back at "0" and
        // cancelfollow has been sent before the first answer comes in.
        env->account.on("/app/wifi/user/follow", Reply::hold(Reply::json(QJsonObject{{"Result", 0}})));
        env->showPage();
        CommentEnvironment::tap(env->postCell()->attention());
        env->account.waitForRequest("/app/wifi/user/follow");
        CommentEnvironment::tap(env->postCell()->attention());
        QCOMPARE(page()->objectCellItem()->attentionStatus(), QString("0"));
        env->account.waitForRequest("/app/wifi/user/cancelfollow");
        env->account.release();
        // The lookup still goes out after the release, so the notice has to be dropped even though
        // the answer and the lookup both succeed.
        env->waitFor(env->account, "/app/wifi/user/getchatuserinfo", 1);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        env->settle();
        QVERIFY(env->chat().sentMessages().isEmpty());
    }

    void longPressOffersDeleteOrReport()
    {
        makeOwn(1);
        env->showPage();
        // The box is given the keyboard first, so the check below can show that a press on the
        // post row takes it away although no sheet opens.
        page()->replayText()->becomeFirstResponder();
        pressRow(0, 0);
        QVERIFY(!sheet());
        QVERIFY(!page()->replayText()->isFirstResponder());

        pressRow(1, 2);
        QVERIFY(sheet());
        QCOMPARE(sheet()->otherButtons().value(0)->titleForState(kit::ControlStateNormal), QString("举报"));
        QCOMPARE(page()->longPressIndex(), 2);
        // Calls the sheet's handler directly with its first button, without a tap.
        sheet()->onClickOthersButton(sheet()->otherButtons().value(0));
        auto* report = qobject_cast<KTMessageReport*>(top());
        QVERIFY(report);
        QCOMPARE(report->reportMessageType(), QString("comment"));
        QCOMPARE(report->reportID(), page()->commentArray().at(2)->commentID());
        QCOMPARE(report->reportType(), 0);
        back();

        // Row 1 was made the user's own, so the first button now deletes (删除) where row 2 offered
        // to report (举报).
        pressRow(1, 1);
        QCOMPARE(sheet()->otherButtons().value(0)->titleForState(kit::ControlStateNormal), QString("删除"));
    }

    void deleteRemovesThePressedCommentEvenAfterAReload()
    {
        makeOwn(1);
        env->showPage();
        // The id is kept because the row will not do: the reload below moves this comment from row
        // 1 to row 2.
        const QString pressed = page()->commentArray().at(1)->commentID();
        pressRow(1, 1);
        sheet()->onClickOthersButton(sheet()->otherButtons().value(0));
        const QString path = CommentEnvironment::community("delRecord");
        const auto request = env->communityServer.waitForRequest(path);
        QCOMPARE(request.queryValue("id"), pressed);
        QCOMPARE(request.queryValue("obj"), QString("comment"));
        QTRY_COMPARE(env->notices(), QStringList{"删除成功!"});
        // Meanwhile a new comment came in on top: the pressed one still goes, nothing else.
        env->comments->commentsOf["2001"].prepend(
            fx::commentOf("9999", "u20", CommentEnvironment::kNow, "新来的"));
        // Reloads while the success notice is still up, before the clock has moved on to the
        // removal. The served list still holds the pressed comment, so it comes back one row lower
        // and the count reads 25 + 1 = 26.
        page()->loadCommentInfo();
        env->waitForPages(2);
        QCOMPARE(page()->commentArray().at(2)->commentID(), pressed);
        QCOMPARE(page()->objectCellItem()->commentCount(), QString("26"));
        // Carries the clock past the notice, when the comment is taken out. Of the 10 rows loaded
        // 9 remain, with 9999 still first, and the count drops to 25.
        env->clock.advance(1.6);
        QVERIFY(!env->commentIds().contains(pressed));
        QCOMPARE(env->commentIds().size(), 9);
        QCOMPARE(env->commentIds().first(), QString("9999"));
        QCOMPARE(page()->objectCellItem()->commentCount(), QString("25"));
    }

    void deletingTheLastCommentShowsTheInvitation()
    {
        env->comments->comments = QJsonArray{fx::commentOf("5001", "me", CommentEnvironment::kNow, "唯一的")};
        env->showPage();
        // Makes sure that the invitation is not already the footer, as the check at the end would
        // then prove nothing.
        QCOMPARE(page()->commentTable()->tableFooterView() == page()->emptyCommentInfo(), false);
        // Calls the deletion directly, leaving out the long press and the sheet that the test
        // above goes through.
        page()->deleteCommetRecordWithCommentID("5001");
        QTRY_COMPARE(env->notices(), QStringList{"删除成功!"});
        env->clock.advance(1.6);
        QVERIFY(page()->commentArray().isEmpty());
        QCOMPARE(page()->objectCellItem()->commentCount(), QString("0"));
        QCOMPARE(page()->commentTable()->tableFooterView(), page()->emptyCommentInfo());
        // With no comments left, the header of the comment section must take up no height either.
        QCOMPARE(page()->commentTable()->rectForHeaderInSection(1).height(), 0.0);
    }

    void refusedDeleteChangesNothing_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("refused") << Reply::json(QJsonObject{{"status", 403}, {"mags", "无权删除"}});
        // The answer is valid JSON but an array, so there is no status to read even though it
        // holds the number 200.
        QTest::newRow("not a dictionary") << Reply::json(QJsonArray{200});
        QTest::newRow("dropped") << Reply::drop();
    }
    void refusedDeleteChangesNothing()
    {
        QFETCH(Reply, reply);
        env->communityServer.on(CommentEnvironment::community("delRecord"), reply);
        makeOwn(0);
        env->showPage();
        page()->deleteCommetRecordWithCommentID(page()->commentArray().at(0)->commentID());
        env->waitFor(env->communityServer, CommentEnvironment::community("delRecord"), 1);
        // Goes beyond the 1.6 after which a successful deletion takes the row out, so a late
        // removal would be seen.
        env->clock.advance(2);
        // Holds for the refused row too: the text 无权删除 that comes with the answer is not put up as
        // a notice.
        QVERIFY(env->notices().isEmpty());
        QCOMPARE(page()->commentArray().size(), 10);
    }

    void tapsOpenTheirPages()
    {
        postWith({{"userid", "u77"}, {"topic_id", "12"}});
        env->showPage();
        CommentEnvironment::tap(env->postCell()->headImage());
        // qobject_cast gives null for another class, so the QVERIFY that follows checks which page
        // opened. The same pattern repeats for each target below, with back() in between.
        auto* author = qobject_cast<KTUserReleaseMessage*>(top());
        QVERIFY(author);
        QCOMPARE(author->userReleaseID(), QString("u77"));
        back();
        // A reply's target name opens the commenter's page, as the avatar does.
        KTCommentTableCell* reply = env->commentCell(2);
        QVERIFY(!reply->toNicknameButton()->isHidden());
        CommentEnvironment::tap(reply->toNicknameButton());
        auto* commenter = qobject_cast<KTUserReleaseMessage*>(top());
        QVERIFY(commenter);
        QCOMPARE(commenter->userReleaseID(), page()->commentArray().at(2)->userID());
        back();
        // Sends the button's action directly instead of tapping it. Index 1 is the second liker in
        // the header, u31 in the fixture.
        page()->commentLikeView()->headerButtons().at(1)->sendActionsForControlEvents(
            kit::ControlEventTouchUpInside);
        auto* liker = qobject_cast<KTUserReleaseMessage*>(top());
        QVERIFY(liker);
        QCOMPARE(liker->userReleaseID(), QString("u31"));
        back();
        CommentEnvironment::tap(env->postCell()->comeFrom());
        auto* topic = qobject_cast<KTTopicDetail*>(top());
        QVERIFY(topic);
        QCOMPARE(topic->topicId(), QString("12"));
        back();
        // The second photo, without the push animation.
        CommentEnvironment::tap(env->postCell()->attachment2());
        // Reads the top page without top(), since that would advance the clock and let an animated
        // push pass unnoticed.
        auto* viewer = qobject_cast<KTBrowseURLPhotos*>(env->nav->topViewController());
        QVERIFY(viewer);
        // The index counts from 0, so the second attachment is photo 1.
        QCOMPARE(viewer->photoIndex(), 1);
        QCOMPARE(viewer->photoImageUrls(), *page()->objectCellItem()->attachment());
    }

    void webLinkGate_data()
    {
        // The gate in short: offline leads to the failure page even on the default channel;
        // online, channel 45 opens the link with "0" left, while channel 12 needs time left, so
        // "0" fails and "60" opens.
        QTest::addColumn<QString>("chan");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("url");
        // What ends up on top: "web", "failer", or empty when the post page stays.
        QTest::addColumn<QString>("opens");
        QTest::newRow("default channel, any time") << "45"
                                                   << "0" << true << "http://127.0.0.1/a.html"
                                                   << "web";
        QTest::newRow("offline") << "45"
                                 << "0" << false << "http://127.0.0.1/a.html"
                                 << "failer";
        QTest::newRow("no time left") << "12"
                                      << "0" << true << "http://127.0.0.1/a.html"
                                      << "failer";
        QTest::newRow("time left") << "12"
                                   << "60" << true << "https://127.0.0.1/a.html"
                                   << "web";
        // The file scheme is turned away without a page of any kind, not even the failure page.
        QTest::newRow("not a web address") << "45"
                                           << "0" << true << "file:///etc/passwd"
                                           << "";
    }
    void webLinkGate()
    {
        QFETCH(QString, chan);
        QFETCH(QString, expires);
        QFETCH(bool, reachable);
        QFETCH(QString, url);
        QFETCH(QString, opens);
        postWith({{"url", url}});
        env->showPage();
        // Set after the page is shown, so the tap has to go by the current values and not by those
        // at loading.
        KTAccessNetInfo::shareKTAccessNetInfo().setChan_id(chan);
        KTAccessNetInfo::shareKTAccessNetInfo().setChannel_expires(expires);
        kit::Reachability::shared().setFake(reachable);
        CommentEnvironment::tap(env->postCell()->webLink());
        kit::ViewController* shown = top();
        if (opens.isEmpty()) {
            QCOMPARE(shown, page());
        } else if (opens == "failer") {
            QVERIFY(qobject_cast<KTNetworkFailer*>(shown));
            QCOMPARE(shown->title(), QString("找不到网页"));
        } else {
            // Compared by class name, which spares this test the header of that class.
            QCOMPARE(shown->className(), QString("KTWebViewController"));
        }
    }
};

// Registers the class with the test runner. The .moc include after it is needed because a Q_OBJECT
// class is defined in a .cpp file.
KT_TEST(TestKTUserCommentActions)
#include "tst_KTUserCommentActions.moc"
