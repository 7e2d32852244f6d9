/*
 * Checks how the device manager turns proximity changes into calls to its delegate, and how it
 * plays the sounds and the vibration for a new message. One class runs without a sensor and the
 * other installs a test sensor before it first touches the manager, because support is probed at
 * first use. With the sensor enabled, a state change updates the manager's own flag and then
 * reaches the delegate, if that still lives and answers the call.
 */
#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/media/ProximitySensor.h"
#include "kit/media/SystemSound.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

// Keeps each reported state in order, so comparing the list finds missing and repeated calls as
// well as wrong values.
struct Listener : QObject, EMCDDeviceManagerDelegate {
    QList<bool> heard;
    void proximitySensorChanged(bool isCloseToUser) override { heard << isCloseToUser; }
};

// Adopts the protocol without answering it.
struct Silent : QObject, EMCDDeviceManagerDelegate {};

}  // namespace

// Each class runs in a process of its own, so each sees the device services probe its
// own device when they are first used.
class TestDeviceProximityDesktop : public QObject {
    Q_OBJECT
private slots:
    void withoutASensorNothingIsObserved()
    {
        auto& manager = EMCDDeviceManager::sharedInstance();
        Listener listener;
        manager.setDelegate(&listener);
        QVERIFY(!manager.isSupportProximitySensor());
        QVERIFY(!manager.enableProximitySensor());
        QVERIFY(!manager.isProximitySensorEnabled());
        QVERIFY(!kit::ProximitySensor::isProximityMonitoringEnabled());
        kit::ProximitySensor::setTestState(true);
        // Even a post from elsewhere reaches nobody: nothing observes it.
        kit::NotificationCenter::defaultCenter().post(kit::UIDeviceProximityStateDidChangeNotification);
        QVERIFY(listener.heard.isEmpty());
        QVERIFY(!manager.isCloseToUser());
        QVERIFY(!manager.disableProximitySensor());
        // The listener is a local, so the shared manager has to let go of it before the test
        // returns.
        manager.setDelegate(nullptr);
    }

    // The pair the tab screen plays for a new message: each id lives until its play is over.
    void newMessageSoundsAndVibration()
    {
        // Registers the compiled-in media resources, which a linker may otherwise drop when they
        // sit in a static library.
        Q_INIT_RESOURCE(media);
        // Has to exist before the sounds start, as advancing it is what ends them below.
        kit::VirtualClock clock;
        kit::SystemSound::setAudible(false);
        // Empties the log, so the whole list can be compared further down.
        kit::SystemSound::reset();
        auto& manager = EMCDDeviceManager::sharedInstance();
        const auto first = manager.playNewMessageSound();
        const auto second = manager.playNewMessageSound();
        manager.playVibration();
        QVERIFY(first != 0 && second != 0 && first != second);
        // The vibration is logged in the same list as the sounds, under the id 4095, and is also
        // counted apart.
        QCOMPARE(kit::SystemSound::played(), (QList<kit::SystemSound::SoundID>{first, second, 4095}));
        QCOMPARE(kit::SystemSound::vibrations(), 1);
        QVERIFY(kit::SystemSound::durationOf(first) > 0);
        QVERIFY(kit::SystemSound::durationOf(second) > 0);
        clock.advance(2);
        // An id whose play is over has no duration any more; 2 s is past the end of both sounds.
        QCOMPARE(kit::SystemSound::durationOf(first), 0.0);
        QCOMPARE(kit::SystemSound::durationOf(second), 0.0);
    }
};

class TestDeviceProximitySensor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Must come before the first use of the shared manager, or the probe would find no sensor.
        kit::ProximitySensor::installTestSensor(true);
        QVERIFY(EMCDDeviceManager::sharedInstance().isSupportProximitySensor());
        // The probe leaves monitoring off.
        QVERIFY(!kit::ProximitySensor::isProximityMonitoringEnabled());
    }
    // Starts each test from the away state, so that setting true is a real change.
    void init() { kit::ProximitySensor::setTestState(false); }
    void cleanup() { EMCDDeviceManager::sharedInstance().setDelegate(nullptr); }

    void closeAndAwayReachTheDelegateWhileEnabled()
    {
        auto& manager = EMCDDeviceManager::sharedInstance();
        Listener listener;
        manager.setDelegate(&listener);
        kit::ProximitySensor::setTestState(true);
        QVERIFY(listener.heard.isEmpty());
        // Goes back to away before enabling, so the first change after it is again one to close.
        // Neither of these two changes is heard.
        kit::ProximitySensor::setTestState(false);

        QVERIFY(manager.enableProximitySensor());
        QVERIFY(manager.isProximitySensorEnabled());
        kit::ProximitySensor::setTestState(true);
        QVERIFY(manager.isCloseToUser());
        kit::ProximitySensor::setTestState(false);
        QVERIFY(!manager.isCloseToUser());
        // Ends on close, so that the disable below happens with the flag set.
        kit::ProximitySensor::setTestState(true);
        QCOMPARE(listener.heard, (QList<bool>{true, false, true}));

        // A disable while close clears the flag without a call.
        QVERIFY(manager.disableProximitySensor());
        QVERIFY(!manager.isCloseToUser());
        QVERIFY(!manager.isProximitySensorEnabled());
        // A change after the disable leaves the list as it was.
        kit::ProximitySensor::setTestState(false);
        QCOMPARE(listener.heard, (QList<bool>{true, false, true}));
    }

    void aDelegateWithoutTheMethodIsLeftAlone()
    {
        auto& manager = EMCDDeviceManager::sharedInstance();
        {
            // The scope ends the delegate's life while it is still set and monitoring is on, so
            // the next change would meet a dangling pointer if the manager held a plain one.
            Silent silent;
            manager.setDelegate(&silent);
            manager.enableProximitySensor();
            kit::ProximitySensor::setTestState(true);
            // The flag follows the sensor even when the delegate does not answer.
            QVERIFY(manager.isCloseToUser());
        }
        // A delegate that has gone is never called.
        kit::ProximitySensor::setTestState(false);
        QVERIFY(!manager.isCloseToUser());
        // Monitoring belongs to the process, so it is switched off for the tests that share it.
        manager.disableProximitySensor();
    }
};

KT_TEST(TestDeviceProximityDesktop)
KT_TEST(TestDeviceProximitySensor)
#include "tst_EMCDDeviceManagerProximity.moc"
