/*
 * Checks two helpers of the app: the indicators and hints shown for a view controller, and the
 * event call that climbs from a widget through its parents until something handles it. The
 * indicator tests run on a virtual clock, so hiding and fading move on only when a test advances
 * it. The router tests build a chain of window, screen, cell and bubble, where two recording
 * classes note what reached them and so show where an event stopped. The main screen is shared by
 * the tests, so it is reset after each one.
 */
#include "Common/UIResponder+Router.h"
#include "Common/UIViewController+HUD.h"

#include "kit/core/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/HUD.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

namespace {

// A cell that handles bubble taps and lets every other event climb on.
class Cell : public kit::View {
public:
    using kit::View::View;
    void routerEvent(const QString& name, const QVariantMap& userInfo) override
    {
        // Returning without the base call is what stops the climb; the base call below hands the
        // event to the next responder up.
        if (name == "bubbleTap") {
            taps << userInfo.value("message").toString();
            return;
        }
        kit::View::routerEvent(name, userInfo);
    }
    QStringList taps;
};

class Screen : public kit::ViewController {
public:
    void routerEvent(const QString& name, const QVariantMap& userInfo) override
    {
        // Noted before the base call, so the event is on record here whatever happens to it
        // further up.
        seen << name;
        kit::ViewController::routerEvent(name, userInfo);
    }
    QStringList seen;
};

}  // namespace

class TestHUDRouter : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kit::Screen::mainScreen().reset(); }

    void newIndicatorReplacesTheOneBefore()
    {
        kit::VirtualClock clock;
        kit::ViewController screen;
        kit::View* view = screen.view();
        QVERIFY(!UIViewControllerHUD::HUD(&screen));
        UIViewControllerHUD::hideHud(&screen);  // none yet: nothing happens

        UIViewControllerHUD::showHudInView(&screen, view, "正在下载...");
        QPointer<kit::HUD> first = UIViewControllerHUD::HUD(&screen);
        QVERIFY(first);
        QCOMPARE(first->parentWidget(), view);
        QCOMPARE(first->mode(), kit::HUD::Indeterminate);
        QCOMPARE(first->labelText(), QString("正在下载..."));

        UIViewControllerHUD::showHudInView(&screen, view, "正在录音...");
        kit::HUD* second = UIViewControllerHUD::HUD(&screen);
        QVERIFY(second != first);
        // The old indicator may be deleted already or merely taken off its view; both count as
        // replaced.
        QVERIFY(!first || !first->parentWidget());
        // Searches at any depth, so an old indicator left deeper in the view would be counted too.
        QCOMPARE(view->findChildren<kit::HUD*>().size(), 1);

        UIViewControllerHUD::hideHud(&screen);
        clock.advance(1);
        QVERIFY(!second->isShowing());
        QCOMPARE(UIViewControllerHUD::HUD(&screen), second);  // kept after hiding
    }

    void hintSitsBelowTheCentreLetsTouchesThroughAndLeaves_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("below");
        // "below" is the distance from the window's centre down to the hint's. At 568 tall it is
        // 200, and an offset of -50 makes that 200 - 50 = 150.
        QTest::newRow("568 tall") << kit::Screen::kSize40 << 0.0 << 200.0;
        QTest::newRow("667 tall") << kit::Screen::kSize47 << 0.0 << 150.0;
        QTest::newRow("480 tall") << kit::Screen::kSize35 << 0.0 << 150.0;
        QTest::newRow("568 tall, -50") << kit::Screen::kSize40 << -50.0 << 150.0;
    }
    void hintSitsBelowTheCentreLetsTouchesThroughAndLeaves()
    {
        QFETCH(QSizeF, screen);
        QFETCH(double, offset);
        QFETCH(double, below);
        kit::Screen::mainScreen().setSize(screen);
        kit::VirtualClock clock;
        kit::Window window;
        window.makeKeyAndVisible();
        int taps = 0;
        // The button fills the window, so a touch that passes through the hint lands on it
        // wherever the hint sits.
        auto* button = new kit::Button(window.bounds(), &window);
        button->show();
        button->addAction(
            &window, [&](kit::Control*) { ++taps; }, kit::ControlEventTouchUpInside);

        kit::ViewController caller;
        // Zero goes through the overload without an offset, so both forms are covered.
        if (offset == 0)
            UIViewControllerHUD::showHint(&caller, "有透传消息");
        else
            UIViewControllerHUD::showHint(&caller, "有透传消息", offset);
        QPointer<kit::HUD> hint = kit::HUD::HUDForView(&window);
        QVERIFY(hint);
        QCOMPARE(hint->mode(), kit::HUD::Text);
        QCOMPARE(hint->labelText(), QString("有透传消息"));
        QCOMPARE(hint->margin(), 10.0);
        QCOMPARE(hint->boxFrame().center(), window.bounds().center() + QPointF(0, below));

        const QPoint where = hint->boxFrame().center().toPoint();
        QTest::mouseClick(window.childAt(where), Qt::LeftButton, {},
                          window.childAt(where)->mapFrom(&window, where));
        QCOMPARE(taps, 1);

        // Still up at 1.9 s and gone by 2.4 s: this brackets the stay and the fade without fixing
        // the exact moment.
        clock.advance(1.9);
        QVERIFY(hint && hint->isShowing());
        clock.advance(0.5);
        QVERIFY(!hint || !hint->parentWidget());
    }

    void hintsOverlapEachOnItsOwnTimer()
    {
        kit::VirtualClock clock;
        kit::Window window;
        window.makeKeyAndVisible();
        UIViewControllerHUD::showHint(nullptr, "一");
        clock.advance(1);
        UIViewControllerHUD::showHint(nullptr, "二");
        QCOMPARE(window.findChildren<kit::HUD*>().size(), 2);
        // It is now 2.5 s. The first hint, shown at 0, has left; the second, shown at 1 s, is 1.5
        // s old and stays until the next step.
        clock.advance(1.5);
        QCOMPARE(window.findChildren<kit::HUD*>().size(), 1);
        QCOMPARE(kit::HUD::HUDForView(&window)->labelText(), QString("二"));
        clock.advance(1.5);
        QVERIFY(window.findChildren<kit::HUD*>().isEmpty());
    }

    void cellReceivesEventsFromEverySubview()
    {
        kit::Window window;
        auto* screen = new Screen;
        window.setRootViewController(screen);
        auto* cell = new Cell(QRectF(0, 0, 320, 60), screen->view());
        auto* bubble = new kit::View(QRectF(10, 10, 200, 40), cell);
        auto* text = new kit::Label(QRectF(0, 0, 100, 20), bubble);
        auto* plain = new QWidget(bubble);  // a widget that is not a kit view

        // Each sender puts its own class name in the message, so the cell's list tells which
        // events arrived and in what order.
        for (QObject* from :
             {static_cast<QObject*>(bubble), static_cast<QObject*>(text), static_cast<QObject*>(plain)})
            UIResponderRouter::routerEventWithName(from, "bubbleTap",
                                                   {{"message", from->metaObject()->className()}});
        QCOMPARE(cell->taps, (QStringList{"kit::View", "kit::Label", "QWidget"}));
        QVERIFY(screen->seen.isEmpty());

        // An event the cell does not want goes on to the screen, unchanged, and ends quietly above.
        UIResponderRouter::routerEventWithName(text, "headTap", {});
        QCOMPARE(screen->seen, QStringList{"headTap"});
        QCOMPARE(cell->taps.size(), 3);
    }

    // There is nothing to compare here: the test passes when the three calls return, for a label
    // with no handler above it, for the application object and for null.
    void eventWithNoTakerEndsAtTheTop()
    {
        kit::Window window;
        auto* root = new kit::ViewController;
        window.setRootViewController(root);
        auto* label = new kit::Label(QRectF(0, 0, 100, 20), root->view());
        UIResponderRouter::routerEventWithName(label, "bubbleTap", {{"message", 1}});
        UIResponderRouter::routerEventWithName(&kit::Application::sharedApplication(), "bubbleTap", {});
        UIResponderRouter::routerEventWithName(nullptr, "bubbleTap", {});
    }
};

KT_TEST(TestHUDRouter)
#include "tst_HUDRouter.moc"
