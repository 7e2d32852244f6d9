#include "TopicEnvironment.h"

#include "UserTopic/KTTopicIntroduce.h"
#include "UserTopic/KTUserJoinCell.h"
#include "UserTopic/KTUserJoinListItem.h"
#include "UserTopic/KTUserJoinTopic.h"
#include "kit/image/ImageLoader.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using kt::test::Reply;
using kt::test::TopicEnvironment;
namespace fixtures = kt::test::fixtures;

// The introduction (its texts, the participants strip, the follow toggle) and the
// participants list (paging and follows).
class TestKTTopicIntroduce : public QObject {
    Q_OBJECT
    std::unique_ptr<TopicEnvironment> env;
    // Values the introduction's dismiss block was called with, in call order. It belongs to the
    // test object and outlives env, so init clears it.
    QList<bool> reported;

    // Pushes the introduction above a root page, so that env->back() has a page to return to. The
    // info and the dismiss block are set before the push. It waits for all requests rather than
    // for a named one, because a page opened with std::nullopt asks for no participants and a wait
    // for getTopicJoins would not end.
    KTTopicIntroduce* openIntroduction(const std::optional<QJsonObject>& info)
    {
        if (!env->nav)
            env->show(new kit::ViewController);
        auto* introduce = new KTTopicIntroduce;
        introduce->setTopicInfo(info);
        introduce->setDismissBlock([this](bool following) { reported << following; });
        env->push(introduce);
        env->waitForAll();
        return introduce;
    }
    // Opens the participants list and returns once its first getTopicJoins is done, so
    // joinListArray can be read right away. The next request of the same test is number 2.
    KTUserJoinTopic* openJoins(const QString& topic = QStringLiteral("301"))
    {
        env->show(new kit::ViewController);
        auto* joins = new KTUserJoinTopic;
        joins->setTopicID(topic);
        env->push(joins);
        env->waitFor("getTopicJoins", 1);
        return joins;
    }
    // Returns the cell the table holds for a row of section 0, or null when there is no
    // KTUserJoinCell there. The callers use the result unchecked, so they pass only rows that
    // exist.
    KTUserJoinCell* joinCell(KTUserJoinTopic* joins, int row)
    {
        return qobject_cast<KTUserJoinCell*>(joins->joinHereTable()->cellForRowAtIndexPath({0, row}));
    }

private slots:
    void init()
    {
        env = std::make_unique<TopicEnvironment>();
        reported.clear();
    }
    void cleanup()
    {
        // The pages go away with the environment first; only then does the shared screen return to
        // its default size, which stripCapacity changes. Without the reset, later tests would lay
        // out at the wrong width.
        env.reset();
        kit::Screen::mainScreen().reset();
    }

    void showsTheTopicAndItsParticipants()
    {
        auto* introduce = openIntroduction(env->data->infos["301"]);
        QCOMPARE(introduce->title(), QString("话题介绍"));
        QCOMPARE(introduce->topicName()->text(), QString("#周末去哪儿#"));
        // The introduction writes counts in full: 25800 stays 25800 here, while KTTopicListItem
        // shortens the same number to 2万＋.
        QCOMPARE(introduce->postCount()->text(), QString("热贴 25800"));
        QCOMPARE(introduce->likeCount()->text(), QString("人气 120000"));
        QVERIFY(introduce->topicSubName()->text().startsWith("话题介绍:大家一起来聊聊"));
        QVERIFY(introduce->isAttention());
        QCOMPARE(introduce->attentionButton()->titleForState(kit::ControlStateNormal), QString("取消关注"));
        const auto join = env->requests("getTopicJoins").value(0);
        QCOMPARE(join.queryValue("topic_id"), QString("301"));
        QCOMPARE(join.queryValue("pageidx"), QString("1"));
        QVERIFY(!introduce->topicJoinBG()->isHidden());
        QCOMPARE(introduce->joinAvatars().size(), 5);  // 13 participants, 5 fit at 320
        // The address asked for is the photo's own address with a resize suffix added, so the
        // loader fetches a small variant and not the full picture.
        QCOMPARE(kit::ImageLoader::sharedLoader().urlFor(introduce->topicImage()).toString(),
                 QString("http://127.0.0.1/photos/301.jpg@100w.jpg"));

        introduce->joinTopicButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // The clock is virtual, so the push does not finish by itself; moving it on by a second
        // completes the push before top() is read.
        env->clock.advance(1);
        auto* joins = qobject_cast<KTUserJoinTopic*>(env->top());
        QVERIFY(joins);
        QCOMPARE(joins->topicID(), QString("301"));
    }

    // A key that is absent from a given record prints as "(null)" inside the label's fixed text.
    // This differs from having no record at all, which withoutTopicInfo covers.
    void missingKeysReadAsTheyCome()
    {
        auto* introduce = openIntroduction(QJsonObject{{"topic_id", "309"}, {"isattention", "1"}});
        QCOMPARE(introduce->topicName()->text(), QString("#(null)#"));
        QCOMPARE(introduce->postCount()->text(), QString("热贴 (null)"));
        QCOMPARE(introduce->likeCount()->text(), QString("人气 (null)"));
        QCOMPARE(introduce->topicSubName()->text(), QString("话题介绍:(null)"));
        // An "isattention" of "1" in the topic record leaves the topic unfollowed, so the button
        // offers to follow. Do not read the value as a boolean.
        QVERIFY(!introduce->isAttention());
        QCOMPARE(introduce->attentionButton()->titleForState(kit::ControlStateNormal), QString("关注话题"));
        // Topic 309 has no participants: no strip, and the button keeps its place.
        QVERIFY(introduce->topicJoinBG()->isHidden());
        QCOMPARE(introduce->attentionButton()->frame().top(), 270.0);
    }

    void longIntroductionIsCapped()
    {
        QJsonObject info = env->data->infos["301"];
        // 300 wide characters need far more lines than 60 points can hold, so an exact height of
        // 60 can only come from the cap.
        info["subname"] = QString(300, QChar(0x8BDD));
        auto* introduce = openIntroduction(info);
        QCOMPARE(introduce->topicSubName()->frame().height(), 60.0);
    }

    // The strip gains its sixth avatar somewhere between 320 and 375 points, and 414 points are
    // still not enough for a seventh.
    void stripCapacity_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("capacity");
        QTest::newRow("320") << 320.0 << 5;
        QTest::newRow("375") << 375.0 << 6;
        QTest::newRow("414") << 414.0 << 6;
    }
    void stripCapacity()
    {
        QFETCH(double, width);
        QFETCH(int, capacity);
        // The width has to be set first, because joinStripCapacity is static and takes its answer
        // from the shared screen.
        kit::Screen::mainScreen().setSize(QSizeF(width, 736));
        QCOMPARE(KTTopicIntroduce::joinStripCapacity(), capacity);
        KTTopicIntroduce introduce;
        // Topic 301 has 13 participants, more than any of the capacities, so the strip must cut
        // the list down to what fits. The page is not pushed; the list is handed to it directly.
        introduce.settingJoinHereInfo(env->data->joinsOf["301"]);
        QCOMPARE(introduce.joinAvatars().size(), capacity);
        // A second call replaces the avatars of the first: one participant leaves exactly 1, not
        // capacity + 1. An empty list then hides the whole strip.
        introduce.settingJoinHereInfo(QJsonArray{env->data->joinsOf["301"].at(0)});
        QCOMPARE(introduce.joinAvatars().size(), 1);
        introduce.settingJoinHereInfo(QJsonArray{});
        QVERIFY(introduce.topicJoinBG()->isHidden());
    }

    // The button's title changes at the tap, without waiting for the server, and neither tap is
    // swallowed: two taps give two requests. The dismiss block hears nothing of the taps until the
    // page is left.
    void toggleSendsEachTapAndReportsTheLastState()
    {
        auto* introduce = openIntroduction(env->data->infos["304"]);
        QVERIFY(!introduce->isAttention());
        introduce->attentionButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(introduce->attentionButton()->titleForState(kit::ControlStateNormal), QString("取消关注"));
        introduce->attentionButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(introduce->attentionButton()->titleForState(kit::ControlStateNormal), QString("关注话题"));
        env->waitFor("attentionTopic", 2);
        QStringList operations;
        for (const auto& r : env->requests("attentionTopic")) {
            operations << r.queryValue("operate");
            QCOMPARE(r.queryValue("topic_id"), QString("304"));
        }
        // The two requests may arrive in either order, so the operations are sorted before the
        // comparison.
        operations.sort();
        QCOMPARE(operations, (QStringList{"add", "cancel"}));
        env->back();
        // One call for two taps: follow and then cancel ends at false, and only that last state is
        // reported when the page closes.
        QCOMPARE(reported, QList<bool>{false});
        QVERIFY(!env->nav->viewControllers().contains(introduce));
    }

    void withoutTopicInfo()
    {
        auto* introduce = openIntroduction(std::nullopt);
        QCOMPARE(introduce->topicName()->text(), QString());
        // Without a record the label keeps only its fixed word, with no trailing space and no
        // "(null)".
        QCOMPARE(introduce->postCount()->text(), QString("热贴"));
        QCOMPARE(introduce->topicSubName()->text(), QString("话题介绍"));
        QVERIFY(!introduce->topicSubjectImage()->image().isNull());  // the frosted placeholder
        // There is no topic id to ask with, so no participants request goes out.
        QCOMPARE(env->requests("getTopicJoins").size(), 0);
        introduce->attentionButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(introduce->isAttention());
        env->waitFor("attentionTopic", 1);
        // The follow still works without a record: the state changes and a request is sent, with a
        // topic_id that reads as empty.
        QCOMPARE(env->requests("attentionTopic").value(0).queryValue("topic_id"), QString(""));
        env->back();
        QCOMPARE(reported, QList<bool>{true});
    }

    // The two ways to fail show differently. An answer with status 500 puts its "mags" text in a
    // notice, while a dropped connection puts a fixed toast on the page's own view. The strip
    // stays hidden in both cases.
    void participantsFailures()
    {
        // Set before the page opens, since opening it already asks for the participants.
        env->communityServer.on(TopicEnvironment::community("getTopicJoins"),
                                Reply::json(QJsonObject{{"status", 500}, {"mags", "话题不存在"}}));
        auto* introduce = openIntroduction(env->data->infos["301"]);
        QCOMPARE(env->notices(), QStringList{"话题不存在"});
        QVERIFY(introduce->topicJoinBG()->isHidden());
        env->communityServer.on(TopicEnvironment::community("getTopicJoins"), Reply::drop());
        introduce->getTopicJoinListWithID("301");
        env->waitFor("getTopicJoins", 2);
        QCOMPARE(env->toasts(introduce->topicInfoBG()), QStringList{"网络不太顺畅哦~"});
        QVERIFY(introduce->topicJoinBG()->isHidden());
    }

    // Topic 301 has 13 participants served ten at a time. joinPageIndex names the page to ask for
    // next, so it reads 2 once page 1 is in; page 2 brings the remaining 3 and ends the footer.
    void participantsPageAndRefresh()
    {
        auto* joins = openJoins();
        QCOMPARE(joins->title(), QString("TA们在这里"));
        QCOMPARE(joins->joinListArray().size(), 10);
        QCOMPARE(joins->joinPageIndex(), qint64(2));
        joins->loadJoinTopicMoreInfo();
        env->waitFor("getTopicJoins", 2);
        QCOMPARE(env->requests("getTopicJoins").last().queryValue("pageidx"), QString("2"));
        QCOMPARE(joins->joinListArray().size(), 13);
        QCOMPARE(joins->joinHereTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);
        joins->joinHereTable()->refreshHeader()->beginRefreshing();
        env->waitFor("getTopicJoins", 3);
        QCOMPARE(env->requests("getTopicJoins").last().queryValue("pageidx"), QString("1"));
        // A refresh replaces the rows, so the 13 fall back to the 10 of page 1, and the footer
        // must become usable again or page 2 could not be reached any more.
        QCOMPARE(joins->joinListArray().size(), 10);
        QCOMPARE(joins->joinPageIndex(), qint64(2));
        QCOMPARE(joins->joinHereTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::Idle);
        // Rows: the badge and the follow button by relation ("0", "1", "2", "3", "-1", ...).
        QCOMPARE(joinCell(joins, 0)->attention()->tag(), 8000);
        QVERIFY(!joinCell(joins, 0)->attention()->isHidden());
        // Row 1 is already followed and row 4 is the user's own entry, so neither offers the
        // follow button.
        QVERIFY(joinCell(joins, 1)->attention()->isHidden());
        QVERIFY(joinCell(joins, 4)->attention()->isHidden());
        // A space stands before the age here. The record without a sex in
        // participantRecordReadsEveryKeyAsText gives the bare number.
        QCOMPARE(joinCell(joins, 0)->sexAndAge()->titleForState(kit::ControlStateNormal), QString(" 18"));
        QCOMPARE(joins->heightForRowAtIndexPath(joins->joinHereTable(), {0, 0}), 61.0);
    }

    void participantsEmptyAndRefused()
    {
        env->data->joinsOf["301"] = QJsonArray();
        auto* joins = openJoins();
        QCOMPARE(joins->joinListArray().size(), 0);
        // An empty first page is a good answer with nothing after it, so the footer ends at once.
        QCOMPARE(joins->joinHereTable()->loadMoreFooter()->state(), kit::LoadMoreFooter::NoMoreData);
        env->communityServer.on(TopicEnvironment::community("getTopicJoins"),
                                Reply::json(QJsonObject{{"status", 500}, {"mags", "稍后再试"}}));
        joins->loadJoinTopicData();
        env->waitFor("getTopicJoins", 2);
        QCOMPARE(env->notices(), QStringList{"稍后再试"});
        env->communityServer.on(TopicEnvironment::community("getTopicJoins"), Reply::drop());
        joins->loadJoinTopicData();
        env->waitFor("getTopicJoins", 3);
        QCOMPARE(env->toasts(joins->viewBG()), QStringList{"网络不太顺畅哦~"});
    }

    // "relation" is what the server says before the tap and "shown" is the row's value after it.
    // "request" is the last part of the account path, empty when nothing may be sent. "notice" is
    // the expected chat_follow_status; -9 is only this table's mark for no chat message.
    void participantFollows_data()
    {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("notice");
        QTest::newRow("none") << "0" << true << "1"
                              << "follow" << 1;
        // Following somebody who already follows the user announces 3 instead of 1, while the row
        // itself still turns to "1".
        QTest::newRow("follows me") << "2" << true << "1"
                                    << "follow" << 3;
        QTest::newRow("both") << "3" << true << "0"
                              << "cancelfollow" << -9;
        // An unknown relation counts as not followed, so the tap follows.
        QTest::newRow("(null) follows") << "(null)" << true << "1"
                                        << "follow" << 1;
        QTest::newRow("self") << "-1" << true << "-1"
                              << "" << -9;
        // Without a network the tap changes nothing: the row stays at "0" and no request leaves.
        QTest::newRow("no network") << "0" << false << "0"
                                    << "" << -9;
    }
    void participantFollows()
    {
        QFETCH(QString, relation);
        QFETCH(bool, reachable);
        QFETCH(QString, shown);
        QFETCH(QString, request);
        QFETCH(int, notice);
        QJsonArray list{fixtures::topicJoin("j0", "参与者", relation)};
        // The text "(null)" is not served; it is what the record reads when "isattention" is
        // absent, so this case leaves the key out.
        if (relation == "(null)")
            list = QJsonArray{QJsonObject{{"userid", "j0"}, {"nickname", "参与者"}}};
        env->data->joinsOf["301"] = list;
        auto* joins = openJoins();
        // Set after the list has loaded, so that only the tap meets the missing network.
        kit::Reachability::shared().setFake(reachable);
        joinCell(joins, 0)->attention()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(joins->joinListArray().at(0)->attention, shown);
        // The tap changes attention alone. attentionStatus keeps the relation as loaded, so the
        // two may differ afterwards.
        QCOMPARE(joins->joinListArray().at(0)->attentionStatus, relation);
        // Cancelling shows the same toast as following. The user's own row shows none.
        QCOMPARE(env->toasts(joins->viewBG()), relation == "-1" ? QStringList()
                                               : reachable      ? QStringList{"关注成功"}
                                                           : QStringList{"关注失败，请检查网络设置!"});
        if (!request.isEmpty())
            QCOMPARE(env->account.waitForRequest("/app/wifi/user/" + request).queryValue("uuid"),
                     QString("j0"));
        if (request == "follow")
            env->account.waitForRequest("/app/wifi/user/getchatuserinfo");
        // The checks below also expect zero requests and zero messages, which means something only
        // once everything pending has finished.
        env->waitForAll();
        QCOMPARE(env->account.requests("/app/wifi/user/follow").size(), request == "follow" ? 1 : 0);
        const auto sent = env->chat().sentMessages();
        QCOMPARE(sent.size(), notice == -9 ? 0 : 1);
        if (!sent.isEmpty()) {
            // The chat name is the participant's user id with "kt_" in front: j0 becomes kt_j0.
            QCOMPARE(sent[0]->to(), QString("kt_j0"));
            QCOMPARE(sent[0]->ext().value_or(QJsonObject()).value("chat_follow_status").toInt(), notice);
            QCOMPARE(sent[0]->ext().value_or(QJsonObject()).value("chat_follow_type").toInt(), 1);
        }
    }

    // The follow's answer is held back while a second tap cancels it. When the answer comes at
    // last the row reads "0" again, so the other user must not be told of a follow that no longer
    // stands.
    void participantSecondTapBeforeTheAnswerSendsNoNotice()
    {
        env->data->joinsOf["301"] = QJsonArray{fixtures::topicJoin("j0", "参与者", "0")};
        env->account.on("/app/wifi/user/follow", Reply::hold(Reply::json(QJsonObject{{"Result", 0}})));
        auto* joins = openJoins();
        kit::Button* follow = joinCell(joins, 0)->attention();
        follow->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->account.waitForRequest("/app/wifi/user/follow");
        follow->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(joins->joinListArray().at(0)->attention, QString("0"));
        env->account.waitForRequest("/app/wifi/user/cancelfollow");
        env->account.release();
        // The follow's answer still leads to the user info request. Waiting for it shows that the
        // flow got that far, so the empty message list is not just a flow that stopped early.
        env->account.waitForRequest("/app/wifi/user/getchatuserinfo");
        env->waitForAll();
        QVERIFY(env->chat().sentMessages().isEmpty());
    }

    void participantRecordReadsEveryKeyAsText()
    {
        // Numbers in the JSON turn into text (2 becomes "2") and absent keys into "(null)". Both
        // attention and attentionStatus start out from the one key "isattention".
        const auto item = KTUserJoinListItem::detailModelWithDict(QJsonObject{
            {"avatar", "http://a/1.jpg"}, {"nickname", "小明"}, {"isattention", 2}, {"age", 100}});
        QCOMPARE(item->attention, QString("2"));
        QCOMPARE(item->attentionStatus, QString("2"));
        QCOMPARE(item->age, QString("100"));
        QCOMPARE(item->sex, QString("(null)"));
        QCOMPARE(item->userID, QString("(null)"));
        KTUserJoinCell cell;
        cell.setListItem(item);
        QCOMPARE(cell.sexAndAge()->titleForState(kit::ControlStateNormal), QString("100"));
        QCOMPARE(cell.sexAndAge()->backgroundColor(), QColor(239, 195, 129));
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included here, after
// the class definition.
KT_TEST(TestKTTopicIntroduce)
#include "tst_KTTopicIntroduce.moc"
