/*
 * Puts toasts and HUDs over a button that fills a 320 × 568 root and counts the taps that still
 * reach it. Each test makes its virtual clock before the screen, then steps it to just before and
 * just past the moment an overlay should go, so no real waiting is needed.
 */
#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/HUD.h"
#include "kit/ui/Toast.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

// Toasts and HUDs over a screen with a button under them.
class TestOverlay : public QObject {
    Q_OBJECT
private:
    // The button's action captures this, so a Screen must stay where it was built and not be
    // copied.
    struct Screen {
        kit::View root{QRectF(0, 0, 320, 568)};
        kit::Button* button;
        int taps = 0;
        Screen()
        {
            button = new kit::Button(QRectF(0, 0, 320, 568), &root);
            button->addAction(
                &root, [this](kit::Control*) { ++taps; }, kit::ControlEventTouchUpInside);
            root.show();
        }
        // childAt() picks what lies on top at that point, so an overlay that takes touches gets
        // the click instead of the button. The point is passed on unconverted, which fits only a
        // child whose origin is the root's.
        void tapCentre() { QTest::mouseClick(root.childAt(160, 500), Qt::LeftButton, {}, QPoint(160, 500)); }
    };

private slots:
    void toastSitsAtTheBottomTakesNoTouchesAndGoesAfterTwoSeconds()
    {
        kit::VirtualClock clock;
        Screen screen;
        // A QPointer, as the toast may be deleted once it goes; the last check accepts either a
        // deleted or a detached one.
        QPointer<kit::Toast> toast = kit::Toast::show(&screen.root, "网络不太顺畅哦~");
        QCOMPARE(toast->text(), QString("网络不太顺畅哦~"));
        QCOMPARE(toast->frame().bottom(), 568 - kit::Toast::kBottomMargin);
        QCOMPARE(toast->frame().center().x(), 160.0);
        QVERIFY(toast->frame().width() < 320);
        QTest::mouseClick(&screen.root, Qt::LeftButton, {}, toast->frame().center().toPoint());
        screen.tapCentre();
        QCOMPARE(screen.taps, 1);
        clock.advance(1.9);
        QCOMPARE(toast->parentWidget(), &screen.root);
        clock.advance(0.1);
        QVERIFY(!toast || toast->parentWidget() == nullptr);
    }

    void toastWithNothingToSayIsNotShown()
    {
        kit::VirtualClock clock;
        Screen screen;
        for (const QString& text : {QString(), QString(" \n ")})
            QVERIFY(!kit::Toast::show(&screen.root, text));
        QVERIFY(screen.root.findChildren<kit::Toast*>().isEmpty());
    }

    void textHintPassesTouchesAndHidesItself()
    {
        kit::VirtualClock clock;
        Screen screen;
        QPointer<kit::HUD> hud = kit::HUD::showHUDAddedTo(&screen.root, true);
        hud->setUserInteractionEnabled(false);
        hud->setMode(kit::HUD::Text);
        hud->setLabelText("有透穿消息");
        hud->setMargin(10);
        hud->setYOffset(200);
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(true, 2);
        // Half of 568 is 284, and the offset moves the box down from there to 484.
        QCOMPARE(hud->boxFrame().center(), QPointF(160, 284 + 200));
        screen.tapCentre();
        QCOMPARE(screen.taps, 1);
        clock.advance(1.9);
        QVERIFY(hud && hud->isShowing());
        // The delay ends at 2 s; going on to 2.4 leaves 0.4 s for the animated hide.
        clock.advance(0.5);
        QVERIFY(!hud || hud->parentWidget() == nullptr);
    }

    void waitingHudSwallowsTouchesUntilHidden()
    {
        kit::VirtualClock clock;
        Screen screen;
        auto* first = kit::HUD::showHUDAddedTo(&screen.root, false);
        first->setLabelText("加载中");
        screen.tapCentre();
        QCOMPARE(screen.taps, 0);
        // Each HUD keeps its own delayed hide.
        auto* second = kit::HUD::showHUDAddedTo(&screen.root, false);
        // The second delay must not replace the first: one HUD goes at 1 s, the other at 3 s.
        first->hide(false, 1);
        second->hide(false, 3);
        clock.advance(1);
        QVERIFY(!first->isVisible());
        QVERIFY(second->isVisible());
        QCOMPARE(first->parentWidget(), &screen.root);  // stays: not set to remove itself
        clock.advance(2);
        QVERIFY(!second->isVisible());
        screen.tapCentre();
        QCOMPARE(screen.taps, 1);
        QVERIFY(kit::HUD::hideHUDForView(&screen.root, false));
    }
};

KT_TEST(TestOverlay)
#include "tst_Overlay.moc"
