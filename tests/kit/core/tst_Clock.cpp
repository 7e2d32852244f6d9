/*
 * Checks when delayed calls and timers run, how they are cancelled and what time they see. Most
 * tests put a kit::VirtualClock on the stack first; kit::after, kit::Timer and kit::Clock::now()
 * then follow it, and advance() runs whatever falls due before it returns. The last two tests
 * create no such clock and rely on the real event loop instead. Callbacks write to locals by
 * reference, so the clock has to be advanced while those locals are alive.
 */
#include "kit/core/Clock.h"
#include "support/TestRegistry.h"

#include <QTest>

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void firesInTimeOrderAcrossNestedScheduling()
    {
        kit::VirtualClock clock(1000.0);
        QStringList order;
        // From 1000, a is due at 1001 and b and c at 1001.5, where the tie goes to the one
        // scheduled first. b schedules d from its own time, 1001.5 + 0.5 = 1002, so advancing to
        // 1001.9 leaves d waiting.
        kit::after(nullptr, 1.5, [&] {
            order << "b@" + QString::number(kit::Clock::now());
            kit::after(nullptr, 0.5, [&] { order << "d@" + QString::number(kit::Clock::now()); });
        });
        kit::after(nullptr, 1.0, [&] { order << "a@" + QString::number(kit::Clock::now()); });
        kit::after(nullptr, 1.5, [&] { order << "c@" + QString::number(kit::Clock::now()); });
        clock.advance(1.9);
        QCOMPARE(order, QStringList({"a@1001", "b@1001.5", "c@1001.5"}));
        clock.advance(0.1);
        QCOMPARE(order.last(), QString("d@1002"));
        QCOMPARE(kit::Clock::now(), 1002.0);
    }

    void afterIsSkippedWhenContextIsGone()
    {
        kit::VirtualClock clock;
        auto* context = new QObject;
        bool ran = false;
        kit::after(context, 2.0, [&] { ran = true; });
        delete context;
        clock.advance(5);
        QVERIFY(!ran);
    }

    void repeatingTimerAndInvalidate()
    {
        kit::VirtualClock clock;
        int fired = 0;
        auto timer = kit::Timer::scheduled(60, true, [&] { ++fired; });
        clock.advance(59.9);
        QCOMPARE(fired, 0);
        clock.advance(0.1);
        QCOMPARE(fired, 1);
        // One advance over two periods fires twice, at 120 and 180 seconds, rather than once for
        // the whole jump.
        clock.advance(120);
        QCOMPARE(fired, 3);
        timer->invalidate();
        QVERIFY(!timer->isValid());
        clock.advance(600);
        QCOMPARE(fired, 3);
    }

    void timerInvalidatedFromItsOwnCallback()
    {
        kit::VirtualClock clock;
        int fired = 0;
        std::shared_ptr<kit::Timer> timer;
        // The lambda captures the handle by reference because it is assigned only after
        // scheduled() returns.
        timer = kit::Timer::scheduled(1, true, [&] {
            if (++fired == 3)
                timer->invalidate();
        });
        clock.advance(10);
        QCOMPARE(fired, 3);
        QCOMPARE(clock.pendingCount(), 0);
    }

    void oneShotTimerKeepsRunningWithoutHandleAndEndsInvalid()
    {
        kit::VirtualClock clock;
        int fired = 0;
        // The returned shared_ptr is a temporary, so a weak pointer still alive on the next line
        // shows that the pending schedule itself keeps the timer.
        std::weak_ptr<kit::Timer> weak = kit::Timer::scheduled(0.5, false, [&] { ++fired; });
        QVERIFY(!weak.expired());
        clock.advance(1);
        QCOMPARE(fired, 1);
        QVERIFY(weak.expired());
    }

    void timerWithDeletedContextStops()
    {
        kit::VirtualClock clock;
        auto* context = new QObject;
        int fired = 0;
        auto timer = kit::Timer::scheduled(
            1, true, [&] { ++fired; }, context);
        clock.advance(1);
        delete context;
        clock.advance(5);
        QCOMPARE(fired, 1);
        QVERIFY(!timer->isValid());
    }

    void onNextTurnRunsAfterTheCaller()
    {
        bool ran = false;
        kit::onNextTurn(nullptr, [&] { ran = true; });
        QVERIFY(!ran);
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    void realSchedulerFires()
    {
        bool ran = false;
        // Declared after ran, so it is destroyed first.
        QObject context;
        kit::after(&context, 0.01, [&] { ran = true; });
        QTRY_VERIFY(ran);
    }
};

KT_TEST(TestClock)
#include "tst_Clock.moc"
