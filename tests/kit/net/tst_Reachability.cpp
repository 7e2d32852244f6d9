/*
 * Checks a reachability watcher against a real listener on the loopback address, with virtual time
 * deciding when it probes. A test opens or closes the listener, advances the clock by one probe
 * interval, then waits in the event loop, because the sockets still need real time to answer.
 */
#include "kit/core/Clock.h"
#include "kit/net/Reachability.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// The probe a tick started has had its answer (or its time-out) and is gone.
bool probeOver(const kit::Reachability& reachability)
{
    // An empty list is also what a watcher that has not probed yet gives, so ask only after the
    // clock has been advanced.
    return reachability.findChildren<QTcpSocket*>().isEmpty();
}

}  // namespace

class TestReachability : public QObject {
    Q_OBJECT
private slots:
    void firstAnswerBeforeStartReturnsThenFollowsTheHost()
    {
        kit::VirtualClock clock;
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        // Kept now because a closed QTcpServer reports port 0, and the host must come back on the
        // same port later.
        const quint16 port = host.serverPort();

        kit::Reachability reachability;
        QSignalSpy changes(&reachability, &kit::Reachability::reachabilityChanged);
        reachability.start("127.0.0.1:" + QString::number(port), false);
        QVERIFY(reachability.isReachable());
        QVERIFY(!reachability.usesSystemMonitor());

        host.close();
        clock.advance(kit::Reachability::probeInterval());
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QVERIFY(!reachability.isReachable());

        // No news while nothing changes.
        clock.advance(kit::Reachability::probeInterval());
        // Without this wait the count below could be read before the probe had a chance to signal.
        QTRY_VERIFY(probeOver(reachability));
        QCOMPARE(changes.size(), 1);

        QVERIFY(host.listen(QHostAddress::LocalHost, port));
        clock.advance(kit::Reachability::probeInterval());
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(changes.at(1).at(0).toBool(), true);
    }

    void refusedHostIsUnreachableAtOnce()
    {
        kit::VirtualClock clock;
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // A port that was just bound and then released refuses connections, which gives a quick
        // failure instead of a time-out.
        const quint16 closedPort = probe.serverPort();
        probe.close();
        kit::Reachability reachability;
        reachability.start("127.0.0.1", closedPort, false);
        QVERIFY(!reachability.isReachable());
    }

    void fakePinsTheAnswerAndAnnouncesChanges()
    {
        kit::VirtualClock clock;
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost));
        kit::Reachability reachability;
        reachability.start("127.0.0.1", host.serverPort(), false);
        QSignalSpy changes(&reachability, &kit::Reachability::reachabilityChanged);

        reachability.setFake(false);
        QVERIFY(!reachability.isReachable());
        // Repeating the same fake must stay silent: the two signals counted below are the first
        // setFake (false) and clearFake (true).
        reachability.setFake(false);
        // The real host stays up; the fake holds across probes.
        clock.advance(kit::Reachability::probeInterval());
        QTRY_VERIFY(probeOver(reachability));
        QVERIFY(!reachability.isReachable());
        reachability.clearFake();
        QVERIFY(reachability.isReachable());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QCOMPARE(changes.at(1).at(0).toBool(), true);
    }
};

KT_TEST(TestReachability)
#include "tst_Reachability.moc"
