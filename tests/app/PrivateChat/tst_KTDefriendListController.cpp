/*
 * Drives the block-list screen against a scripted account server: loading, lifting one block by
 * swipe, and lifting several in edit mode. Each test scripts the list reply and opens the screen
 * through open(), acts on the table or the right bar button, then checks the rows, the requests
 * sent and the messages shown. Answers arrive through the event loop, so results that depend on
 * one are polled with the QTRY macros.
 */
#include "PeopleEnvironment.h"

#include "PrivateChat/SubClass/KTDefriendListController.h"
#include "PrivateChat/SubClass/KTDefriendListModel.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScreenFactory.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using kt::test::PeopleEnvironment;
using kt::test::Reply;

namespace {

// Builds a successful reply with users b0, b1 and so on, each added one second before the
// previous: blocked(3) ends at 1699999998. The tests expect the rows in this same order.
QJsonObject blocked(int count)
{
    QJsonArray users;
    for (int i = 0; i < count; ++i)
        users.append(QJsonObject{{"uuid", QStringLiteral("b%1").arg(i)},
                                 {"nickname", QStringLiteral("用户%1").arg(i)},
                                 {"addtime", 1'700'000'000 - i}});
    return {{"Result", 0}, {"userlist", users}};
}

}  // namespace

class TestKTDefriendListController : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;
    // Becomes null by itself when the screen is destroyed, so no stale pointer is left for the
    // next test.
    QPointer<KTDefriendListController> screen;

    // Opens the list (by its class name, as the settings do) over `reply`.
    void open(const QJsonValue& reply, bool wait = true)
    {
        // The reply is registered before the screen exists, so it is ready whenever loading
        // starts.
        env->account.on(env->path("getdefriendlist"), Reply::json(reply));
        screen =
            qobject_cast<KTDefriendListController*>(kit::ScreenFactory::create("KTDefriendListController"));
        QVERIFY(screen);
        env->show(screen);
        if (wait)
            env->waitFor("getdefriendlist");
    }
    // Reads the uuids from the screen's data, in row order. The cast is unchecked and relies on
    // every entry being a KTDefriendListModel.
    QStringList listed()
    {
        QStringList out;
        for (const auto& r : screen->dataSource())
            out << static_cast<KTDefriendListModel*>(r.get())->uuid();
        return out;
    }
    kit::TableView* table() { return screen->tableView(); }
    QString editTitle() { return screen->navigationItem()->rightBarButtonItem()->title(); }
    // Opens the row's delete confirmation and taps it. The bar button reads "完成" while the
    // confirmation is open and must be back to "编辑" right after the tap, without waiting for the
    // server. The outcome of the request is left to the caller.
    void swipeAndDelete(int row)
    {
        QVERIFY(table()->openDeleteConfirmation({0, row}));
        QCOMPARE(editTitle(), "完成");
        qobject_cast<kit::Button*>(table()->deleteConfirmationButton())
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(editTitle(), "编辑");
    }

private slots:
    void init() { env = std::make_unique<PeopleEnvironment>(); }
    void cleanup() { env.reset(); }

    void loads_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<int>("rows");
        QTest::newRow("three") << QJsonValue(blocked(3)) << 3;
        QTest::newRow("empty") << QJsonValue(blocked(0)) << 0;
        QTest::newRow("Result -2") << QJsonValue(QJsonObject{{"Result", -2}, {"msg", "过期"}}) << 0;
        // Two users are sent, yet none may be listed: a missing Result does not count as 0.
        QTest::newRow("no Result") << QJsonValue(QJsonObject{{"userlist", blocked(2).value("userlist")}})
                                   << 0;
    }
    void loads()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(int, rows);
        open(reply);
        QTRY_COMPARE(table()->numberOfRowsInSection(0), rows);
        // The label shows exactly when there are no rows, for a refused load as much as for an
        // empty list.
        QCOMPARE(screen->noDataLabel()->isHidden(), rows > 0);
        QCOMPARE(screen->noDataLabel()->text(), "当前没有拉黑记录");
        QCOMPARE(screen->title(), "黑名单");
        QVERIFY(!env->tabs->presentedViewController());  // -2 logs nobody out here
        // A refused load stays silent; the empty-list label is all the user sees.
        QVERIFY(env->notices().isEmpty() && env->toasts().isEmpty());
    }

    void swipeLiftsOneBlock()
    {
        open(blocked(2));
        QTRY_COMPARE(listed().size(), 2);
        swipeAndDelete(1);
        // Row 1 is b1, and its uuid travels in the query; the edit-mode request sends a JSON body
        // instead.
        QCOMPARE(env->account.waitForRequest(env->path("canceldefriend")).queryValue("uuid"), "b1");
        QTRY_COMPARE(listed(), QStringList{"b0"});
        QVERIFY(env->toasts().contains("取消拉黑成功"));
        QVERIFY(screen->noDataLabel()->isHidden());
        // b0 is now the only row, so lifting it must bring the empty-list label back.
        swipeAndDelete(0);
        QTRY_VERIFY(listed().isEmpty());
        QVERIFY(!screen->noDataLabel()->isHidden());
        QCOMPARE(table()->numberOfRowsInSection(0), 0);
    }

    // Both a refusal by the server and a lost connection must end the same way: one hint, and both
    // rows kept.
    void swipeRefusedOrFailedKeepsTheRow_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("refusal") << false;
        QTest::newRow("transfer failure") << true;
    }
    void swipeRefusedOrFailedKeepsTheRow()
    {
        QFETCH(bool, drop);
        open(blocked(2));
        QTRY_COMPARE(listed().size(), 2);
        env->account.on(env->path("canceldefriend"),
                        drop ? Reply::drop() : Reply::json(QJsonObject{{"Result", 1}, {"msg", "no"}}));
        swipeAndDelete(0);
        // Waiting for the hint first makes sure the failure has been handled before the rows are
        // checked.
        QTRY_COMPARE(env->hints(), QStringList{"删除失败"});
        QCOMPARE(listed(), (QStringList{"b0", "b1"}));
        QVERIFY(!env->toasts().contains("取消拉黑成功"));
    }

    void editModeLiftsTheTickedOnes()
    {
        open(blocked(3));
        QTRY_COMPARE(listed().size(), 3);
        // The answer is held back until release(), so the state between request and answer can be
        // checked.
        env->account.on(env->path("canceldefriendlist"),
                        Reply::hold(Reply::json(QJsonObject{{"Result", 0}})));
        screen->navigationItem()->rightBarButtonItem()->trigger();
        QVERIFY(table()->isEditing());
        QCOMPARE(editTitle(), "完成");
        screen->tableView()->setFocus();
        // Rows 2 then 0, as a finger would.
        for (int row : {2, 0}) {
            const QRectF rect = table()->rectForRowAtIndexPath({0, row});
            QTest::mouseClick(table(), Qt::LeftButton, {}, rect.center().toPoint());
        }
        // The second press leaves edit mode and sends the ticked rows.
        screen->navigationItem()->rightBarButtonItem()->trigger();
        const auto sent = env->account.waitForRequest(env->path("canceldefriendlist"));
        // The uuids go out in row order, not in the order of ticking: rows 2 then 0 give b0, b2.
        QCOMPARE(sent.json().toObject().value("userlist"), QJsonValue(QJsonArray{"b0", "b2"}));
        QCOMPARE(sent.json().toObject().value("token"), QJsonValue("token-0123456789"));
        // Edit mode is left at once; the rows stay until the answer.
        QVERIFY(!table()->isEditing());
        QCOMPARE(listed().size(), 3);
        env->account.release();
        // Only the unticked b1 stays once the answer is in.
        QTRY_COMPARE(listed(), QStringList{"b1"});
        QCOMPARE(table()->lastRowAnimation(), kit::TableView::RowAnimationLeft);
        QVERIFY(env->toasts().contains("取消拉黑成功"));

        // Leaving edit mode with nothing ticked sends nothing.
        screen->navigationItem()->rightBarButtonItem()->trigger();
        // The first press enters edit mode and this one leaves it, so the count below stays at the
        // single request sent earlier.
        screen->navigationItem()->rightBarButtonItem()->trigger();
        QVERIFY(!table()->isEditing());
        QCOMPARE(env->requests("canceldefriendlist").size(), 1);
    }
};

KT_TEST(TestKTDefriendListController)
#include "tst_KTDefriendListController.moc"
