/*
 * Checks the page that tells the user the network connection failed: first its label alone on two
 * screen sizes, then two such pages pushed onto a navigation stack. In the stack test each
 * animated push or pop is followed by a second on the environment's clock before the stack is
 * read. The main screen is shared, so cleanup() resets it after each run.
 */
#include "Common/KTNetworkFailer.h"
#include "support/ScreenEnvironment.h"

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

class TestKTNetworkFailer : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kit::Screen::mainScreen().reset(); }

    void labelSaysTheConnectionFailed_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<double>("font");
        QTest::newRow("320") << kit::Screen::kSize40 << 16.0;
        QTest::newRow("375") << kit::Screen::kSize47 << 17.0;
    }
    void labelSaysTheConnectionFailed()
    {
        QFETCH(QSizeF, screen);
        QFETCH(double, font);
        kit::Screen::mainScreen().setSize(screen);
        KTNetworkFailer page;
        kit::Label* label = page.showNetworkFailer();
        // A repeated call must return the label already made, not build a second one. Both calls
        // come before the view is loaded, and the label must still end up inside that view.
        QCOMPARE(page.showNetworkFailer(), label);
        page.loadViewIfNeeded();
        QCOMPARE(label->parentWidget(), page.view());
        QCOMPARE(label->text(), QString("网络连接失败，请检查网络！"));
        // The label starts a third of the way down, so a 600 high screen would put it at y 200.
        QCOMPARE(label->frame(), QRectF(0, screen.height() / 3, screen.width(), 60));
        QCOMPARE(label->textAlignment(), kit::TextAlignment::Center);
        QCOMPARE(kit::Font::pointSize(label->font()), font);
        QCOMPARE(label->textColor(), kit::Color::darkGray());
    }

    // The page is a base screen: white, and reported as a page view when it appears.
    void pagesPushedInARowStandApartAndGoBack()
    {
        kt::test::ScreenEnvironment env;
        auto* root = new kit::ViewController;
        auto* nav = new kit::NavigationController(root);
        env.window->setRootViewController(nav);
        env.settle();

        auto* first = new KTNetworkFailer;
        first->setTitle("找不到网页");
        first->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(first, true);
        env.clock.advance(1);
        auto* second = new KTNetworkFailer;
        second->setTitle("修改密码");
        nav->pushViewController(second, true);
        env.clock.advance(1);
        QCOMPARE(nav->viewControllers().size(), 3);
        // Each page needs a label of its own: a widget has one parent, so a shared label could sit
        // in only one of the two pages.
        QVERIFY(first->showNetworkFailer() != second->showNetworkFailer());
        QCOMPARE(first->title(), QString("找不到网页"));
        QCOMPARE(second->view()->backgroundColor(), kit::Color::whiteColor());
        QCOMPARE(second->page_tagClass(), QString("KTNetworkFailer"));
        // value() falls back to an empty default, so if no page view was reported the comparison
        // fails instead of reading out of range.
        QCOMPARE(env.pageViews(1).value(0).value(1), QString("KTNetworkFailer"));

        kit::BarButtonItem* back = second->navigationItem()->leftBarButtonItem();
        QVERIFY(back);
        QVERIFY(!back->image().isNull());
        back->trigger();
        env.clock.advance(1);
        QCOMPARE(nav->topViewController(), first);
        // The first page has a back item too, so going back once more leads to the root.
        first->navigationItem()->leftBarButtonItem()->trigger();
        env.clock.advance(1);
        QCOMPARE(nav->topViewController(), root);
    }
};

KT_TEST(TestKTNetworkFailer)
#include "tst_KTNetworkFailer.moc"
