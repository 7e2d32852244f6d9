/*
 * Drives tap and long-press recognizers with synthetic mouse events while a virtual clock supplies
 * the passing time, so waiting costs nothing. The recognizers report to a Handler, which logs
 * state and location at the moment of the call, and the tests compare those logs between clock
 * steps. The clock is declared before the views, so it also outlives them.
 */
#include "kit/core/Clock.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/View.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

class Handler : public QObject {
    Q_OBJECT
public:
    // Both lists grow together, so entry i of each comes from the same call and the length is the
    // number of calls.
    QList<int> states;
    QList<QPointF> locations;
    // Not owned. Set it before the first gesture whose location is compared.
    QWidget* where = nullptr;
    void onGesture(kit::GestureRecognizer* g)
    {
        states << g->state();
        locations << g->locationInView(where);
    }
};

}  // namespace

class TestGesture : public QObject {
    Q_OBJECT
private slots:
    void singleTapWaitsForTheDoubleTapToFail()
    {
        kit::VirtualClock clock;
        kit::View root(QRectF(0, 0, 320, 480));
        auto* view = new kit::View(QRectF(20, 40, 200, 200), &root);
        root.show();
        auto* single = new kit::TapGestureRecognizer;
        auto* twice = new kit::TapGestureRecognizer;
        twice->setNumberOfTapsRequired(2);
        single->requireGestureRecognizerToFail(twice);
        kit::addGestureRecognizer(view, single);
        kit::addGestureRecognizer(view, twice);
        Handler one, two;
        one.where = &root;
        single->addTarget(&one, &Handler::onGesture);
        // Adding the same target and method again must not double the calls; the one-element list
        // compared below would then hold two entries.
        single->addTarget(&one, &Handler::onGesture);  // once
        twice->addTarget(&two, &Handler::onGesture);
        const double interval = kit::TapGestureRecognizer::tapInterval();

        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 20));
        QVERIFY(one.states.isEmpty());  // might still become a double tap
        clock.advance(interval / 2);
        QVERIFY(one.states.isEmpty());
        // The total is now one and a half intervals, so the double tap has failed and the single
        // tap may end.
        clock.advance(interval);
        QCOMPARE(one.states, QList<int>({kit::GestureRecognizer::Ended}));
        // The click at (10, 20) plus the view's origin (20, 40) gives (30, 60).
        QCOMPARE(one.locations.first(), QPointF(30, 60));  // in the root's coordinates
        QVERIFY(two.states.isEmpty());

        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 20));
        clock.advance(interval / 4);
        // A quarter interval later and two pixels aside still counts as the second tap. The long
        // advance afterwards gives a stray single tap time to show up.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(12, 20));
        clock.advance(interval * 3);
        QCOMPARE(two.states.size(), 1);
        QCOMPARE(one.states.size(), 1);  // the earlier single tap only

        // A press that slides away is no tap.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 20));
        // The release at x = 80 is still inside the 200-wide view, so it is the distance moved
        // that fails the tap.
        QTest::mouseMove(view, QPoint(80, 20));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(80, 20));
        clock.advance(interval * 3);
        QCOMPARE(one.states.size(), 1);
    }

    void longPressActsOnceAtBegan()
    {
        kit::VirtualClock clock;
        kit::View root(QRectF(0, 0, 320, 480));
        root.show();
        auto* press = new kit::LongPressGestureRecognizer;
        kit::addGestureRecognizer(&root, press);
        Handler handler;
        press->addTarget(&handler, &Handler::onGesture);
        QList<int> signalled;
        // The signal is logged beside the action because it also reports Changed and Ended, for
        // which the action is not called.
        connect(press, &kit::GestureRecognizer::stateChanged, [&](int s) { signalled << s; });

        // Let go too early: nothing.
        QTest::mousePress(&root, Qt::LeftButton, {}, QPoint(50, 50));
        clock.advance(0.4);
        QTest::mouseRelease(&root, Qt::LeftButton, {}, QPoint(50, 50));
        // Shows that nothing started by the short press fires after its release.
        clock.advance(1);
        QVERIFY(handler.states.isEmpty());

        QTest::mousePress(&root, Qt::LeftButton, {}, QPoint(50, 50));
        clock.advance(0.5);
        QCOMPARE(handler.states, QList<int>({kit::GestureRecognizer::Began}));
        QTest::mouseMove(&root, QPoint(60, 55));
        clock.advance(2);
        QTest::mouseRelease(&root, Qt::LeftButton, {}, QPoint(60, 55));
        QCOMPARE(handler.states.size(), 1);
        QCOMPARE(signalled, QList<int>({kit::GestureRecognizer::Began, kit::GestureRecognizer::Changed,
                                        kit::GestureRecognizer::Ended}));

        // Moving away before the time is up fails it; a longer minimum is honoured.
        press->setMinimumPressDuration(1.0);
        QTest::mousePress(&root, Qt::LeftButton, {}, QPoint(50, 50));
        // The move comes before any time passes. Without it, the advance of 2 would exceed the
        // minimum of 1.0 and begin the press.
        QTest::mouseMove(&root, QPoint(90, 50));
        clock.advance(2);
        QTest::mouseRelease(&root, Qt::LeftButton, {}, QPoint(90, 50));
        QTest::mousePress(&root, Qt::LeftButton, {}, QPoint(50, 50));
        // 0.9 is past the earlier 0.5 but short of the new minimum, so the count still stands at
        // the first press.
        clock.advance(0.9);
        QCOMPARE(handler.states.size(), 1);
        clock.advance(0.1);
        QCOMPARE(handler.states.size(), 2);
        QTest::mouseRelease(&root, Qt::LeftButton, {}, QPoint(50, 50));
    }
};

KT_TEST(TestGesture)
#include "tst_Gesture.moc"
