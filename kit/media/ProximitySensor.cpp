/*
 * Keeps one process-wide record of sensor presence, monitoring and the last reading. Monitoring
 * can be on only while a sensor is present, and the reading shows only while monitoring is on. A
 * reading changed with monitoring off is stored without a post.
 */
#include "kit/media/ProximitySensor.h"

#include "kit/core/NotificationCenter.h"

namespace kit {

namespace {

struct ProximitySensorState {
    bool present = false;
    bool monitoring = false;
    bool close = false;  // what the sensor reads
};

ProximitySensorState& proximitySensorState()
{
    static ProximitySensorState s;
    return s;
}

}  // namespace

bool ProximitySensor::isProximityMonitoringEnabled()
{
    return proximitySensorState().monitoring;
}

void ProximitySensor::setProximityMonitoringEnabled(bool enabled)
{
    // Without a sensor the request is dropped, so installing one later does not start monitoring.
    proximitySensorState().monitoring = enabled && proximitySensorState().present;
}

bool ProximitySensor::proximityState()
{
    return proximitySensorState().monitoring && proximitySensorState().close;
}

void ProximitySensor::installTestSensor(bool present)
{
    proximitySensorState().present = present;
    if (!present)
        proximitySensorState().monitoring = false;
}

void ProximitySensor::setTestState(bool close)
{
    if (proximitySensorState().close == close)
        return;
    // Stored before posting, so observers that ask proximityState() get the new reading.
    proximitySensorState().close = close;
    if (proximitySensorState().monitoring)
        NotificationCenter::defaultCenter().post(UIDeviceProximityStateDidChangeNotification);
}

void ProximitySensor::reset()
{
    proximitySensorState() = ProximitySensorState{};
}

}  // namespace kit
