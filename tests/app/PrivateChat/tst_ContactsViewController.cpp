/*
 * Drives the followed-people screen against a scripted account server. A test scripts the reply
 * for a request path, opens the screen, waits until the requests are answered, and then reads the
 * list model, the table and the notices, toasts or hints that were shown. A special reply must be
 * scripted before the screen opens, because opening it already sends the follow-list request. The
 * last good reply is also kept in user defaults, which outlive the environment, so that cached
 * copy is state the tests have to set up and clear themselves.
 */
#include "PeopleEnvironment.h"

#include "Common/KTUtility.h"
#include "PrivateChat/SubClass/ContactsViewController.h"
#include "PrivateChat/SubClass/KTContactsModel.h"
#include "PrivateChat/SubClass/KTOfficialMessage.h"
#include "Profile/KTUserInfo.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "support/TestRegistry.h"
#include "support/fixtures/PeopleFixtures.h"

#include <QJsonArray>
#include <QTest>

using kt::test::PeopleEnvironment;
using kt::test::Reply;

namespace {

// The nickname is a QJsonValue and not a QString so that a row can also pass a JSON null, which
// the grouping and cache tests need.
QJsonObject listedPerson(const QString& uuid, const QJsonValue& nickname)
{
    return {{"uuid", uuid}, {"nickname", nickname}, {"follow_status", 1}};
}

// A reply with Result 0, the one answer the screen accepts as a new list; answers() checks that
// others leave the old list standing.
QJsonObject ok(const QJsonArray& people, const QJsonArray& systems = {})
{
    return {{"Result", 0}, {"userlist", people}, {"systemlist", systems}};
}

// Where each listed person is, as "title:name".
QStringList filed(const KTContactsList& list)
{
    QStringList out;
    // A group beyond the last title is printed as "(extra):name", so a person filed there shows up
    // as a failed comparison and not as an out-of-range read.
    for (int g = 0; g < list.dataSource.size(); ++g)
        for (const auto& p : list.dataSource[g])
            out << list.sectionTitles.value(g, QStringLiteral("(extra)")) + ":" + p->nickName();
    return out;
}

// Ids in the order of the flat contactsSource, whereas filed() walks the letter groups. Comparing
// the flat list checks what was loaded or removed, independent of the sections.
QStringList uuids(const KTContactsList& list)
{
    QStringList out;
    for (const auto& p : list.contactsSource)
        out << p->buddyUUID();
    return out;
}

}  // namespace

// Qt Test runs init() and cleanup() around every data row, so each row works on its own
// environment and its own screen.
class TestContactsViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;
    // A QPointer turns null when the screen is destroyed, so it cannot dangle after the
    // environment has been taken down.
    QPointer<ContactsViewController> screen;

    // Showing the screen starts the load. Only what is ready without a reply, such as the cached
    // list, can be checked right after this returns; anything else needs settled() or a QTRY
    // check.
    ContactsViewController* open()
    {
        screen = new ContactsViewController;
        env->show(screen);
        return screen;
    }
    // Waits until every follow-list request sent so far has been answered.
    void settled(int requests)
    {
        // The order matters: before the first request is sent the activity indicator is off as
        // well, so checking it first would pass at once. Counting the requests comes first, then
        // the indicator going off shows that the answers are in.
        env->waitFor("getfollowlist", requests);
        QTRY_VERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        env->settle();
    }
    kit::TableView* table() { return screen->tableView(); }

private slots:
    void init() { env = std::make_unique<PeopleEnvironment>(); }
    void cleanup()
    {
        // Resetting the environment does not clear user defaults. Without the removal below, the
        // next test would open with this test's people as its cached list.
        env.reset();
        KTUtility::removeObjectForKey(QStringLiteral("kKTContactsDataDic13800138000"));
    }

    // Each row lists one person and gives the "title:name" expected for them. A name is filed
    // under the first letter of its Latin or pinyin form, in upper case; whatever yields no letter
    // goes under "#".
    void grouping_data()
    {
        QTest::addColumn<QJsonValue>("nickname");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("where");
        QTest::newRow("lower-case Latin") << QJsonValue("amy") << "u"
                                          << "A:amy";
        QTest::newRow("a digit first") << QJsonValue("007特工") << "u"
                                       << "#:007特工";
        QTest::newRow("an empty pinyin") << QJsonValue("·") << "u"
                                         << "#:·";
        QTest::newRow("张三") << QJsonValue("张三") << "u"
                              << "Z:张三";
        QTest::newRow("a level-2 name") << QJsonValue("亓官雨") << "u"
                                        << "Q:亓官雨";
        // An empty nickname is replaced by the id from its 15th character on: 14 digits are
        // skipped here and "wangwu" is left, which files under W. The next row leaves "567890" in
        // the same way, and a digit goes under "#".
        QTest::newRow("empty name, 20-character id") << QJsonValue("") << "12345678901234wangwu"
                                                     << "W:wangwu";
        QTest::newRow("empty name, digits") << QJsonValue("") << "12345678901234567890"
                                            << "#:567890";
        // An id of 3 characters has nothing after the 14th, so the name stays empty and the person
        // is still listed, under "#".
        QTest::newRow("empty name, short id") << QJsonValue("") << "123"
                                              << "#:";
        QTest::newRow("no name") << QJsonValue(QJsonValue::Null) << "u"
                                 << "#:";
    }
    void grouping()
    {
        QFETCH(QJsonValue, nickname);
        QFETCH(QString, uuid);
        QFETCH(QString, where);
        env->account.on(env->path("getfollowlist"), Reply::json(ok({listedPerson(uuid, nickname)})));
        open();
        settled(1);
        QCOMPARE(filed(screen->list()), QStringList{where});
        // The number of groups stays at 28 even with a single person; empty groups are kept, so a
        // section number means the same letter for every list.
        QCOMPARE(screen->list().dataSource.size(), 28);
    }

    // Tells "nothing loaded yet" from "loaded, but nobody there": the table has 1 section while
    // the answer is outstanding and 29 once an empty list has arrived.
    void sectionsBeforeAndAfterAnEmptyList()
    {
        env->account.on(env->path("getfollowlist"), Reply::hold(Reply::json(ok({}))));
        open();
        QCOMPARE(table()->numberOfSections(), 1);
        // From here on the path answers at once; release() then lets the held reply go. Left on
        // hold, any further request would keep the indicator on and settled() would time out.
        env->account.on(env->path("getfollowlist"), Reply::json(ok({})));
        env->account.release();
        settled(1);
        // 29 is section 0 for the system accounts plus the 28 groups. None of them has people, so
        // every header must have height 0 and leave no bare titles on the screen.
        QTRY_COMPARE(table()->numberOfSections(), 29);
        for (int s = 0; s < 29; ++s)
            QCOMPARE(screen->heightForHeaderInSection(table(), s), 0.0);
    }

    // Uses the environment's own reply, with nothing scripted here. The counts 3 and 21 therefore
    // depend on the shared fixtures and change with them.
    void fixtureListFilesEveryone()
    {
        open();
        settled(1);
        const KTContactsList& list = screen->list();
        QCOMPARE(list.systemSource.size(), 3);
        QCOMPARE(list.contactsSource.size(), 21);
        QCOMPARE(table()->numberOfRowsInSection(0), 3);
        QVERIFY(filed(list).contains("Z:张三"));
        QVERIFY(filed(list).contains("#:000000123456"));
        // Section 0 holds the system accounts, so a letter's section is its place in the alphabet:
        // Z is 26 and E is 5. A header is 20 high when its group has people and 0 when it has
        // none.
        QCOMPARE(screen->heightForHeaderInSection(table(), 26), 20.0);  // "Z"
        QCOMPARE(screen->heightForHeaderInSection(table(), 5), 0.0);    // "E": nobody
        QCOMPARE(screen->list().dataLetterArray().first(), "A");
    }

    // The cache shows first, then the server's list replaces it; a reply holding JSON
    // nulls is kept as it came and reads back with the same texts.
    void cacheFirstThenServer()
    {
        QJsonObject cached = ok({listedPerson("c1", "缓存")});
        KTUtility::setUserDefaults(cached, QStringLiteral("kKTContactsDataDic13800138000"));
        QJsonObject withNulls = ok({listedPerson("s1", "李四"), listedPerson("s2", QJsonValue::Null)});
        withNulls.insert("msg", QJsonValue::Null);
        // The reply is held so that the cached list can be seen on its own; an immediate answer
        // could replace "c1" before the check.
        env->account.on(env->path("getfollowlist"), Reply::hold(Reply::json(withNulls)));
        open();
        // A plain comparison without waiting: the cached list has to be in place by the time the
        // screen is open.
        QCOMPARE(uuids(screen->list()), QStringList{"c1"});
        env->account.on(env->path("getfollowlist"), Reply::json(withNulls));
        env->account.release();
        QTRY_COMPARE(uuids(screen->list()), (QStringList{"s1", "s2"}));
        settled(1);
        const QJsonValue stored = KTUtility::getUserDefaults(QStringLiteral("kKTContactsDataDic13800138000"));
        // The whole reply is stored, including the null "msg" and the null nickname, and not just
        // the people read from it.
        QCOMPARE(stored, QJsonValue(withNulls));
        const QStringList fresh = filed(screen->list());
        screen->reloadDataSource();
        QCOMPARE(filed(screen->list()), fresh);
    }

    // Every row starts with "c1" in the cache. The column "cached" says whether the reply took the
    // place of that stored copy; only Result 0 does, and in the other rows "c1" stays both listed
    // and stored.
    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<bool>("cached");
        QTest::newRow("Result 0") << "ok" << QStringList{"n1"} << QStringList() << QStringList() << true;
        // This reply does carry a userlist with "n1", yet without a Result it is not taken over,
        // and its msg is shown as a notice.
        QTest::newRow("no Result") << "missing" << QStringList{"c1"} << QStringList{"没有结果"}
                                   << QStringList() << false;
        QTest::newRow("Result 5") << "5" << QStringList{"c1"} << QStringList{"出错了"} << QStringList()
                                  << false;
        // A JSON array in place of an object is passed over silently: no notice, no toast, and the
        // old list stays.
        QTest::newRow("not a dictionary")
            << "list" << QStringList{"c1"} << QStringList() << QStringList() << false;
        // A failed transfer shows a toast, not a notice. The text ends in a blank, which belongs
        // to the comparison.
        QTest::newRow("transfer failure")
            << "drop" << QStringList{"c1"} << QStringList() << QStringList{"网络不太顺畅哦~ "} << false;
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, notices);
        QFETCH(QStringList, toasts);
        QFETCH(bool, cached);
        const QJsonObject cache = ok({listedPerson("c1", "缓存")});
        KTUtility::setUserDefaults(cache, QStringLiteral("kKTContactsDataDic13800138000"));
        Reply reply = Reply::json(ok({listedPerson("n1", "新")}));
        if (kind == "missing")
            reply = Reply::json(
                QJsonObject{{"msg", "没有结果"}, {"userlist", QJsonArray{listedPerson("n1", "新")}}});
        else if (kind == "5")
            reply = Reply::json(QJsonObject{{"Result", 5}, {"msg", "出错了"}});
        else if (kind == "list")
            reply = Reply::json(QJsonArray{1, 2});
        else if (kind == "drop")
            reply = Reply::drop();
        env->account.on(env->path("getfollowlist"), reply);
        open();
        // Opening the screen leads to two requests, and both must be answered before the lists are
        // read. The same message can therefore appear twice, which is why duplicates are dropped
        // before comparing.
        settled(2);
        QCOMPARE(uuids(screen->list()), listed);
        QStringList shown = env->notices();
        shown.removeDuplicates();
        QCOMPARE(shown, notices);
        shown = env->toasts();
        shown.removeDuplicates();
        QCOMPARE(shown, toasts);
        const QJsonValue stored = KTUtility::getUserDefaults(QStringLiteral("kKTContactsDataDic13800138000"));
        // If the stored value still equals the old cache, the reply was not saved, so the
        // comparison must come out as the opposite of "cached".
        QCOMPARE(stored == QJsonValue(cache), !cached);
    }

    // Result -2 is treated apart from other failures: notices appear first, and the log-in screen
    // is presented only after a delay.
    void expiredTokenLeadsToLogIn()
    {
        env->account.on(env->path("getfollowlist"),
                        Reply::json(QJsonObject{{"Result", -2}, {"msg", "请重新登录"}}));
        open();
        env->waitFor("getfollowlist", 1);
        QTRY_VERIFY(env->notices().size() >= 2);
        QVERIFY(!env->window->rootViewController()->presentedViewController());
        // Moves the test clock past the delay without waiting in real time. The check just above
        // shows that nothing was presented before this.
        env->clock.advance(1.6);
        env->settle();
        kit::ViewController* presented = env->tabs->presentedViewController();
        QVERIFY(presented);
    }

    // The column "value" is the chat partner's id when the official-message screen opens and the
    // user id when a profile opens. An empty "opened" means that the tap must not push anything.
    void taps_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("value");
        QTest::newRow("msgpush") << 0 << 0 << "KTOfficialMessage" << kt::test::fixtures::kOfficialImcloudid;
        QTest::newRow("system") << 0 << 1 << "KTUserInfo"
                                << "10000000000000000000000002";
        QTest::newRow("another type") << 0 << 2 << QString() << QString();
        QTest::newRow("a person") << 26 << 0 << "KTUserInfo"
                                  << "20151201000000000010";  // 张三
    }
    void taps()
    {
        QFETCH(int, section);
        QFETCH(int, row);
        QFETCH(QString, opened);
        QFETCH(QString, value);
        open();
        settled(1);
        // The depth is taken before the tap, so the row without a target can show that the
        // navigation stack did not grow.
        const int before = int(env->nav->viewControllers().size());
        screen->didSelectRowAtIndexPath(table(), {section, row});
        env->settle();
        if (opened.isEmpty()) {
            QCOMPARE(env->nav->viewControllers().size(), before);
            return;
        }
        kit::ViewController* top = env->nav->topViewController();
        QCOMPARE(top->className(), opened);
        QVERIFY(top->hidesBottomBarWhenPushed());
        // The class name has been compared already; the cast only picks which screen's fields to
        // read.
        if (auto* official = qobject_cast<KTOfficialMessage*>(top)) {
            QCOMPARE(official->chatter(), value);
            QCOMPARE(official->conversationType(), 0);
        } else {
            QCOMPARE(qobject_cast<KTUserInfo*>(top)->UUID(), value);
        }
    }

    // The strip's buttons are found by tag, which is 2000 plus the section: 2000 goes to the top,
    // 2005 to E and 2026 to Z.
    void indexStrip()
    {
        open();
        settled(1);
        auto* up = qobject_cast<kit::Button*>(screen->letterView()->viewWithTag(2000));
        auto* e = qobject_cast<kit::Button*>(screen->letterView()->viewWithTag(2005));
        auto* z = qobject_cast<kit::Button*>(screen->letterView()->viewWithTag(2026));
        QVERIFY(up && e && z);
        z->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // Lets the scroll run to its end on the test clock; the offset read before that could be a
        // value from the middle of the movement.
        env->clock.advance(1);
        const double atZ = table()->contentOffset().y();
        QVERIFY(atZ > 0);
        e->sendActionsForControlEvents(kit::ControlEventTouchUpInside);  // nobody under "E"
        env->clock.advance(1);
        // A letter without people leaves the table where it was, so the offset must equal the one
        // reached with Z exactly.
        QCOMPARE(table()->contentOffset().y(), atZ);
        up->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->clock.advance(1);
        // The target is the first row of section 0, so the offset is compared with that row's top
        // and not with a fixed 0.
        QCOMPARE(table()->contentOffset().y(), table()->rectForRowAtIndexPath({0, 0}).top());
    }

    void unfollow_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("success") << "ok" << true;
        QTest::newRow("refusal") << "refused" << false;
        QTest::newRow("transfer failure") << "drop" << false;
    }
    void unfollow()
    {
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        // Two of the three people share the section for Z: z1 is row 0 and z2 is row 1. Removing
        // one must leave the other in place, and a1 untouched in another section.
        env->account.on(env->path("getfollowlist"),
                        Reply::json(ok({listedPerson("a1", "阿明"), listedPerson("z1", "张三"),
                                        listedPerson("z2", "周杰")})));
        env->account.on(env->path("cancelfollow"),
                        answer == "ok"        ? Reply::json(QJsonObject{{"Result", 0}})
                        : answer == "refused" ? Reply::json(QJsonObject{{"Result", 3}, {"msg", "不行"}})
                                              : Reply::drop());
        open();
        settled(1);
        // Goes through the table's own delete button, so the route from the swipe to the request
        // is covered too. The later test calls commitEditingStyle() directly.
        QVERIFY(table()->openDeleteConfirmation({26, 0}));
        qobject_cast<kit::Button*>(table()->deleteConfirmationButton())
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(env->account.waitForRequest(env->path("cancelfollow")).queryValue("uuid"), "z1");
        if (removed) {
            // The person disappears only after the server has agreed, and section 26 goes from 2
            // rows to 1.
            QTRY_COMPARE(uuids(screen->list()), (QStringList{"a1", "z2"}));
            QCOMPARE(table()->numberOfRowsInSection(26), 1);
            QCOMPARE(table()->lastRowAnimation(), kit::TableView::RowAnimationFade);
        } else {
            // A refusal and a lost connection look the same to the user: one hint, and the list
            // keeps all three people.
            QTRY_COMPARE(env->hints(), QStringList{"删除失败"});
            QCOMPARE(uuids(screen->list()), (QStringList{"a1", "z1", "z2"}));
        }
        // People can be deleted by swiping, the system accounts in section 0 cannot. Row {26, 0}
        // exists in every case, as z2 moves up when z1 is gone.
        QVERIFY(screen->canEditRowAtIndexPath(table(), {26, 0}));
        QVERIFY(!screen->canEditRowAtIndexPath(table(), {0, 0}));
    }

    // A load that lands between the swipe and its answer moves the person: the answer
    // takes away that person, wherever they now are, and nobody else.
    void unfollowAfterALoadInBetween()
    {
        env->account.on(env->path("getfollowlist"),
                        Reply::json(ok({listedPerson("z1", "张三"), listedPerson("z2", "周杰")})));
        // The unfollow answer is held back so that a new list can arrive while the request is
        // still open.
        env->account.on(env->path("cancelfollow"), Reply::hold(Reply::json(QJsonObject{{"Result", 0}})));
        open();
        settled(1);
        screen->commitEditingStyle(table(), kit::TableViewCell::EditingStyleDelete, {26, 1});  // 周杰
        env->account.waitForRequest(env->path("cancelfollow"));
        // z1 is gone, and a1 and z3 are new. The row that was swiped no longer says reliably who
        // was meant; only the id z2 does.
        env->account.on(env->path("getfollowlist"),
                        Reply::json(ok({listedPerson("a1", "阿明"), listedPerson("z2", "周杰"),
                                        listedPerson("z3", "赵磊")})));
        screen->reloadInterfaceDataSource();
        // The new list must have landed before the answer is released, or the test would not cover
        // the case it is for.
        QTRY_COMPARE(uuids(screen->list()).size(), 3);
        env->account.release(env->path("cancelfollow"));
        QTRY_COMPARE(uuids(screen->list()), (QStringList{"a1", "z3"}));
        QCOMPARE(table()->numberOfRowsInSection(26), 1);
        // A second swipe takes away its own person only.
        screen->commitEditingStyle(table(), kit::TableViewCell::EditingStyleDelete, {26, 0});
        // The count includes the first unfollow, so waiting for 2 means waiting for the request of
        // this second swipe.
        env->account.waitForRequest(env->path("cancelfollow"), 2);
        env->account.release(env->path("cancelfollow"));
        QTRY_COMPARE(uuids(screen->list()), (QStringList{"a1"}));
    }

    // Two events besides opening load the list again: a change of the blocked list and coming back
    // from a pushed screen. Requests are counted from "before", since opening has already sent
    // some.
    void blockedListAndAppearancesLoadFromTheServer()
    {
        open();
        settled(1);
        const int before = int(env->requests("getfollowlist").size());
        screen->didUpdateBlockedList({});
        env->waitFor("getfollowlist", before + 1);
        env->push(new KTUserInfo);
        env->nav->popViewControllerAnimated(false);
        env->settle();
        env->waitFor("getfollowlist", before + 2);
        QCOMPARE(screen->transformType(), 2);
    }

    // Calls the sheet's handler directly. Button 1 blocks the person at the long-press index and
    // button 0 cancels; without an index, button 1 does nothing.
    void blockingFromTheUnreachedSheet()
    {
        env->account.on(env->path("getfollowlist"), Reply::json(ok({listedPerson("z1", "张三")})));
        open();
        settled(1);
        screen->actionSheet_clickedButtonAtIndex(1, 0);  // nothing chosen: nothing sent
        screen->setCurrentLongPressIndex(kit::IndexPath{26, 0});
        screen->actionSheet_clickedButtonAtIndex(0, 0);  // cancel
        QCOMPARE(env->requests("defriend").size(), 0);
        env->account.on(env->path("defriend"), Reply::json(QJsonObject{{"Result", 4}}));
        // Cancelling has not cleared the chosen index, so this tap does act on z1. The server
        // refuses with Result 4, so a hint appears and the person stays.
        screen->actionSheet_clickedButtonAtIndex(1, 0);
        QTRY_VERIFY(env->hints().contains("拉黑失败"));
        QCOMPARE(uuids(screen->list()), QStringList{"z1"});
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included here, after the
// class definition.
KT_TEST(TestContactsViewController)
#include "tst_ContactsViewController.moc"
