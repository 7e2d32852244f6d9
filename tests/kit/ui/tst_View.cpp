/*
 * Checks two rules of kit::View: a view that is fully faded or inert lets clicks through to what
 * lies beneath it, and a tint colour comes from the parent until the child sets its own.
 */
#include "kit/ui/Button.h"
#include "kit/ui/View.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {
// Counts the notifications, so that a test can tell a real change of tint from one that should
// have passed this view by.
class TintWatcher : public kit::View {
public:
    using kit::View::View;
    int changes = 0;
    void tintColorDidChange() override { ++changes; }
};
}  // namespace

class TestView : public QObject {
    Q_OBJECT
private slots:
    void hiddenFromTouchesWhenFadedOrInert()
    {
        kit::View root(QRectF(0, 0, 320, 200));
        auto* button = new kit::Button(QRectF(0, 0, 320, 200), &root);
        int taps = 0;
        button->addAction(
            &root, [&](kit::Control*) { ++taps; }, kit::ControlEventTouchUpInside);
        auto* cover = new kit::Button(QRectF(0, 0, 320, 200), &root);
        root.show();
        auto tapMiddle = [&] {
            // childAt picks the receiver, so the choice of view is what is being tested. Both
            // buttons fill the root from its origin, so (160, 100) is the same point in either
            // one's coordinates.
            QTest::mouseClick(root.childAt(160, 100), Qt::LeftButton, {}, QPoint(160, 100));
        };
        tapMiddle();
        QCOMPARE(taps, 0);  // the cover takes it
        cover->setAlpha(0);
        tapMiddle();
        QCOMPARE(taps, 1);
        cover->setAlpha(1);
        // Alpha is back at 1, so the second tap that gets through is due to the switched-off
        // interaction alone.
        cover->setUserInteractionEnabled(false);
        tapMiddle();
        QCOMPARE(taps, 2);
        QVERIFY(!cover->userInteractionEnabled());
        QCOMPARE(root.subviews<kit::Button>().size(), 2);
    }

    void tintIsInheritedUntilSet()
    {
        kit::View root(QRectF(0, 0, 100, 100));
        auto* child = new TintWatcher(QRectF(0, 0, 10, 10), &root);
        root.setTintColor(Qt::red);
        QCOMPARE(child->tintColor(), QColor(Qt::red));
        QCOMPARE(child->changes, 1);
        child->setTintColor(Qt::green);
        root.setTintColor(Qt::blue);
        QCOMPARE(child->tintColor(), QColor(Qt::green));
        // Red from the parent makes 1 and the child's own green makes 2; the parent's blue adds
        // nothing.
        QCOMPARE(child->changes, 2);  // its own setting, not the parent's later one
    }
};

KT_TEST(TestView)
#include "tst_View.moc"
