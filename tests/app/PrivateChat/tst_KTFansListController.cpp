/*
 * Checks the fans list screen and the filter panel inside a simulated app. The list tests show a
 * KTFansListController, let its getfanslist request be answered, and compare the table, the toasts
 * and the presented controller with what is expected. A test that wants a special answer must
 * register it before the screen is shown, because showing the screen is what sends the request.
 * The panel test presents its controller on the tabs and drives it with taps and the test clock.
 */
#include "PeopleEnvironment.h"

#include "PrivateChat/SubClass/KTFansListCell.h"
#include "PrivateChat/SubClass/KTFansListController.h"
#include "PrivateChat/SubClass/KTFilterView.h"
#include "PrivateChat/SubClass/KTFilterViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using kt::test::PeopleEnvironment;
using kt::test::Reply;

class TestKTFansListController : public QObject {
    Q_OBJECT
    std::unique_ptr<PeopleEnvironment> env;

private slots:
    void init() { env = std::make_unique<PeopleEnvironment>(); }
    // Runs after each data row as well as after each plain test, so a reply registered for one row
    // is gone before the next.
    void cleanup() { env.reset(); }

    void loadsTheFans()
    {
        auto* screen = new KTFansListController;
        env->show(screen);
        // The answer comes asynchronously, so this polls until the four rows are there; reading
        // row 3 below depends on it.
        QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 4);
        QCOMPARE(screen->title(), "粉丝列表");
        auto* cell = qobject_cast<KTFansListCell*>(screen->tableView()->cellForRowAtIndexPath({0, 3}));
        QVERIFY(cell);
        QCOMPARE(cell->views().signLabel->text(), "(null)");
        QVERIFY(cell->views().followLabel->isHidden());
        QCOMPARE(screen->heightForRowAtIndexPath(screen->tableView(), {0, 0}), 80.0);
        screen->didSelectRowAtIndexPath(screen->tableView(), {0, 0});  // a tap does nothing
        QCOMPARE(env->nav->viewControllers().size(), 1);
    }

    void refusalsAndFailuresChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty list") << "empty";
        QTest::newRow("Result -2") << "-2";
        QTest::newRow("Result 3") << "3";
        QTest::newRow("not a dictionary") << "list";
        QTest::newRow("transfer failure") << "drop";
    }
    void refusalsAndFailuresChangeNothing()
    {
        QFETCH(QString, kind);
        // An unlisted kind falls through to the dropped transfer, which is how the "drop" row is
        // served.
        env->account.on(env->path("getfanslist"),
                        kind == "empty"  ? Reply::json(QJsonObject{{"Result", 0}, {"userlist", QJsonArray()}})
                        : kind == "-2"   ? Reply::json(QJsonObject{{"Result", -2}, {"msg", "过期"}})
                        : kind == "3"    ? Reply::json(QJsonObject{{"Result", 3}, {"msg", "不行"}})
                        : kind == "list" ? Reply::json(QJsonArray{})
                                         : Reply::drop());
        auto* screen = new KTFansListController;
        env->show(screen);
        // Zero rows is also the state before any answer, so without this wait the checks below
        // could pass before the request had played a part.
        env->waitFor("getfanslist");
        QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 0);
        QVERIFY(env->toasts().isEmpty() && env->notices().isEmpty());
        QVERIFY(!env->tabs->presentedViewController());
    }

    void filterPanel()
    {
        env->show(new kit::ViewController);
        auto* panel = new KTFilterViewController;
        panel->setModalPresentationStyle(kit::ModalPresentationOverFullScreen);
        env->tabs->presentViewController(panel, false);
        env->settle();
        QCOMPARE(panel->filterView()->frame().size(), QSizeF(300, 200));
        QStringList titles;
        // Titles are gathered in the order findChildren yields the buttons, so the comparison
        // below fixes their order as well as their texts.
        for (auto* button : panel->filterView()->findChildren<kit::Button*>()) {
            titles << button->titleLabel()->text();
            button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);  // does nothing
        }
        QCOMPARE(titles, (QStringList{"全部", "男", "女"}));
        // Pending work runs first, so a dismissal started late by one of the button taps would
        // show up in the next check.
        env->settle();
        QCOMPARE(env->tabs->presentedViewController(), panel);
        // A tap on the backdrop, away from the panel, closes it.
        QTest::mouseClick(panel->blackView(), Qt::LeftButton, {}, QPoint(5, 5));
        env->clock.advance(1);
        QVERIFY(!env->tabs->presentedViewController());

        KTFilterView withSex(QRectF(0, 0, 10, 10), "男");
        // The view was built with "男", yet sex() is expected to be a null string: the constructor
        // argument is not what it returns.
        QVERIFY(withSex.sex().isNull());
    }
};

KT_TEST(TestKTFansListController)
#include "tst_KTFansListController.moc"
