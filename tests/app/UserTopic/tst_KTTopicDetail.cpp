/*
 * Runs a topic's page inside a navigation stack against scripted servers, and checks what the user
 * would see next to what was sent. A test scripts its replies first, because pushing the page
 * already asks for the topic and its posts; open() then pushes it and waits for the first answer.
 * After that the test taps a control or calls the page, moves the environment's clock by hand, and
 * compares rows, toasts, notices and recorded requests. The environment and the page pointer are
 * shared by the helpers and renewed for each test, so request counts start from zero.
 */
#include "TopicEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTNetworkFailer.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "Post/KTPostActions.h"
#include "UserTopic/KTTopicDetail.h"
#include "UserTopic/KTTopicDetailCell.h"
#include "UserTopic/KTTopicDetailHeader.h"
#include "UserTopic/KTTopicIntroduce.h"
#include "UserTopic/KTTopicPostList.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/TableView.h"
#include "support/TablePress.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using kt::test::Reply;
using kt::test::TopicEnvironment;
namespace fixtures = kt::test::fixtures;

// A topic's page: paging, post actions, follows, the long press, the composer and the
// header's events as the opener sees them.
class TestKTTopicDetail : public QObject {
    Q_OBJECT
    std::unique_ptr<TopicEnvironment> env;
    // The page goes away once the navigation stack drops it, and this pointer then turns null by
    // itself, which noticeFinishesAfterThePageCloses checks after going back.
    QPointer<KTTopicDetail> page;
    // Holds one entry per call of the dismiss block, with the flag it was given, so the size shows
    // how often the block ran and the value what it reported.
    QList<bool> dismissed;

    // Opens topic `id`'s page over a plain root and waits for its first answers.
    KTTopicDetail* open(const QString& id = QStringLiteral("301"))
    {
        // The root is shown once per test; a later open() pushes onto the same stack, as when a
        // test goes back and opens a second topic.
        if (!env->nav)
            env->show(new kit::ViewController);
        page = new KTTopicDetail;
        page->setTopicId(id);
        page->setDismissBlock([this](bool changed) { dismissed << changed; });
        // Counted before the push, so the wait is for this page's own answer: with one request on
        // record from an earlier page, it waits for the second.
        const int before = int(env->requests("getTopicsAndPosts").size());
        env->push(page);
        env->waitFor("getTopicsAndPosts", before + 1);
        return page;
    }
    // Posts `posts` as topic 301's, then opens its page.
    KTTopicDetail* openWith(const QJsonArray& posts)
    {
        // Must be filled in before open(), whose first list request is answered from it.
        env->data->postsOf["301"] = posts;
        return open();
    }
    // Builds `count` posts with falling ids and rising authors: 7000 by u0, 6999 by u1, 6998 by
    // u2. The values in `first` go into post 7000 alone, and an undefined value takes the key out,
    // to model a post that lacks it. `count` must be at least 1, as the first post is read back
    // and changed.
    QJsonArray posts(std::initializer_list<std::pair<QString, QJsonValue>> first, int count = 3)
    {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(fixtures::topicPost(QString::number(7000 - i), QStringLiteral("u%1").arg(i),
                                            qint64(TopicEnvironment::kNow) - 60,
                                            QStringLiteral("贴子%1").arg(i)));
        QJsonObject post = list[0].toObject();
        for (const auto& [key, value] : first) {
            if (value.isUndefined())
                post.remove(key);
            else
                post[key] = value;
        }
        // toObject() gave a copy, so the changed post has to be written back into the array.
        list[0] = post;
        return list;
    }
    // The cell of a row on screen.
    KTTopicDetailCell* cell(int row)
    {
        // Looked up anew on each call, since a tap or a reload may leave a row with another cell;
        // the result is null when the table has no topic cell for the row.
        return qobject_cast<KTTopicDetailCell*>(page->topicInfoTable()->cellForRowAtIndexPath({0, row}));
    }
    // The model item behind a row, as opposed to cell(), which gives the view that shows it.
    KTMessageTableItemPtr row(int index) { return page->list().itemAt(index); }
    // The post ids in list order, so one comparison covers both which posts are there and how they
    // are sorted.
    QStringList ids()
    {
        QStringList out;
        for (const auto& item : page->list().items())
            out << item->postID();
        return out;
    }
    // Reads the toasts laid over the page's own background view; env->notices() is a separate
    // channel, and tests check which of the two a message took.
    QStringList toasts() { return env->toasts(page->topicInfoBG()); }
    void pressRow(int index)
    {
        kit::TableView* table = page->topicInfoTable();
        // A negative index presses at (3, 30), which lies in the header above the rows. Otherwise
        // the press lands 3 points in from the row's left edge, at half its height.
        const QRectF rect = index < 0 ? QRectF(0, 10, 40, 40) : table->rectForRowAtIndexPath({0, index});
        kt::test::pressAndHold(table, QPointF(rect.left() + 3, rect.top() + rect.height() / 2), env->clock,
                               1);
        env->settle();
    }
    KTActionSheet* openSheet() const
    {
        // Searches the whole window rather than the page, and takes the last sheet found; null
        // means that the press opened none.
        const auto sheets = env->window->findChildren<KTActionSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.last();
    }

private slots:
    void init()
    {
        env = std::make_unique<TopicEnvironment>();
        dismissed.clear();
    }
    void cleanup()
    {
        page = nullptr;
        env.reset();
    }

    // Follows the paging state over two pages. The first request goes out with page 1 and last id
    // 0; its ten posts end with 5010, which the second request sends as lastid together with page
    // 2.
    void pagesByLastId()
    {
        open();
        const auto first = env->requests("getTopicsAndPosts").last();
        QCOMPARE(first.queryValue("topic_id"), QString("301"));
        QCOMPARE(first.queryValue("pageidx"), QString("1"));
        QCOMPARE(first.queryValue("lastid"), QString("0"));
        QCOMPARE(first.queryValue("currentid"), QString("me"));
        QCOMPARE(first.queryValue("display"), QString("1"));
        QCOMPARE(env->requests("viewTopic").last().queryValue("topic_id"), QString("301"));
        QCOMPARE(page->title(), QString("话题详情"));
        QCOMPARE(page->list().items().size(), 10);
        QCOMPARE(page->lastId(), QString("5010"));
        // The index already names the page to ask for next, not the one just loaded.
        QCOMPARE(page->topicPageIndex(), qint64(2));
        QCOMPARE(page->topicHeader()->topicName()->text(), QString("#周末去哪儿#"));
        QCOMPARE(page->topicInfoTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::Idle);
        // Rows are sized by the cell's rule.
        QCOMPARE(page->heightForRowAtIndexPath(page->topicInfoTable(), {0, 3}),
                 KTTopicDetailCell::heightForMessageItem(*row(3)));

        page->loadTopicMoreInfo();
        env->waitFor("getTopicsAndPosts", 2);
        const auto second = env->requests("getTopicsAndPosts").last();
        QCOMPARE(second.queryValue("pageidx"), QString("2"));
        QCOMPARE(second.queryValue("lastid"), QString("5010"));
        // Ten rows plus the three of the second page: load-more appends instead of replacing.
        QCOMPARE(page->list().items().size(), 13);
        QCOMPARE(page->topicInfoTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);
        // The short page that ends the list does not move the last id, although its rows were
        // added.
        QCOMPARE(page->lastId(), QString("5010"));
    }

    // Three ways for a reload to bring nothing: an empty list, an error status and a lost
    // connection. In each case the ten rows already shown have to stay, and only the message
    // differs.
    void refreshWithAnEmptyPageKeepsTheRows()
    {
        open();
        env->communityServer.on(TopicEnvironment::community("getTopicsAndPosts"),
                                Reply::json(QJsonObject{{"status", 200}, {"objlist", QJsonArray()}}));
        page->topicInfoTable()->refreshHeader()->beginRefreshing();
        env->waitFor("getTopicsAndPosts", 2);
        QCOMPARE(env->requests("getTopicsAndPosts").last().queryValue("lastid"), QString("0"));
        QCOMPARE(page->list().items().size(), 10);
        QCOMPARE(page->topicInfoTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);

        // With an error status the text comes from the server's "mags" value and appears as a
        // notice, not as a toast.
        env->communityServer.on(TopicEnvironment::community("getTopicsAndPosts"),
                                Reply::json(QJsonObject{{"status", 500}, {"mags", "话题已关闭"}}));
        page->loadTopicData();
        env->waitFor("getTopicsAndPosts", 3);
        QCOMPARE(env->notices(), QStringList{"话题已关闭"});
        QCOMPARE(page->list().items().size(), 10);

        // A dropped connection carries no text from the server, so the page shows a toast of its
        // own.
        env->communityServer.on(TopicEnvironment::community("getTopicsAndPosts"), Reply::drop());
        page->loadTopicData();
        env->waitFor("getTopicsAndPosts", 4);
        QCOMPARE(toasts(), QStringList{"网络不太顺畅哦~"});
        QCOMPARE(page->list().items().size(), 10);
    }

    // Puts a load-more and a reload in flight together and lets the older answer arrive last. The
    // page has to recognise that answer as outdated, or posts of the old list would be appended to
    // the new one.
    void loadMoreAnswerAfterARefreshIsDropped()
    {
        open();
        const QString path = TopicEnvironment::community("getTopicsAndPosts");
        const QJsonArray stale = posts({}, 10);
        env->communityServer.once(path,
                                  Reply::hold(Reply::json(QJsonObject{{"status", 200}, {"objlist", stale}})));
        page->loadTopicMoreInfo();
        // Waiting until the server holds the load-more fixes the order: the reload that follows is
        // certain to be the later request.
        QTRY_COMPARE(env->communityServer.heldCount(), 1);
        page->loadTopicData();
        env->waitFor("getTopicsAndPosts", 3);
        env->communityServer.release();
        env->waitForAll();
        // Had the held answer been applied, there would be 20 rows, or 7000 on top, or 6991 as the
        // last id.
        QCOMPARE(page->list().items().size(), 10);
        QCOMPARE(ids().first(), QString("5001"));
        QCOMPARE(page->lastId(), QString("5010"));
        // No load-more while the reload is out either.
        env->communityServer.once(path,
                                  Reply::hold(Reply::json(fixtures::topicListReply(*env->data, "1", 1))));
        page->loadTopicData();
        QTRY_COMPARE(env->communityServer.heldCount(), 1);
        page->loadTopicMoreInfo();
        // The four are the opening, the held load-more and two reloads; the load-more asked for
        // during the second reload sends nothing.
        QCOMPARE(env->requests("getTopicsAndPosts").size(), 4);
        env->communityServer.release();
        env->waitForAll();
    }

    // Each row gives a post's like and favourite values as the server sends them, numbers and
    // texts mixed, and then what one tap on each button must lead to.
    void likesAndFavourites_data()
    {
        QTest::addColumn<QJsonValue>("islike");
        QTest::addColumn<QJsonValue>("likecount");
        QTest::addColumn<QString>("likeToast");
        QTest::addColumn<QString>("likes");
        QTest::addColumn<QJsonValue>("iscollect");
        QTest::addColumn<QJsonValue>("collectcount");
        QTest::addColumn<QString>("operate");
        QTest::addColumn<QString>("favourites");
        QTest::newRow("plain") << QJsonValue("1") << QJsonValue(3) << "点赞成功"
                               << "4" << QJsonValue("1") << QJsonValue("2") << "add"
                               << "3";
        // 9999 + 1 = 10000, the first count shown shortened. The favourite goes the other way:
        // 10000 - 1 = 9999, which is written out in full again.
        QTest::newRow("9999") << QJsonValue("1") << QJsonValue("9999") << "点赞成功"
                              << "1万＋" << QJsonValue("99") << QJsonValue("10000") << "cancel"
                              << "9999";
        // 25000 + 1 = 25001 is cut down to whole ten-thousands, not rounded up. Cancelling a
        // favourite whose count is 0 leaves it at 0 instead of going negative.
        QTest::newRow("folded") << QJsonValue("1") << QJsonValue("25000") << "点赞成功"
                                << "2万＋" << QJsonValue("99") << QJsonValue("0") << "cancel"
                                << "0";
        // "99" marks a post already liked, so the count stays 5. A favourite flag of "7" is
        // handled like "99": the tap cancels, and 1 - 1 = 0.
        QTest::newRow("liked, odd flag") << QJsonValue("99") << QJsonValue(5) << "用户已点过赞!"
                                         << "5" << QJsonValue("7") << QJsonValue(1) << "cancel"
                                         << "0";
    }
    void likesAndFavourites()
    {
        QFETCH(QJsonValue, islike);
        QFETCH(QJsonValue, likecount);
        QFETCH(QString, likeToast);
        QFETCH(QString, likes);
        QFETCH(QJsonValue, iscollect);
        QFETCH(QJsonValue, collectcount);
        QFETCH(QString, operate);
        QFETCH(QString, favourites);
        openWith(posts({{"islike", islike},
                        {"likecount", likecount},
                        {"iscollect", iscollect},
                        {"collectcount", collectcount}}));
        kit::Button* like = cell(0)->likeButton();
        // The like is tapped before the favourite, and the toasts are read by position: entry 0
        // belongs to the like and entry 1 to the favourite.
        env->tap(like);
        QCOMPARE(toasts().value(0), likeToast);
        // Item and button are compared before waitForAll(), and both must show the same text; the
        // button only puts a space in front.
        QCOMPARE(row(0)->likeCount(), likes);
        QCOMPARE(cell(0)->likeButton()->titleForState(kit::ControlStateNormal), QLatin1Char(' ') + likes);
        env->tap(cell(0)->collectButton());
        QCOMPARE(toasts().value(1), operate == "add" ? QString("收藏成功") : QString("取消收藏成功"));
        QCOMPARE(row(0)->collectcount(), favourites);
        // The flag is normalised by the tap: "99" after adding and "1" after cancelling, even
        // where it began as "7".
        QCOMPARE(row(0)->isCollect(), operate == "add" ? QString("99") : QString("1"));
        env->waitForAll();
        const auto supports = env->requests("supportPost");
        // A post that was liked before gets its toast without a request being sent.
        QCOMPARE(supports.size(), likeToast == "点赞成功" ? 1 : 0);
        if (!supports.isEmpty()) {
            QCOMPARE(supports[0].queryValue("id"), QString("7000"));
            QCOMPARE(supports[0].queryValue("for"), QString("post"));
        }
        // value(0) yields an empty request when nothing was sent, so a missing request fails the
        // comparison instead of reading past the end.
        QCOMPARE(env->requests("collection").value(0).queryValue("operat"), operate);
    }

    // Each row starts from the relation in the post, taps the follow button once and states every
    // effect: the relation shown, the request sent, the chat notice to the author and the box for
    // the user. `lookup` is what the server answers when asked for the author's chat account.
    void followTable_data()
    {
        QTest::addColumn<QString>("attention");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QJsonValue>("lookup");
        QTest::addColumn<QString>("shown");    // the relation shown after the tap
        QTest::addColumn<QString>("request");  // "follow", "cancelfollow" or "" (none)
        QTest::addColumn<int>("notice");       // the follow status the notice carries; -9: none
        QTest::addColumn<QString>("box");
        const QJsonObject peer{{"Result", 0}, {"imcloudid", "kt_peer"}, {"isdefriend", 0}};
        // Without a network the tap changes nothing: the relation stays "0" and no request leaves.
        QTest::newRow("no network") << "0" << false << QJsonValue(peer) << "0"
                                    << "" << -9 << "";
        // Following somebody who already follows back sends status 3, while the "(null)" row
        // below, with no such relation known, sends status 1. The button's own relation becomes
        // "1" in both.
        QTest::newRow("follows me") << "2" << true << QJsonValue(peer) << "1"
                                    << "follow" << 3 << "";
        // Unfollowing goes from "3" straight to "0", and the author is sent no notice.
        QTest::newRow("both: unfollow") << "3" << true << QJsonValue(peer) << "0"
                                        << "cancelfollow" << -9 << "";
        // The button shows "＋关注" for a relation it does not know: the tap follows.
        QTest::newRow("(null) follows") << "(null)" << true << QJsonValue(peer) << "1"
                                        << "follow" << 1 << "";
        QTest::newRow("own post") << "-1" << true << QJsonValue(peer) << "-1"
                                  << "" << -9 << "";
        // The follow stands even when the notice can't be delivered: the relation is "1" and the
        // request was sent, but the user gets a box in place of the notice.
        QTest::newRow("peer protected")
            << "0" << true << QJsonValue(QJsonObject{{"imcloudid", ""}, {"isdefriend", 0}}) << "1"
            << "follow" << -9 << "对方账号保护中,消息通知失败!";
        // A set "isdefriend" also stops the notice, this time without telling the user.
        QTest::newRow("blocked") << "0" << true
                                 << QJsonValue(QJsonObject{{"imcloudid", "kt_peer"}, {"isdefriend", 1}})
                                 << "1"
                                 << "follow" << -9 << "";
        // An array where an object is expected must end the notice quietly, with neither a message
        // nor a box.
        QTest::newRow("lookup not a dictionary") << "0" << true << QJsonValue(QJsonArray{"kt_peer"}) << "1"
                                                 << "follow" << -9 << "";
    }
    void followTable()
    {
        QFETCH(QString, attention);
        QFETCH(bool, reachable);
        QFETCH(QJsonValue, lookup);
        QFETCH(QString, shown);
        QFETCH(QString, request);
        QFETCH(int, notice);
        QFETCH(QString, box);
        env->account.on("/app/wifi/user/getchatuserinfo", Reply::json(lookup));
        openWith(posts({{"isattention", attention}}));
        // Set after the page has opened, because open() waits for an answer that an unreachable
        // network could hold back.
        kit::Reachability::shared().setFake(reachable);
        env->tap(cell(0)->attention());
        QCOMPARE(toasts(), attention == "-1" ? QStringList()
                           : reachable       ? QStringList{"关注成功"}
                                             : QStringList{"关注失败，请检查网络设置!"});
        QCOMPARE(row(0)->attentionStatus(), shown);
        // The tap writes attentionStatus only; followStatus keeps the relation the post arrived
        // with, which is what lets the notice tell status 3 from 1.
        QCOMPARE(row(0)->followStatus(), attention);
        QCOMPARE(cell(0)->attention()->isHidden(), shown != "0");
        if (!request.isEmpty())
            QCOMPARE(env->account.waitForRequest("/app/wifi/user/" + request).queryValue("uuid"),
                     QString("u0"));
        // The lookup follows the follow request, so the two are awaited in that order; counting
        // earlier could miss requests still to come.
        if (request == "follow")
            env->account.waitForRequest("/app/wifi/user/getchatuserinfo");
        env->waitForAll();
        QCOMPARE(env->account.requests("/app/wifi/user/follow").size(), request == "follow" ? 1 : 0);
        QCOMPARE(env->account.requests("/app/wifi/user/cancelfollow").size(),
                 request == "cancelfollow" ? 1 : 0);
        const auto sent = env->chat().sentMessages();
        QCOMPARE(sent.size(), notice == -9 ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(sent[0]->to(), QString("kt_peer"));
            // A message without the extra data reads as status 0 here, which no row expects, so it
            // fails the comparison rather than the program.
            QCOMPARE(sent[0]->ext().value_or(QJsonObject()).value("chat_follow_status").toInt(), notice);
            QCOMPARE(sent[0]->ext().value_or(QJsonObject()).value("chat_follow_type").toInt(), 1);
        }
        QCOMPARE(env->notices(), box.isEmpty() ? QStringList() : QStringList{box});
    }

    // The notice is a chain of follow, lookup and message. Leaving the page in the middle must not
    // break it, so nothing in the chain may depend on the page being alive.
    void noticeFinishesAfterThePageCloses()
    {
        const QString lookup = "/app/wifi/user/getchatuserinfo";
        env->account.on(lookup,
                        Reply::hold(Reply::json(QJsonObject{{"imcloudid", "kt_peer"}, {"isdefriend", 0}})));
        openWith(posts({}));
        env->tap(cell(0)->attention());
        // The page may only be closed once the lookup is out and held; going back sooner would
        // test a different moment.
        QTRY_COMPARE(env->account.heldCount(), 1);
        env->back();
        QVERIFY(!page);
        env->account.release();
        env->waitForAll();
        QCOMPARE(env->chat().sentMessages().size(), 1);
    }

    // The first tap's follow is held while a second tap takes it back. When its answer comes at
    // last, the relation is "0" again, and the author must not hear of a follow that no longer
    // holds.
    void secondTapBeforeTheAnswerSendsNoNotice()
    {
        env->account.on("/app/wifi/user/follow", Reply::hold(Reply::json(QJsonObject{{"Result", 0}})));
        openWith(posts({{"isattention", "0"}}));
        env->tap(cell(0)->attention());
        env->account.waitForRequest("/app/wifi/user/follow");
        env->tap(cell(0)->attention());
        QCOMPARE(row(0)->attentionStatus(), QString("0"));
        env->account.waitForRequest("/app/wifi/user/cancelfollow");
        env->account.release();
        // The late follow answer still leads to the lookup; the test waits for it so that the
        // missing message isn't merely one that had no time to be sent.
        env->account.waitForRequest("/app/wifi/user/getchatuserinfo");
        env->waitForAll();
        QVERIFY(env->chat().sentMessages().isEmpty());
    }

    // Deleting is confirmed first, and the row leaves the list a while later. A reload in between
    // shifts the rows, so the removal has to go by post id and not by the row that was pressed.
    void longPressDeletesThePressedPostAfterARefresh()
    {
        QJsonArray list = posts({{"userid", "me"}}, 3);
        openWith(list);
        pressRow(-1);  // the header: no row
        QVERIFY(!openSheet());
        pressRow(0);
        KTActionSheet* sheet = openSheet();
        QVERIFY(sheet);
        // A post by "me" opens the sheet tagged 8001 with delete; somebody else's opens 8000 with
        // report, as the next test shows.
        QCOMPARE(sheet->tag(), 8001);
        QCOMPARE(sheet->otherButtons().value(0)->titleForState(kit::ControlStateNormal), QString("删除"));
        QCOMPARE(page->actions().longPressPostID(), QString("7000"));
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        QCOMPARE(
            env->communityServer.waitForRequest(TopicEnvironment::community("delRecord")).queryValue("id"),
            QString("7000"));
        env->waitForAll();
        QCOMPARE(env->notices(), QStringList{"贴子删除成功!"});
        // Meanwhile a refresh put a new post on top: the deleted post still is the one removed.
        list.prepend(fixtures::topicPost("7100", "u9", qint64(TopicEnvironment::kNow), "新贴子"));
        env->data->postsOf["301"] = list;
        page->loadTopicData();
        env->waitFor("getTopicsAndPosts", 2);
        QCOMPARE(ids(), (QStringList{"7100", "7000", "6999", "6998"}));
        // Row 0, where the press was, holds 7100 by now. Removing by position would take out the
        // new post and leave 7000 in place.
        env->clock.advance(1.6);
        env->settle();
        QCOMPARE(ids(), (QStringList{"7100", "6999", "6998"}));
    }

    // Presses row 1, post 6999 by u1, so the report page must receive the id of the pressed row
    // and not that of the first one.
    void longPressOnAnothersPostReportsIt()
    {
        openWith(posts({}, 2));
        pressRow(1);
        KTActionSheet* sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->tag(), 8000);
        QCOMPARE(sheet->otherButtons().value(0)->titleForState(kit::ControlStateNormal), QString("举报"));
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        // Time passes only when the clock is advanced, so the move to the next page gets a second
        // to finish before the top page is read.
        env->clock.advance(1);
        env->settle();
        auto* report = qobject_cast<KTMessageReport*>(env->top());
        QVERIFY(report);
        QCOMPARE(report->reportID(), QString("6999"));
        QCOMPARE(report->reportMessageType(), QString("post"));
    }

    void tapsOpenCommentsAuthorAndPhotos()
    {
        QJsonArray photos;
        // Copies the attachments of a three-photo post one by one, with i = 1, 2, 3 reading
        // positions 0, 1, 2.
        for (int i = 1; i <= 3; ++i)
            photos.append(fixtures::topicPost("x", "u", 0, "", 3)["attachment"].toArray().at(i - 1));
        openWith(posts({{"attachment", photos}}, 2));
        page->didSelectRowAtIndexPath(page->topicInfoTable(), {0, 1});
        env->clock.advance(1);
        auto* comments = qobject_cast<KTUserComment*>(env->top());
        QVERIFY(comments);
        QCOMPARE(comments->postID(), QString("6999"));
        // Popped without animation and then settled, so the topic page is back on top, with its
        // cells laid out, before the next tap.
        env->nav->popViewControllerAnimated(false);
        env->settle();
        QVERIFY(cell(1));
        env->tap(cell(1)->userName());
        env->clock.advance(1);
        auto* author = qobject_cast<KTUserReleaseMessage*>(env->top());
        QVERIFY(author);
        QCOMPARE(author->userReleaseID(), QString("u1"));
        QVERIFY(author->hidesBottomBarWhenPushed());
        env->nav->popViewControllerAnimated(false);
        env->settle();
        QVERIFY(cell(0));
        kit::Button* third = cell(0)->attachments()[2];
        env->tap(third);
        env->clock.advance(1);
        QCOMPARE(env->top()->className(), QString("KTBrowseURLPhotos"));
    }

    // Whether a post's link opens depends on the channel, the time left, the network and the kind
    // of address. The rows vary these and name the page expected on top, with no name where the
    // tap must open nothing.
    void webLinkGate_data()
    {
        QTest::addColumn<QString>("chan");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opens");
        QTest::newRow("default channel") << "45"
                                         << "0" << true << "http://127.0.0.1/a.html"
                                         << "web";
        QTest::newRow("no time") << "12"
                                 << "0" << true << "http://127.0.0.1/a.html"
                                 << "failer";
        QTest::newRow("time, offline") << "12"
                                       << "60" << false << "http://127.0.0.1/a.html"
                                       << "failer";
        // Channel and network are those of the first row, which opens the web page, so the address
        // alone makes the difference.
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
        openWith(posts({{"url", url}}));
        // The session is shared and is changed after the page has opened, so the page has to read
        // channel and time at the tap rather than keep what it found when it was opened.
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setChan_id(chan);
        session.setChannel_expires(expires);
        kit::Reachability::shared().setFake(reachable);
        env->tap(cell(0)->webLink());
        env->clock.advance(1);
        kit::ViewController* top = env->top();
        if (opens.isEmpty()) {
            // The topic page still being on top shows that neither the web page nor the failure
            // page was pushed.
            QCOMPARE(top, page.data());
        } else if (opens == "failer") {
            QVERIFY(qobject_cast<KTNetworkFailer*>(top));
            QCOMPARE(top->title(), QString("找不到网页"));
        } else {
            QCOMPARE(top->className(), QString("KTWebViewController"));
        }
    }

    // The composer takes its preset topic from the topic info, so it is opened once while that
    // answer is held and once after it came. The second half checks that publishing reloads the
    // list from its start.
    void composerPresetAndTheReloadAfterPublishing()
    {
        env->communityServer.on(TopicEnvironment::community("viewTopic"), Reply::hold());
        open();
        // Before the topic info came: no preset topic.
        page->onClickRightButtonItem();
        env->clock.advance(1);
        auto* composer = qobject_cast<KTReleaseMessage*>(env->top());
        QVERIFY(composer);
        QCOMPARE(composer->releaseFrom(), 1);
        QCOMPARE(composer->topicId(), QString());
        env->nav->popViewControllerAnimated(false);
        env->settle();
        // Puts the normal answers back in place of the hold; without this the second viewTopic
        // request would be held as well.
        fixtures::installTopicFixtures(env->communityServer, env->data);
        env->communityServer.release();
        page->getTopicInfo();
        env->waitFor("viewTopic", 2);

        page->onClickRightButtonItem();
        env->clock.advance(1);
        composer = qobject_cast<KTReleaseMessage*>(env->top());
        QVERIFY(composer);
        QCOMPARE(composer->topicId(), QString("301"));
        // The name is handed over bare; the '#' on either side belongs to the header's label.
        QCOMPARE(composer->topicName(), QString("周末去哪儿"));
        QCOMPARE(composer->showTemplateURL(), env->data->infos["301"]["show_template"].toString());
        env->nav->popViewControllerAnimated(false);
        env->settle();
        // Loading a second page first makes the ending mean something: a return to 10 rows with
        // lastid 0 can only come from a full reload.
        page->loadTopicMoreInfo();
        env->waitFor("getTopicsAndPosts", 2);
        page->composerDidPublish();
        env->waitFor("getTopicsAndPosts", 3);
        QCOMPARE(env->requests("getTopicsAndPosts").last().queryValue("lastid"), QString("0"));
        QCOMPARE(page->list().items().size(), 10);
    }

    // The opener's block runs once when the page is left. Its flag is true if the user followed
    // the topic or opened the introduction, and false after merely looking.
    void blockReportsHeaderEvents_data()
    {
        QTest::addColumn<int>("event");  // -1 none, 0 follow, 1 introduction
        QTest::addColumn<bool>("reported");
        QTest::newRow("nothing") << -1 << false;
        QTest::newRow("follow") << 0 << true;
        QTest::newRow("introduction") << 1 << true;
    }
    void blockReportsHeaderEvents()
    {
        QFETCH(int, event);
        QFETCH(bool, reported);
        open("304");  // not followed yet
        if (event == 0) {
            QVERIFY(!page->topicHeader()->attentionTopic()->isHidden());
            env->tap(page->topicHeader()->attentionTopic());
            // The button hides at the tap, before the test waits for the request to reach the
            // server.
            QVERIFY(page->topicHeader()->attentionTopic()->isHidden());
            QCOMPARE(env->notices(), QStringList{"关注成功"});
            const auto follow =
                env->communityServer.waitForRequest(TopicEnvironment::community("attentionTopic"));
            QCOMPARE(follow.queryValue("topic_id"), QString("304"));
            QCOMPARE(follow.queryValue("operate"), QString("add"));
            QCOMPARE(follow.queryValue("userid"), QString("me"));
        } else if (event == 1) {
            env->tap(page->topicHeader()->topicDetail());
            env->clock.advance(1);
            QVERIFY(qobject_cast<KTTopicIntroduce*>(env->top()));
            env->nav->popViewControllerAnimated(false);
            env->settle();
        }
        env->waitForAll();
        env->back();
        QCOMPARE(dismissed, QList<bool>{reported});
        // Holds whether the page is already destroyed, when data() is null, or only taken off the
        // stack.
        QVERIFY(!env->nav->viewControllers().contains(page.data()));

        // A page opened without a block is left without a call.
        page = new KTTopicDetail;
        page->setTopicId("302");
        env->push(page);
        env->waitForAll();
        env->back();
        QCOMPARE(dismissed.size(), 1);
    }

    // The follow state travels both ways. A follow in the header sets a flag on the page and
    // changes its topic info; the introduction takes that info over, and what is changed there is
    // back on the page when it returns.
    void introductionTakesTheFollowMadeHereAndHandsItsStateBack()
    {
        open();
        QCOMPARE(page->topicInfoDic()->value("isattention").toString(), QString("99"));
        // Topic 304 is not followed: follow it in the header, then open the introduction.
        env->back();
        open("304");
        QVERIFY(!page->topicHeader()->attentionTopic()->isHidden());
        env->tap(page->topicHeader()->attentionTopic());
        QVERIFY(page->isClickAttention());
        // Another topic's page has its own flag.
        QPointer<KTTopicDetail> first = page;
        auto* second = new KTTopicDetail;
        second->setTopicId("305");
        env->push(second);
        env->waitForAll();
        // Opened while the first page's flag is still set, so a flag shared between pages would
        // show up here.
        QVERIFY(!second->isClickAttention());
        env->nav->popViewControllerAnimated(false);
        env->settle();

        env->tap(first->topicHeader()->topicDetail());
        env->clock.advance(1);
        auto* introduce = qobject_cast<KTTopicIntroduce*>(env->top());
        QVERIFY(introduce);
        // Opening the introduction uses the flag up, so one follow is not handed on twice.
        QVERIFY(!first->isClickAttention());
        // Topic 304 arrived as not followed; "99" here shows that the introduction sees the
        // header's follow without loading the topic anew.
        QCOMPARE(introduce->topicInfo()->value("isattention").toString(), QString("99"));
        QVERIFY(introduce->isAttention());
        // Unfollowing there and going back shows the header's button again.
        env->tap(introduce->attentionButton());
        env->back();
        // "1" is the value for not followed, and with it the header offers its button again.
        QCOMPARE(first->topicInfoDic()->value("isattention").toString(), QString("1"));
        QVERIFY(!first->topicHeader()->attentionTopic()->isHidden());
    }

    // When the topic can't be loaded, the introduction still opens, with no info to show, and
    // returning from it must not leave made-up info on the page.
    void introductionOpenedBeforeTheTopicInfoGetsNone()
    {
        env->communityServer.on(TopicEnvironment::community("viewTopic"),
                                Reply::json(QJsonObject{{"status", 404}}));
        open();
        QVERIFY(!page->topicInfoDic());
        env->tap(page->topicHeader()->topicDetail());
        env->clock.advance(1);
        auto* introduce = qobject_cast<KTTopicIntroduce*>(env->top());
        QVERIFY(introduce);
        QVERIFY(!introduce->topicInfo());
        env->back();
        QVERIFY(!page->topicInfoDic());
        env->back();
        // Opening the introduction counts for the opener's flag even though there was nothing to
        // show.
        QCOMPARE(dismissed, QList<bool>{true});
    }
};

KT_TEST(TestKTTopicDetail)
#include "tst_KTTopicDetail.moc"
