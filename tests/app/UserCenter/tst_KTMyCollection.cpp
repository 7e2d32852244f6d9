/*
 * Drives the list of saved posts against fake servers and checks its measurements, paging, empty
 * states, long press and removal. `open` registers an answer for the list request, pushes the
 * screen and waits until the first page has been asked for. After that a test changes the standing
 * answer, acts on the screen and waits for the running count of list requests to reach the next
 * number. An answer has to be registered before the action that asks for it, and a row has to be
 * pressed before `confirmRemoval`, which works on the pressed post.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "UserCenter/KTMyCollection.h"
#include "UserCenter/KTMyCollectionCell.h"
#include "UserCenter/KTMyCollectionModel.h"
#include "UserCentreEnvironment.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "support/TablePress.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>
#include <ctime>

using namespace kt::test;

namespace {

// The attachment key is left out altogether unless a picture is wanted, so a post without a
// picture is tested with the key absent, not with an empty array.
QJsonObject post(int id, bool picture = false, const QString& content = "好帖", const QString& url = "")
{
    QJsonObject o{{"id", QString::number(id)},
                  {"userid", "7"},
                  {"nickname", "小红"},
                  {"avatar", "http://a.test/a.jpg"},
                  {"content", content},
                  {"addtime", 1700000000},
                  {"url", url}};
    if (picture)
        o.insert("attachment", QJsonArray{QJsonObject{{"filepath", "http://a.test/p.jpg"}}});
    return o;
}

// Ids run upward from `from`: posts(11, 2) gives 11 and 12, so a second page can follow posts(1,
// 10) without repeating an id.
QJsonArray posts(int from, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(post(from + i));
    return list;
}

// The array sits two levels down, at objlist.lists. With an empty array this is still a successful
// answer, a different case from a failed load.
QJsonObject page(const QJsonArray& list)
{
    return {{"status", 200}, {"objlist", QJsonObject{{"lists", list}}}};
}

}  // namespace

class TestKTMyCollection : public QObject {
    Q_OBJECT
    std::unique_ptr<UserCentreEnvironment> env;
    // Goes null by itself when the screen is destroyed; the tests push the screen and never delete
    // it.
    QPointer<KTMyCollection> screen;
    const QString list = "/Interfaces/Appv27/getPrivatePostList";
    const QString collection = "/Interfaces/Appv27/collection";

    // The answer given here stays in place for later list requests too, until a test registers
    // another.
    void open(const Reply& first)
    {
        env->communityServer.on(list, first);
        env->showInNavigation(new kit::ViewController);
        screen = new KTMyCollection;
        env->push(screen);
        env->waitFor(env->communityServer, list);
        env->settle();
    }
    // Keeps the list's order, so one comparison checks both which posts are there and where they
    // stand.
    QStringList ids()
    {
        QStringList out;
        for (const auto& record : screen->dataArray())
            out << record->invitationID;
        return out;
    }
    // Walks the two steps of a removal by calling the screen's callbacks directly: button 1 of the
    // action sheet must bring up the alert tagged kDeleteAlertTag, and button 1 of that alert
    // confirms. The sheet is passed as null, so the screen has to work from the index.
    void confirmRemoval()
    {
        screen->KTActionSheet_clickedButtonAtIndex(nullptr, 1);
        KTAlertView* dialog = env->dialog(KTMyCollection::kDeleteAlertTag);
        QVERIFY(dialog);
        screen->KTAlertView_withButtonIndex(dialog, 1);
    }

private slots:
    void initTestCase()
    {
        // The expected dates are Shanghai dates. The posts' addtime, 1700000000, is 22:13 on 14
        // November 2023 in UTC but 06:13 on the 15th in Shanghai. tzset makes the C library take
        // up the changed variable.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    // Qt Test calls this before each test function and each data row, so request counts start
    // again from zero.
    void init() { env = std::make_unique<UserCentreEnvironment>(); }
    void cleanup() { env.reset(); }

    void recordAndRow_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("320") << 320.0;
        QTest::newRow("375") << 375.0;
    }
    void recordAndRow()
    {
        QFETCH(double, width);
        kit::Screen::mainScreen().setSize(QSizeF(width, 568));
        // Some lengths scale with the width and others are fixed. At 320, k is 1, P is 60 and the
        // cell is 110 high; at 375, k is 1.171875, P is 71 and the cell is 129.59375 high.
        const double k = width / 320, P = (width - 20) / 5;
        KTMyCollectionModel withPicture;
        // Three hundred characters would need more room than the picture has, so the text height
        // is held to the picture's height.
        withPicture.setDataInfo(post(1, true, QString(300, u'长')));
        QCOMPARE(withPicture.picterButtonHeight(), float(P));
        QCOMPARE(withPicture.textHeight(), float(P));
        QCOMPARE(withPicture.cellHeight(), float(P + 50 * k));
        QCOMPARE(withPicture.attachmentIndexZero, QString("http://a.test/p.jpg"));
        QCOMPARE(withPicture.addTime, QString("2023-11-15"));

        KTMyCollectionModel textOnly;
        QJsonObject bare = post(2, false, "", "http://l.test");
        // A missing addtime counts as 0, which is 08:00 on 1 January 1970 in Shanghai. A missing
        // avatar must leave a null string.
        bare.remove("addtime");
        bare.remove("avatar");
        textOnly.setDataInfo(bare);
        QCOMPARE(textOnly.addTime, QString("1970-01-01"));
        QCOMPARE(textOnly.picterButtonHeight(), 0.0f);
        QVERIFY(textOnly.avatorUrl.isNull());

        KTMyCollectionCell cell;
        cell.setPicterButtonHeith(0, textOnly.textHeight(), textOnly.avatorUrl, textOnly.nickName,
                                  textOnly.addTime, textOnly.content, textOnly.attachmentIndexZero,
                                  textOnly.url);
        // Without a picture the text begins at the margin of 10 and takes the whole width less
        // both margins.
        QCOMPARE(cell.contentLabel()->frame().left(), 10.0);
        QCOMPARE(cell.contentLabel()->frame().width(), width - 20);
        // The link mark takes the empty text's place.
        QVERIFY(!cell.urlButton()->isHidden());
        QCOMPARE(cell.urlButton()->frame().topLeft(), cell.contentLabel()->frame().topLeft());
        // A long text hides it.
        cell.setPicterButtonHeith(P, P, "x", "n", "d", QString(300, u'长'), "p", "http://l.test");
        QVERIFY(cell.urlButton()->isHidden());
        // Only the top edge scales: it is 45 at width 320 and 52.734375 at 375, while the left
        // margin stays 10.
        QCOMPARE(cell.picterButton()->frame(), QRectF(10, 45 * k, P, P));
        // The size was set on the shared main screen, so it is put back for the tests that follow.
        kit::Screen::mainScreen().setSize(kit::Screen::kSize40);
    }

    void pagingAndEmptyStates()
    {
        // Queued ahead of the standing answer that `open` registers: the first request gets ten
        // posts, and the next one gets posts 11 and 12.
        env->communityServer.once(list, Reply::json(page(posts(1, 10))));
        open(Reply::json(page(posts(11, 2))));
        const RecordedRequest first = env->communityServer.requests(list).first();
        QCOMPARE(first.queryValue("operate"), QString("collection"));
        QCOMPARE(first.queryValue("pageidx"), QString("1"));
        QCOMPARE(first.queryValue("userid"), QString(UserCentreEnvironment::kMe));
        QCOMPARE(ids().size(), 10);
        // A page of ten leaves the footer idle, ready to load more. The page of two that follows
        // ends the list.
        QCOMPARE(screen->paging().footer(), KTPagedListCore::Footer::Idle);
        screen->loadMoreData();
        // The number is the total of list requests since the test began, not the requests still to
        // come; that is why it climbs to 3 and 4 further down.
        env->waitFor(env->communityServer, list, 2);
        QCOMPARE(env->communityServer.requests(list).last().queryValue("pageidx"), QString("2"));
        QCOMPARE(ids().size(), 12);
        QCOMPARE(screen->paging().footer(), KTPagedListCore::Footer::NoMoreData);
        QVERIFY(!screen->isShowingEmptyState());
        // A refused refresh keeps the rows and says why.
        env->communityServer.on(list, Reply::json(QJsonObject{{"status", 400}, {"mags", "忙"}}));
        screen->refreshData();
        env->waitFor(env->communityServer, list, 3);
        // The wording comes from the answer's mags field.
        QCOMPARE(env->notices(), QStringList{"忙"});
        QCOMPARE(ids().size(), 12);
        QVERIFY(!screen->isShowingEmptyState());
        // An empty first page: the empty state.
        env->communityServer.on(list, Reply::json(page({})));
        screen->refreshData();
        env->waitFor(env->communityServer, list, 4);
        // A refresh replaces both loaded pages, so twelve posts become none.
        QCOMPARE(ids().size(), 0);
        QTRY_VERIFY(screen->isShowingEmptyState());
        QCOMPARE(screen->emptyLabel()->text(), QString("收藏感兴趣的热聊!"));
        QVERIFY(!screen->listTable()->isScrollEnabled());
    }

    void failedFirstLoad()
    {
        open(Reply::drop());
        // A broken transfer shows a toast with the screen's own wording, unlike a refused answer,
        // which shows the server's text as a notice.
        QTRY_COMPARE(env->toasts(), QStringList{"网络不太顺畅哦~"});
        QVERIFY(screen->isShowingEmptyState());
        QCOMPARE(screen->emptyLabel()->text(), QString("加载失败，请重试！"));
        // Once posts came, the failure is over: a list emptied later says it is empty.
        env->communityServer.on(list, Reply::json(page(posts(1, 1))));
        screen->refreshData();
        env->waitFor(env->communityServer, list, 2);
        QTRY_VERIFY(!screen->isShowingEmptyState());
        env->communityServer.on(list, Reply::json(page({})));
        screen->refreshData();
        env->waitFor(env->communityServer, list, 3);
        QTRY_VERIFY(screen->isShowingEmptyState());
        QCOMPARE(screen->emptyLabel()->text(), QString("收藏感兴趣的热聊!"));
    }

    // A long press picks the post under the finger, however far the list is scrolled.
    void longPressOnAScrolledList()
    {
        open(Reply::json(page(posts(1, 10))));
        kit::TableView* table = screen->listTable();
        // Section 3 is scrolled to the top so that a place on the visible table and a place in its
        // content differ. A lookup that left out the offset would find another post.
        table->setContentOffset(QPointF(0, table->rectForSection(3).top()));
        env->settle();
        pressAndHold(table, table->rectForRowAtIndexPath({5, 0}).center(), env->clock);
        env->settle();
        // Each post has a section of its own, counted from 0, while the ids count from 1: section
        // 5 holds post 6.
        QCOMPARE(screen->pressedPostID(), QString("6"));
    }

    void removal()
    {
        open(Reply::json(page(posts(1, 3))));
        // The answer is held back until `release`, which leaves time for a refresh in between. Its
        // status is the text "200", where other answers carry the number; both count as success.
        env->communityServer.on(collection, Reply::hold(Reply::json(QJsonObject{{"status", "200"}})));
        screen->pressRow(1);
        QCOMPARE(screen->pressedPostID(), QString("2"));
        confirmRemoval();
        const RecordedRequest request = env->communityServer.waitForRequest(collection);
        QCOMPARE(request.queryValue("id"), QString("2"));
        QCOMPARE(request.queryValue("operat"), QString("cancel"));
        // A refresh moves the pressed post before the answer comes: that post still goes.
        env->communityServer.on(list, Reply::json(page(QJsonArray{post(9), post(1), post(2), post(3)})));
        screen->refreshData();
        env->waitFor(env->communityServer, list, 2);
        QCOMPARE(ids(), (QStringList{"9", "1", "2", "3"}));
        // `release` must come after the answer is really being held, so the test waits for that
        // first.
        QTRY_VERIFY(env->communityServer.heldCount() > 0);
        env->communityServer.release(collection);
        // Post 2 was pressed at index 1 and stands at index 2 by now. Removing by the old index
        // would take post 1 instead.
        QTRY_COMPARE(ids(), (QStringList{"9", "1", "3"}));
        // Its section goes from the table; the sections below move up.
        QCOMPARE(screen->listTable()->lastDeletedSections(), QList<int>{2});
        QCOMPARE(screen->listTable()->numberOfSections(), 3);
    }

    void removalRefusedAndGone()
    {
        open(Reply::json(page(posts(1, 1))));
        // Status -2 refuses the removal and also ends the session, so both the notice and the
        // log-out are checked below.
        env->communityServer.on(collection, Reply::json(QJsonObject{{"status", -2}, {"mags", "请重新登录"}}));
        screen->pressRow(0);
        confirmRemoval();
        env->communityServer.waitForRequest(collection);
        QTRY_COMPARE(env->notices(), QStringList{"请重新登录"});
        QCOMPARE(ids(), QStringList{"1"});
        // Leaving before the notice goes: the new log-in still follows.
        env->nav->popToRootViewControllerAnimated(false);
        env->advance(2);
        // "0" is the token's value once the session has ended. It must be reached even though the
        // screen was popped before the two seconds passed.
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QString("0"));
    }

    void removingTheLastRefreshes()
    {
        open(Reply::json(page(posts(1, 1))));
        env->communityServer.on(collection, Reply::json(QJsonObject{{"status", 200}}));
        // Registered before the removal, because losing the last post makes the screen ask for the
        // list again by itself.
        env->communityServer.on(list, Reply::json(page({})));
        screen->pressRow(0);
        confirmRemoval();
        env->waitFor(env->communityServer, list, 2);
        QCOMPARE(ids(), QStringList());
        QTRY_VERIFY(screen->isShowingEmptyState());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it.
KT_TEST(TestKTMyCollection)
#include "tst_KTMyCollection.moc"
