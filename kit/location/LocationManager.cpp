#include "LocationManager.h"

#include "kit/core/Log.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QtMath>

namespace kit {

namespace {

LocationManager::SourceFactory& sourceFactory()
{
    static LocationManager::SourceFactory factory;
    return factory;
}

LocationManager::AuthorizationProvider& authorizationProvider()
{
    static LocationManager::AuthorizationProvider provider;
    return provider;
}

QGeoPositionInfoSource* makeSource(QObject* parent)
{
    if (const auto& factory = sourceFactory())
        return factory(parent);
    return QGeoPositionInfoSource::createDefaultSource(parent);
}

bool authorized(LocationManager::AuthorizationStatus status)
{
    return status == LocationManager::AuthorizedAlways || status == LocationManager::AuthorizedWhenInUse;
}

}  // namespace

LocationManager::LocationManager(QObject* parent) : QObject(parent) {}

LocationManager::~LocationManager()
{
    stopUpdatingLocation();
}

bool LocationManager::locationServicesEnabled()
{
    QObject probeParent;
    return makeSource(&probeParent) != nullptr;
}

LocationManager::AuthorizationStatus LocationManager::authorizationStatus()
{
    if (const auto& provider = authorizationProvider())
        return provider();
    return AuthorizedWhenInUse;
}

void LocationManager::requestWhenInUseAuthorization()
{
    const AuthorizationStatus status = authorizationStatus();
    if (status != NotDetermined)
        if (auto* d = m_delegate.get())
            d->didChangeAuthorizationStatus(this, status);
}

void LocationManager::startUpdatingLocation()
{
    if (m_updating)
        return;
    if (!authorized(authorizationStatus())) {
        KT_LOG(QStringLiteral("location updates without authorisation: nothing comes"));
        return;
    }
    if (!m_source) {
        m_source = makeSource(this);
        if (!m_source) {
            KT_LOG(QStringLiteral("no position source on this machine"));
            return;
        }
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationManager::positionUpdated);
    }
    m_updating = true;
    m_source->startUpdates();
}

void LocationManager::stopUpdatingLocation()
{
    if (!m_updating)
        return;
    m_updating = false;
    if (m_source)
        m_source->stopUpdates();
}

void LocationManager::setSourceFactory(SourceFactory factory)
{
    sourceFactory() = std::move(factory);
}

void LocationManager::setAuthorizationProvider(AuthorizationProvider provider)
{
    authorizationProvider() = std::move(provider);
}

void LocationManager::positionUpdated(const QGeoPositionInfo& info)
{
    if (!m_updating || !info.isValid())
        return;
    Location fix;
    fix.coordinate = {info.coordinate().latitude(), info.coordinate().longitude()};
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    fix.timestamp = info.timestamp();
    if (m_distanceFilter > 0 && m_last &&
        distanceBetween(m_last->coordinate, fix.coordinate) < m_distanceFilter)
        return;
    const std::optional<Location> old = m_last;
    m_last = fix;
    if (auto* d = m_delegate.get())
        d->didUpdateToLocation(this, fix, old);
}

double distanceBetween(const Coordinate& a, const Coordinate& b)
{
    constexpr double kEarthRadius = 6371000.0;
    const double dLat = qDegreesToRadians(b.latitude - a.latitude);
    const double dLng = qDegreesToRadians(b.longitude - a.longitude);
    const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(qDegreesToRadians(a.latitude)) *
                                                           std::cos(qDegreesToRadians(b.latitude)) *
                                                           std::pow(std::sin(dLng / 2), 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace kit
