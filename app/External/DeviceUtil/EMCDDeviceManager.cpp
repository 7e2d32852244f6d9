/*
 * Sets up the process-wide device object: it probes for a proximity sensor once, at construction,
 * and observes the sensor's state changes only when there is one. The observer hands each change
 * to sensorStateChanged.
 */
#include "EMCDDeviceManager.h"

#include "kit/media/ProximitySensor.h"

EMCDDeviceManager& EMCDDeviceManager::sharedInstance()
{
    return kit::Singleton<EMCDDeviceManager>::instance();
}

EMCDDeviceManager::EMCDDeviceManager()
{
    // The probe comes first, because registerNotifications reads the flag it sets.
    _setupProximitySensor();
    registerNotifications();
}

void EMCDDeviceManager::_setupProximitySensor()
{
    // Monitoring stays off on a device without a sensor: that is the probe.
    kit::ProximitySensor::setProximityMonitoringEnabled(true);
    m_isSupportProximitySensor = kit::ProximitySensor::isProximityMonitoringEnabled();
    if (m_isSupportProximitySensor)
        kit::ProximitySensor::setProximityMonitoringEnabled(false);
}

void EMCDDeviceManager::registerNotifications()
{
    // Removing before adding keeps a repeated call from registering a second observer.
    unregisterNotifications();
    if (m_isSupportProximitySensor)
        kit::NotificationCenter::defaultCenter().addObserver(
            this, kit::UIDeviceProximityStateDidChangeNotification,
            [this](const kit::Notification& notification) { sensorStateChanged(notification); });
}

void EMCDDeviceManager::unregisterNotifications()
{
    if (m_isSupportProximitySensor)
        kit::NotificationCenter::defaultCenter().removeObserver(
            this, kit::UIDeviceProximityStateDidChangeNotification);
}
