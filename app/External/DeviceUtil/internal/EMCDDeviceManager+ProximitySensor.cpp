/*
 * Gates the platform's proximity sensor behind m_isSupportProximitySensor and passes its near or
 * far state on to the delegate.
 */
#include "External/DeviceUtil/EMCDDeviceManager.h"

#include "kit/media/ProximitySensor.h"

bool EMCDDeviceManager::isProximitySensorEnabled() const
{
    return m_isSupportProximitySensor && kit::ProximitySensor::isProximityMonitoringEnabled();
}

bool EMCDDeviceManager::enableProximitySensor()
{
    if (!m_isSupportProximitySensor)
        return false;
    kit::ProximitySensor::setProximityMonitoringEnabled(true);
    return true;
}

bool EMCDDeviceManager::disableProximitySensor()
{
    if (!m_isSupportProximitySensor)
        return false;
    kit::ProximitySensor::setProximityMonitoringEnabled(false);
    // Cleared here without telling the delegate, so that no stale near state outlives the
    // monitoring.
    m_isCloseToUser = false;
    return true;
}

void EMCDDeviceManager::sensorStateChanged(const kit::Notification&)
{
    // Stored before the delegate is called, so both agree.
    m_isCloseToUser = kit::ProximitySensor::proximityState();
    if (auto* delegate = m_delegate.get())
        delegate->proximitySensorChanged(m_isCloseToUser);
}
