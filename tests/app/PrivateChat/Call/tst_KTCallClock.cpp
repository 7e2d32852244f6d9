#include "PrivateChat/SubClass/Call/KTCallClock.h"
#include "kit/core/Clock.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

class TestKTCallClock : public QObject {
    Q_OBJECT

private slots:
    // Whole seconds from the start, a tick each; stopped, it keeps its count; started
    // again, it counts from zero.
    void counting()
    {
        kit::VirtualClock clock;
        KTCallClock callClock;
        QSignalSpy ticks(&callClock, &KTCallClock::ticked);
        clock.advance(5);
        QCOMPARE(ticks.size(), 0);
        callClock.start();
        clock.advance(2.5);
        QCOMPARE(callClock.seconds(), 2);
        QCOMPARE(ticks.size(), 2);
        QCOMPARE(ticks.last().first().toInt(), 2);
        callClock.stop();
        clock.advance(10);
        QCOMPARE(callClock.seconds(), 2);
        callClock.start();
        QCOMPARE(callClock.seconds(), 0);
        clock.advance(1);
        QCOMPARE(callClock.seconds(), 1);
    }

    // A clock that goes while counting leaves no timer behind.
    void goneWhileCounting()
    {
        kit::VirtualClock clock;
        auto callClock = std::make_unique<KTCallClock>();
        callClock->start();
        callClock.reset();
        clock.advance(3);
    }
};

KT_TEST(TestKTCallClock)
#include "tst_KTCallClock.moc"
