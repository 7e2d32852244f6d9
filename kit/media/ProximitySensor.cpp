#include "kit/media/ProximitySensor.h"

#include "kit/core/NotificationCenter.h"

namespace kit {

namespace {

struct State {
    bool present = false;
    bool monitoring = false;
    bool close = false;  // what the sensor reads
};

State& state()
{
    static State s;
    return s;
}

}  // namespace

bool ProximitySensor::isProximityMonitoringEnabled()
{
    return state().monitoring;
}

void ProximitySensor::setProximityMonitoringEnabled(bool enabled)
{
    state().monitoring = enabled && state().present;
}

bool ProximitySensor::proximityState()
{
    return state().monitoring && state().close;
}

void ProximitySensor::installTestSensor(bool present)
{
    state().present = present;
    if (!present)
        state().monitoring = false;
}

void ProximitySensor::setTestState(bool close)
{
    if (state().close == close)
        return;
    state().close = close;
    if (state().monitoring)
        NotificationCenter::defaultCenter().post(UIDeviceProximityStateDidChangeNotification);
}

void ProximitySensor::reset()
{
    state() = State{};
}

}  // namespace kit
