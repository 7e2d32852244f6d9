#include "BoardEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTNetworkFailer.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTMessageBoard.h"
#include "MessageBoard/KTMessageBoardList.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "Post/KTPostActions.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/messaging/Message.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SegmentedControl.h"
#include "support/TablePress.h"
#include "support/TestRegistry.h"
#include "support/fixtures/BoardPosts.h"

#include <QTest>

using kt::test::BoardEnvironment;
using kt::test::boardPage;
using kt::test::Reply;

// What a tap in a post cell or a long press does: the request it sends and the change
// the list shows at once.
class TestKTMessageBoardActions : public QObject {
    Q_OBJECT
    std::unique_ptr<BoardEnvironment> env;
    KTMessageBoard* board = nullptr;
    const QString list = BoardEnvironment::community("getPostList");

    // The board with the given posts in both lists, answered.
    void show(const QJsonArray& posts)
    {
        env->data.posts = posts;
        board = env->showBoard();
        env->waitFor(env->communityServer, list, 2);
        // The requests are out; on a loaded machine their answers may still be on the way.
        if (!posts.isEmpty())
            QTRY_VERIFY(board->messageNewTable()->cellForRowAtIndexPath({0, 0}));
    }
    KTMessageTableItemPtr row(int index) { return board->messageNewArray().at(index); }
    // A control of the newest table's cell, tagged as the board tags it.
    kit::Button* control(int rowIndex, kit::Button* (KTMessageTableCell::*which)() const)
    {
        auto* cell =
            qobject_cast<KTMessageTableCell*>(board->messageNewTable()->cellForRowAtIndexPath({0, rowIndex}));
        return cell ? (cell->*which)() : nullptr;
    }
    int count(kt::test::StandinServer& server, const char* path) { return server.requests(path).size(); }
    QStringList toasts() { return env->toasts(board->messageNewView()); }

private slots:
    void init() { env = std::make_unique<BoardEnvironment>(); }
    void cleanup()
    {
        board = nullptr;
        env.reset();
    }

    void likeOnceThenRefused_data()
    {
        QTest::addColumn<QJsonValue>("islike");
        QTest::addColumn<QJsonValue>("likecount");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("sent");
        QTest::newRow("not yet liked") << QJsonValue("1") << QJsonValue(12) << "点赞成功"
                                       << "13" << true;
        QTest::newRow("folds at ten thousand") << QJsonValue("1") << QJsonValue("9999") << "点赞成功"
                                               << "1万＋" << true;
        // A count is a whole number: one beyond 64 bits saturates (its text and the number
        // that a like adds to agree), a fraction or a flag is no count.
        QTest::newRow("beyond 64 bits") << QJsonValue("1") << QJsonValue(1e20) << "点赞成功"
                                        << "922337203685477万＋" << true;
        QTest::newRow("a fraction") << QJsonValue("1") << QJsonValue(2.5) << "点赞成功"
                                    << "1" << true;
        QTest::newRow("a flag") << QJsonValue("1") << QJsonValue(true) << "点赞成功"
                                << "1" << true;
        QTest::newRow("liked") << QJsonValue("99") << QJsonValue("5") << "用户已点过赞!"
                               << "5" << false;
        QTest::newRow("flag missing")
            << QJsonValue(QJsonValue::Undefined) << QJsonValue("5") << "用户已点过赞!"
            << "5" << false;
    }
    void likeOnceThenRefused()
    {
        QFETCH(QJsonValue, islike);
        QFETCH(QJsonValue, likecount);
        QFETCH(QString, toast);
        QFETCH(QString, shown);
        QFETCH(bool, sent);
        QJsonArray posts = boardPage(500, 3);
        QJsonObject post = posts[1].toObject();
        if (islike.isUndefined())
            post.remove("islike");
        else
            post["islike"] = islike;
        post["likecount"] = likecount;
        posts[1] = post;
        show(posts);

        kit::Button* like = control(1, &KTMessageTableCell::likeButton);
        like->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(toasts().value(0), toast);
        QCOMPARE(row(1)->likeCount(), shown);
        const QString path = BoardEnvironment::community("supportPost");
        if (sent) {
            QCOMPARE(row(1)->isLike(), QString("99"));
            const auto request = env->communityServer.waitForRequest(path);
            QCOMPARE(request.queryValue("id"), QString("499"));
            QCOMPARE(request.queryValue("for"), QString("post"));
            QCOMPARE(request.queryValue("userid"), QString("me"));
        } else {
            QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
            QCOMPARE(env->communityServer.requests(path).size(), 0);
        }
    }

    void favouriteAddsThenCancelsNeverBelowZero()
    {
        QJsonArray posts = boardPage(500, 2);
        QJsonObject first = posts[0].toObject();
        first["collectcount"] = 1;
        posts[0] = first;
        QJsonObject odd = posts[1].toObject();
        odd["iscollect"] = "99";
        odd["collectcount"] = "0";
        posts[1] = odd;
        show(posts);
        const QString path = BoardEnvironment::community("collection");

        // Two quick taps: added, then taken out again.
        kit::Button* collect = control(0, &KTMessageTableCell::collectButton);
        collect->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(row(0)->isCollect(), QString("99"));
        QCOMPARE(row(0)->collectcount(), QString("2"));
        control(0, &KTMessageTableCell::collectButton)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(row(0)->isCollect(), QString("1"));
        QCOMPARE(row(0)->collectcount(), QString("1"));
        QCOMPARE(toasts(), (QStringList{"收藏成功", "取消收藏成功"}));
        QTRY_COMPARE(env->communityServer.requests(path).size(), 2);
        // Two separate requests: they may reach the server in either order.
        QStringList operations;
        for (const auto& request : env->communityServer.requests(path)) {
            operations << request.queryValue("operat");
            QCOMPARE(request.queryValue("id"), QString("500"));
        }
        operations.sort();
        QCOMPARE(operations, (QStringList{"add", "cancel"}));

        // Shown as favourited with no favourites counted: taking it out stays at 0.
        control(1, &KTMessageTableCell::collectButton)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(row(1)->collectcount(), QString("0"));
        QCOMPARE(row(1)->isCollect(), QString("1"));
    }

    void followSendsARelationNoticeOnlyToAReachablePeer_data()
    {
        QTest::addColumn<QString>("attention");
        QTest::addColumn<QJsonValue>("followAnswer");
        QTest::addColumn<QJsonValue>("lookup");
        QTest::addColumn<int>("notice");  // the follow status the notice carries; -9: none sent
        QTest::addColumn<QString>("box");
        const QJsonObject ok{{"Result", 0}};
        const QJsonObject peer{{"Result", 0}, {"imcloudid", "kt_peer"}, {"isdefriend", 0}};
        QTest::newRow("none") << "0" << QJsonValue(ok) << QJsonValue(peer) << 1 << "";
        QTest::newRow("follows me") << "2" << QJsonValue(ok) << QJsonValue(peer) << 3 << "";
        // The button shows "＋关注" for a relation it does not know: a tap follows.
        QTest::newRow("relation unknown") << "(null)" << QJsonValue(ok) << QJsonValue(peer) << 1 << "";
        // A follow answer without "Result" is no success: no notice goes to the peer.
        QTest::newRow("no Result is not accepted")
            << "0" << QJsonValue(QJsonObject{}) << QJsonValue(peer) << -9 << "";
        QTest::newRow("token expired")
            << "0" << QJsonValue(QJsonObject{{"Result", -2}}) << QJsonValue(peer) << -9 << "";
        QTest::newRow("peer protected")
            << "0" << QJsonValue(ok) << QJsonValue(QJsonObject{{"imcloudid", ""}, {"isdefriend", 0}}) << -9
            << "对方账号保护中,消息通知失败!";
        QTest::newRow("blocked") << "0" << QJsonValue(ok)
                                 << QJsonValue(QJsonObject{{"imcloudid", "kt_peer"}, {"isdefriend", 1}}) << -9
                                 << "";
        QTest::newRow("lookup refused")
            << "0" << QJsonValue(ok) << QJsonValue(QJsonObject{{"Result", -2}, {"msg", "token"}}) << -9 << "";
        QTest::newRow("null id") << "0" << QJsonValue(ok)
                                 << QJsonValue(QJsonObject{{"imcloudid", QJsonValue::Null}}) << -9 << "";
        QTest::newRow("not a dictionary")
            << "0" << QJsonValue(ok) << QJsonValue(QJsonArray{"kt_peer"}) << -9 << "";
    }
    void followSendsARelationNoticeOnlyToAReachablePeer()
    {
        QFETCH(QString, attention);
        QFETCH(QJsonValue, followAnswer);
        QFETCH(QJsonValue, lookup);
        QFETCH(int, notice);
        QFETCH(QString, box);
        QJsonArray posts = boardPage(500, 1);
        QJsonObject post = posts[0].toObject();
        post["isattention"] = attention;
        posts[0] = post;
        env->account.on("/app/wifi/user/follow", Reply::json(followAnswer));
        env->account.on("/app/wifi/user/getchatuserinfo", Reply::json(lookup));
        show(posts);

        control(0, &KTMessageTableCell::attention)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(toasts(), QStringList{"关注成功"});
        QCOMPARE(row(0)->attentionStatus(), QString("1"));
        QCOMPARE(row(0)->followStatus(), attention);
        QCOMPARE(env->account.waitForRequest("/app/wifi/user/follow").queryValue("uuid"), QString("u500"));
        const QJsonValue result = followAnswer.toObject().value("Result");
        const bool looksUp = result.isDouble() && result.toInt() == 0;
        if (looksUp)
            QCOMPARE(env->account.waitForRequest("/app/wifi/user/getchatuserinfo").queryValue("uuid"),
                     QString("u500"));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->account.requests("/app/wifi/user/getchatuserinfo").size(), looksUp ? 1 : 0);
        const auto sent = env->chat().sentMessages();
        QCOMPARE(sent.size(), notice == -9 ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(sent[0]->to(), QString("kt_peer"));
            QCOMPARE(sent[0]->ext().value_or(QJsonObject()).value("chat_follow_status").toInt(), notice);
            QCOMPARE(sent[0]->ext().value_or(QJsonObject()).value("chat_follow_type").toInt(), 1);
            QCOMPARE(sent[0]->ext().value_or(QJsonObject()).value("chat_to_uuid").toString(),
                     QString("u500"));
        }
        QCOMPARE(env->notices(), box.isEmpty() ? QStringList() : QStringList{box});
    }

    // The notice carries the relation the record has when the follow is accepted: an
    // unfollow tapped meanwhile leaves nothing to tell.
    void unfollowBeforeTheFollowIsAcceptedSendsNoNotice()
    {
        show(boardPage(500, 1));
        env->account.on("/app/wifi/user/follow", Reply::hold(Reply::json(QJsonObject{{"Result", 0}})));
        env->account.on("/app/wifi/user/getchatuserinfo",
                        Reply::json(QJsonObject{{"Result", 0}, {"imcloudid", "kt_peer"}, {"isdefriend", 0}}));
        control(0, &KTMessageTableCell::attention)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->account.waitForRequest("/app/wifi/user/follow");
        control(0, &KTMessageTableCell::attention)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(row(0)->attentionStatus(), QString("0"));
        env->account.waitForRequest("/app/wifi/user/cancelfollow");
        env->account.release();
        env->account.waitForRequest("/app/wifi/user/getchatuserinfo");
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QVERIFY(env->chat().sentMessages().isEmpty());
    }

    void unfollowAndNoNetwork()
    {
        QJsonArray posts = boardPage(500, 2);
        QJsonObject post = posts[0].toObject();
        post["isattention"] = "3";
        posts[0] = post;
        show(posts);
        control(0, &KTMessageTableCell::attention)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(row(0)->attentionStatus(), QString("0"));
        QCOMPARE(env->account.waitForRequest("/app/wifi/user/cancelfollow").queryValue("uuid"),
                 QString("u500"));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->account.requests("/app/wifi/user/getchatuserinfo").size(), 0);

        kit::Reachability::shared().setFake(false);
        control(1, &KTMessageTableCell::attention)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(toasts().last(), QString("关注失败，请检查网络设置!"));
        QCOMPARE(row(1)->attentionStatus(), QString("0"));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->account.requests("/app/wifi/user/follow").size(), 0);
    }

    void tapsOpenThePostTheAuthorAndTheTopic()
    {
        QJsonArray posts = boardPage(500, 2);
        QJsonObject post = posts[1].toObject();
        post["topic_id"] = "77";
        posts[1] = post;
        show(posts);
        auto top = [this] {
            env->clock.advance(1);
            kit::ViewController* screen = env->nav->topViewController();
            return screen;
        };
        auto back = [this] {
            env->nav->popViewControllerAnimated(false);
            env->settle();
        };
        control(1, &KTMessageTableCell::commentButton)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        auto* comment = qobject_cast<KTUserComment*>(top());
        QVERIFY(comment);
        QCOMPARE(comment->postID(), QString("499"));
        back();
        control(1, &KTMessageTableCell::userName)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        auto* author = qobject_cast<KTUserReleaseMessage*>(top());
        QVERIFY(author);
        QCOMPARE(author->userReleaseID(), QString("u499"));
        back();
        control(1, &KTMessageTableCell::comeFrom)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        auto* topic = qobject_cast<KTTopicDetail*>(top());
        QVERIFY(topic);
        QCOMPARE(topic->topicId(), QString("77"));
        QVERIFY(topic->hidesBottomBarWhenPushed());
        back();
    }

    void photoButtonOpensTheViewerOnItsPhoto()
    {
        QJsonArray posts;
        posts.append(kt::test::fixtures::boardNinePhotoPost(BoardEnvironment::kNow));
        show(posts);
        control(0, &KTMessageTableCell::attachment3)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // Pushed without animation: on top at once.
        auto* viewer = qobject_cast<KTBrowseURLPhotos*>(env->nav->topViewController());
        QVERIFY(viewer);
        QCOMPARE(viewer->photoIndex(), 2);
        QCOMPARE(viewer->photoImageUrls(), *row(0)->attachment());
        QCOMPARE(viewer->photoImageUrls().size(), 9);
    }

    void webLinkGate_data()
    {
        QTest::addColumn<QString>("chan");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opens");  // "web", "failer" or "" (nothing)
        QTest::newRow("default channel") << "45"
                                         << "0" << true << "http://127.0.0.1/a.html"
                                         << "web";
        QTest::newRow("default channel, offline") << "45"
                                                  << "0" << false << "http://127.0.0.1/a.html"
                                                  << "failer";
        QTest::newRow("no time") << "12"
                                 << "0" << true << "http://127.0.0.1/a.html"
                                 << "failer";
        QTest::newRow("time left") << "12"
                                   << "3600" << true << "https://127.0.0.1/a.html"
                                   << "web";
        QTest::newRow("not a web address") << "45"
                                           << "0" << true << "file:///etc/passwd"
                                           << "";
        QTest::newRow("script") << "45"
                                << "0" << true << "javascript:alert(1)"
                                << "";
    }
    void webLinkGate()
    {
        QFETCH(QString, chan);
        QFETCH(QString, expires);
        QFETCH(bool, reachable);
        QFETCH(QString, url);
        QFETCH(QString, opens);
        QJsonArray posts = boardPage(500, 1);
        QJsonObject post = posts[0].toObject();
        post["url"] = url;
        posts[0] = post;
        show(posts);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setChan_id(chan);
        session.setChannel_expires(expires);
        kit::Reachability::shared().setFake(reachable);
        control(0, &KTMessageTableCell::webLink)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->clock.advance(1);
        kit::ViewController* top = env->nav->topViewController();
        if (opens.isEmpty()) {
            QCOMPARE(top, board);
        } else if (opens == "failer") {
            QVERIFY(qobject_cast<KTNetworkFailer*>(top));
            QCOMPARE(top->title(), QString("找不到网页"));
        } else {
            QCOMPARE(top->className(), QString("KTWebViewController"));
        }
    }

    void longPressDeletesTheOwnPostById()
    {
        QJsonArray posts = boardPage(500, 3);
        QJsonObject own = posts[1].toObject();
        own["userid"] = "me";
        posts[1] = own;
        show(posts);
        board->segmented()->setSelectedSegmentIndex(0);

        // A press on the status bar (the table's header) finds no row.
        pressRow(-1);
        QVERIFY(env->window->findChildren<KTActionSheet*>().isEmpty());

        pressRow(1);
        KTActionSheet* sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->otherButtons().value(0)->titleForState(kit::ControlStateNormal), QString("删除"));
        QCOMPARE(board->currentList().actions().longPressPostID(), QString("499"));
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        const QString path = BoardEnvironment::community("delRecord");
        QCOMPARE(env->communityServer.waitForRequest(path).queryValue("id"), QString("499"));
        QCOMPARE(env->communityServer.requests(path).at(0).queryValue("obj"), QString("post"));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->notices(), QStringList{"贴子删除成功!"});
        // Meanwhile the list was reloaded with a new post on top: the right post still goes.
        QJsonArray fresh = boardPage(600, 1);
        for (const auto& p : posts)
            fresh.append(p);
        env->data.posts = fresh;
        kt::test::fixtures::installBoardFixtures(env->communityServer, env->data);
        board->loadMessageNewData();
        env->waitFor(env->communityServer, list, 3);
        QCOMPARE(env->rowIds(board->messageNewArray()), (QStringList{"600", "500", "499", "498"}));
        env->clock.advance(1.6);
        QCOMPARE(env->rowIds(board->messageNewArray()), (QStringList{"600", "500", "498"}));
        // The hottest list keeps its copy until it reloads.
        QCOMPARE(board->messageHotArray().size(), 3);
    }

    void deletionOfAPostThatLeftTheListSendsNothing()
    {
        QJsonArray posts = boardPage(500, 2);
        QJsonObject own = posts[0].toObject();
        own["userid"] = "me";
        posts[0] = own;
        show(posts);
        pressRow(0);
        KTActionSheet* sheet = openSheet();
        QVERIFY(sheet);
        env->data.posts = boardPage(700, 2);
        kt::test::fixtures::installBoardFixtures(env->communityServer, env->data);
        board->loadMessageNewData();
        env->waitFor(env->communityServer, list, 3);
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->communityServer.requests(BoardEnvironment::community("delRecord")).size(), 0);
        QCOMPARE(env->rowIds(board->messageNewArray()), (QStringList{"700", "699"}));
    }

    void refusedDeletionKeepsTheRow_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("box");
        QTest::newRow("refused") << QByteArray(R"({"status":"403","mags":"无权删除"})") << "无权删除";
        // An answer that is not a dictionary says nothing, so no (empty) box shows.
        QTest::newRow("not a dictionary") << QByteArray(R"(["200"])") << "";
    }
    void refusedDeletionKeepsTheRow()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, box);
        QJsonArray posts = boardPage(500, 2);
        QJsonObject own = posts[0].toObject();
        own["userid"] = "me";
        posts[0] = own;
        show(posts);
        env->communityServer.on(BoardEnvironment::community("delRecord"),
                                Reply::text(body, 200, "application/json"));
        pressRow(0);
        KTActionSheet* sheet = openSheet();
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        env->waitFor(env->communityServer, BoardEnvironment::community("delRecord"), 1);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->notices(), box.isEmpty() ? QStringList() : QStringList{box});
        env->clock.advance(2);
        QCOMPARE(board->messageNewArray().size(), 2);
    }

    void longPressOnAnotherUsersPostOffersAReport()
    {
        show(boardPage(500, 2));
        pressRow(1);
        KTActionSheet* sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->otherButtons().value(0)->titleForState(kit::ControlStateNormal), QString("举报"));
        sheet->onClickOthersButton(sheet->otherButtons().value(0));
        env->clock.advance(1);
        auto* report = qobject_cast<KTMessageReport*>(env->nav->topViewController());
        QVERIFY(report);
        QCOMPARE(report->reportMessageType(), QString("post"));
        QCOMPARE(report->reportID(), QString("499"));
        QCOMPARE(report->reportType(), 0);
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->communityServer.requests(BoardEnvironment::community("delRecord")).size(), 0);
    }

private:
    // Presses and holds on a row of the newest table (-1: on its header).
    void pressRow(int index)
    {
        kit::TableView* table = board->messageNewTable();
        const QRectF rect = index < 0 ? QRectF(0, 0, 40, 40) : table->rectForRowAtIndexPath({0, index});
        kt::test::pressAndHold(table, QPointF(rect.left() + 3, rect.top() + rect.height() / 2), env->clock,
                               1);
        env->settle();
    }
    KTActionSheet* openSheet() const
    {
        const auto sheets = env->window->findChildren<KTActionSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.last();
    }
};

KT_TEST(TestKTMessageBoardActions)
#include "tst_KTMessageBoardActions.moc"
