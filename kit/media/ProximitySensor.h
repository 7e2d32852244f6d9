#pragma once

// The phone's proximity sensor (is the phone held to the ear?). The desktop has none:
// monitoring then stays off and nothing is ever posted. Tests install a sensor and
// drive its state; while monitoring is on, each change posts
// UIDeviceProximityStateDidChangeNotification (no object) on the GUI thread.
namespace kit {

class ProximitySensor {
public:
    static bool isProximityMonitoringEnabled();
    // Stays off on a device without a sensor. Turning it off forgets the state.
    static void setProximityMonitoringEnabled(bool enabled);
    // True while something is close to the sensor (and monitoring is on).
    static bool proximityState();

    // --- for tests ---
    static void installTestSensor(bool present);
    // The sensor reads close or away; posts when it changes while monitoring is on.
    static void setTestState(bool close);
    // No sensor, monitoring off, away.
    static void reset();
};

}  // namespace kit
