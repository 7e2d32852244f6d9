/*
 * Checks a navigation bar's layout at two screen widths, the delivery of its taps and its
 * behaviour once the delegate is destroyed. The layout test sets the size of the shared main
 * screen before it builds a bar, and cleanup() resets that screen so the size does not leak into
 * the next test. The tap tests click the side items and read the result from a recording delegate
 * or from the bar.
 */
#include "Common/KTNavigationView.h"

#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

class Host : public QObject, public KTNavigationViewDelegate {
public:
    void onClickNavigationViewLeftBarItem() override { taps << "left"; }
    void onClickNavigationViewRightBarItem() override { taps << "right"; }
    QStringList taps;
};

}  // namespace

class TestKTNavigationView : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kit::Screen::mainScreen().reset(); }

    void barSpansTheTopOfTheScreen_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<double>("buttonFont");
        QTest::addColumn<double>("titleFont");
        QTest::newRow("320") << kit::Screen::kSize40 << 16.0 << 18.0;
        QTest::newRow("414") << kit::Screen::kSize55 << 17.0 << 19.0;
    }
    void barSpansTheTopOfTheScreen()
    {
        QFETCH(QSizeF, screen);
        QFETCH(double, buttonFont);
        QFETCH(double, titleFont);
        kit::Screen::mainScreen().setSize(screen);
        const double w = screen.width();
        KTNavigationView plain;
        // The frame given here must have no effect: both bars are held to the same expectations.
        KTNavigationView framed(QRectF(30, 40, 100, 10));
        for (KTNavigationView* bar : {&plain, &framed}) {
            QCOMPARE(bar->frame(), QRectF(0, 0, w, 64));
            QCOMPARE(bar->backgroundColor().alpha(), 0);
            // The height of 64 splits into a strip of 20 left free at the top and items 44 high.
            // On a 320 wide screen the right item starts at 260 and the title gets 320 - 120 =
            // 200, the gap between the two 60 wide items.
            QCOMPARE(bar->leftBarItem()->frame(), QRectF(0, 20, 60, 44));
            QCOMPARE(bar->rightBarItem()->frame(), QRectF(w - 60, 20, 60, 44));
            QCOMPARE(bar->naviagtionTitle()->frame(), QRectF(60, 20, w - 120, 44));
            QCOMPARE(kit::Font::pointSize(bar->rightBarItem()->titleLabel()->font()), buttonFont);
            QCOMPARE(kit::Font::pointSize(bar->naviagtionTitle()->font()), titleFont);
            QCOMPARE(bar->naviagtionTitle()->textColor(), QColor(Qt::white));
            QVERIFY(!bar->leftBarItem()->imageForState(kit::ControlStateNormal).isNull());
            QVERIFY(bar->rightBarItem()->imageForState(kit::ControlStateNormal).isNull());
            QVERIFY(bar->rightBarItem()->titleForState(kit::ControlStateNormal).isEmpty());
        }
    }

    void tapsReachTheDelegateSetLater()
    {
        KTNavigationView bar;
        bar.show();
        QTest::mouseClick(bar.leftBarItem(), Qt::LeftButton);  // no delegate yet: nothing
        Host host;
        bar.setDelegate(&host);
        QTest::mouseClick(bar.leftBarItem(), Qt::LeftButton);
        QTest::mouseClick(bar.rightBarItem(), Qt::LeftButton);  // empty, still takes taps
        // The whole list is compared, so a replay of the tap made before setDelegate() would show
        // up as a second "left".
        QCOMPARE(host.taps, (QStringList{"left", "right"}));
    }

    void aGoneHostIsNotCalled()
    {
        KTNavigationView bar;
        bar.show();
        auto* host = new Host;
        bar.setDelegate(host);
        // The delegate is not cleared by hand, so the bar must notice the deletion itself; a stale
        // pointer would make the click below call a destroyed object.
        delete host;
        QTest::mouseClick(bar.rightBarItem(), Qt::LeftButton);
        QCOMPARE(bar.delegate(), nullptr);
    }
};

KT_TEST(TestKTNavigationView)
#include "tst_KTNavigationView.moc"
