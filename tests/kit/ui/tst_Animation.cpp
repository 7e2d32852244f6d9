#include "kit/core/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"
#include "support/TestRegistry.h"
#include "tests/kit/ui/ScrollTestUtil.h"

#include <QCoreApplication>
#include <QTest>

class TestAnimation : public QObject {
    Q_OBJECT
private slots:
    void frameAndAlphaMoveOnTheClockAndCompleteOnce()
    {
        kit::VirtualClock clock;
        kit::View root(QRectF(0, 0, 320, 568));
        auto* v = new kit::View(QRectF(0, 0, 100, 100), &root);
        int completions = 0;
        bool finishedFlag = false;
        kit::animate(
            0.4,
            [&] {
                v->setFrame(QRectF(200, 0, 100, 100));
                v->setAlpha(0);
            },
            [&](bool finished) {
                ++completions;
                finishedFlag = finished;
            },
            0, kit::AnimationOptionCurveLinear);
        // The model takes the new values at once; what is shown follows the clock.
        QCOMPARE(v->frame(), QRectF(200, 0, 100, 100));
        QCOMPARE(v->alpha(), 0.0);
        QCOMPARE(v->presentationFrame().x(), 0.0);
        clock.advance(0.2);
        QVERIFY(qAbs(v->presentationFrame().x() - 100) < 10);
        QVERIFY(qAbs(v->presentationAlpha() - 0.5) < 0.05);
        QCOMPARE(v->geometry().x(), int(std::lround(v->presentationFrame().x())));
        QCOMPARE(completions, 0);
        clock.advance(0.2);
        QCOMPARE(v->presentationFrame(), QRectF(200, 0, 100, 100));
        QCOMPARE(v->presentationAlpha(), 0.0);
        QCOMPARE(v->geometry(), QRect(200, 0, 100, 100));
        QCOMPARE(completions, 1);
        QVERIFY(finishedFlag);
        clock.advance(5);
        QCOMPARE(completions, 1);
        QVERIFY(!kit::Animation::isAnimating(v));
    }

    void runInOrderWithDelaysAndRemovalIsImmediate()
    {
        kit::VirtualClock clock;
        const double t0 = kit::Clock::now();
        kit::View root(QRectF(0, 0, 320, 568));
        auto* box = new kit::View(QRectF(10, 10, 100, 50), &root);
        auto* other = new kit::View(QRectF(0, 0, 10, 10), &root);
        QStringList order;
        // A notice shown for 1.5 s, then faded out and removed.
        kit::after(&root, 1.5, [&] {
            order << QString("fade@%1").arg(kit::Clock::now() - t0);
            kit::animate(
                0.3, [&] { box->setAlpha(0); },
                [&](bool) {
                    order << QString("done@%1").arg(kit::Clock::now() - t0);
                    box->removeFromSuperview();
                });
        });
        // A delayed animation keeps showing the old value until its delay is over.
        kit::animate(
            0.2, [&] { other->setFrame(QRectF(50, 0, 10, 10)); },
            [&](bool) { order << QString("moved@%1").arg(kit::Clock::now() - t0); }, 1.0);
        kit::animate(0.2, [&] {
            other->removeFromSuperview();
            order << QString("removed@%1").arg(kit::Clock::now() - t0);
            other->setParent(&root);
        });
        clock.advance(0.9);
        QCOMPARE(other->presentationFrame().x(), 0.0);
        clock.advance(5);
        QCOMPARE(order, QStringList({"removed@0", "moved@1.2", "fade@1.5", "done@1.8"}));
        QCOMPARE(box->parentWidget(), nullptr);
        QCOMPARE(other->presentationFrame().x(), 50.0);
        delete box;
    }

    void laterAnimationTakesOverFromWhereShown()
    {
        kit::VirtualClock clock;
        kit::View v(QRectF(0, 0, 10, 10));
        QList<bool> finished;
        kit::animate(
            1.0, [&] { v.setFrame(QRectF(100, 0, 10, 10)); }, [&](bool f) { finished << f; }, 0,
            kit::AnimationOptionCurveLinear);
        clock.advance(0.5);
        const double shown = v.presentationFrame().x();
        kit::animate(
            1.0, [&] { v.setFrame(QRectF(0, 0, 10, 10)); }, [&](bool f) { finished << f; }, 0,
            kit::AnimationOptionCurveLinear);
        QCOMPARE(v.presentationFrame().x(), shown);  // no jump back or forward
        clock.advance(0.5);
        QVERIFY(v.presentationFrame().x() < shown);
        clock.advance(0.5);
        QCOMPARE(finished, QList<bool>({false, true}));
        QCOMPARE(v.presentationFrame().x(), 0.0);
        // Setting a value outside a block stops the animation and shows it at once.
        kit::animate(1.0, [&] { v.setAlpha(0); });
        clock.advance(0.3);
        v.setAlpha(1);
        QCOMPARE(v.presentationAlpha(), 1.0);
        clock.advance(1);
        QCOMPARE(v.presentationAlpha(), 1.0);
    }

    void keyFramesRunOneAfterTheOther()
    {
        kit::VirtualClock clock;
        kit::View v(QRectF(0, 0, 100, 100));
        kit::animateKeyframes(0.4, 0, kit::AnimationOptionCurveLinear, [&] {
            kit::addKeyframe(0, 0.5, [&] { v.setTransformScale(1.2); });
            kit::addKeyframe(0.5, 0.5, [&] { v.setTransformScale(1.0); });
        });
        QCOMPARE(v.geometry().width(), 100);
        clock.advance(0.2);
        QCOMPARE(v.geometry().width(), 120);
        QCOMPARE(v.geometry().center(), QRect(0, 0, 100, 100).center());
        clock.advance(0.2);
        QCOMPARE(v.geometry(), QRect(0, 0, 100, 100));
    }

    void viewDeletedWhileAnimatingIsSkipped()
    {
        kit::VirtualClock clock;
        auto* v = new kit::View(QRectF(0, 0, 10, 10));
        bool completed = false;
        kit::animate(
            0.3, [&] { v->setFrame(QRectF(0, 0, 50, 50)); }, [&](bool) { completed = true; });
        clock.advance(0.1);
        delete v;
        clock.advance(0.5);
        QVERIFY(completed);
        QCOMPARE(clock.pendingCount(), 0);  // the ticker stops when nothing is left to move
    }

    // The mark a test driver reads before it taps (on the application object) holds while
    // anything moves, whoever moves it: an animation, a list coasting after a flick, a date
    // wheel turning on its own timer; it clears once the last of them has come to rest,
    // also when a mover is destroyed while it moves.
    void theMovingMarkHoldsUntilEverythingRests()
    {
        kit::VirtualClock clock;
        const auto marked = [] { return qApp->property("kitAnimating").toBool(); };
        QVERIFY(!marked());

        kit::View v(QRectF(0, 0, 10, 10));
        kit::animate(0.2, [&] { v.setFrame(QRectF(100, 0, 10, 10)); });
        QVERIFY(marked());
        clock.advance(0.3);
        QVERIFY(!marked());

        kit::ScrollView list(QRectF(0, 0, 320, 480));
        list.setContentSize(QSizeF(320, 5000));
        kit::DatePicker picker(QRectF(0, 0, 320, 216));
        picker.setDatePickerMode(kit::DatePicker::Date);
        picker.setMinimumDate(QDateTime(QDate(1920, 1, 1), QTime(0, 0)));
        picker.setMaximumDate(kit::Clock::currentDateTime());
        picker.setDate(QDateTime(QDate(1990, 6, 15), QTime(0, 0)));
        const auto same = [](QPointF p) { return p; };
        // Flicked up, 200 points in 50 ms, and lifted: both go on after the finger.
        kt::test::stampedSwipe(&list, same, QPointF(160, 400), QPointF(160, 200), 5, 10);
        kt::test::stampedSwipe(&picker, same, QPointF(53, 160), QPointF(53, 100), 5, 10);
        QVERIFY(list.isDecelerating());
        QVERIFY(picker.isTurning(0));
        int frames = 0;
        bool wheelAlone = false;
        while (list.isDecelerating() || picker.isTurning(0)) {
            QVERIFY2(marked(), qPrintable(QStringLiteral("frame %1").arg(frames)));
            wheelAlone = wheelAlone || !list.isDecelerating();
            QVERIFY(++frames < 600);
            clock.advance(1.0 / 60);
        }
        QVERIFY(wheelAlone);  // the wheel turned on after the list had come to rest
        QVERIFY(!marked());
        QVERIFY(list.contentOffset().y() > 200);

        // A wheel and a list destroyed while they move let go of the mark.
        auto* wheel = new kit::DatePicker(QRectF(0, 0, 320, 216));
        wheel->setDatePickerMode(kit::DatePicker::Date);
        kt::test::stampedSwipe(wheel, same, QPointF(53, 160), QPointF(53, 100), 5, 10);
        auto* gone = new kit::ScrollView(QRectF(0, 0, 320, 480));
        gone->setContentSize(QSizeF(320, 5000));
        gone->setContentOffset(QPointF(0, 1000), true);
        QVERIFY(wheel->isTurning(0));
        delete wheel;
        QVERIFY(marked());
        delete gone;
        QVERIFY(!marked());
        clock.advance(5);
        QVERIFY(!marked());
    }
};

KT_TEST(TestAnimation)
#include "tst_Animation.moc"
