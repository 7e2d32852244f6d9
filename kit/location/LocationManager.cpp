/*
 * Passes position fixes from a source to a delegate, subject to authorisation and a distance
 * filter. startUpdatingLocation() marks the manager as updating and leaves the rest to
 * startSource(), after the first frame; from then on fixes run through positionUpdated() to
 * tell(). The source is made once, by the installed factory or from the positioning module, and is
 * kept across stops. Since starts and replays are deferred, each later step checks m_updating
 * again.
 */
#include "LocationManager.h"

#include "kit/core/Clock.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/OnDemand.h"
#include "kit/core/Settings.h"

#include <QtMath>
#include <memory>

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

// This machine's positioning, through the module that carries Qt Positioning.
class SystemPositionSource : public PositionSource {
public:
    static SystemPositionSource* create(QObject* parent)
    {
        // Looked up once per process; a lookup that found nothing is not repeated.
        static const auto entry =
            reinterpret_cast<PositionFeedCreate>(OnDemand::resolve(kPositioningModule, kPositioningEntry));
        if (!entry)
            return nullptr;
        auto* source = new SystemPositionSource(parent);
        // The callback may hold the bare pointer because the source owns the feed that calls it.
        source->m_feed.reset(entry(Settings::value(QStringLiteral("kitNmeaTrack")),
                                   [source](const Location& fix) { emit source->positionUpdated(fix); }));
        if (!source->m_feed) {
            delete source;
            return nullptr;
        }
        return source;
    }
    void startUpdates() override { m_feed->startUpdates(); }
    void stopUpdates() override { m_feed->stopUpdates(); }

private:
    using PositionSource::PositionSource;
    std::unique_ptr<PositionFeed> m_feed;
};

PositionSource* makeSource(QObject* parent)
{
    if (const auto& factory = sourceFactory())
        return factory(parent);
    return SystemPositionSource::create(parent);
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
    // Makes a real source just to see whether that works; this parent deletes it on return.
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
    // An undecided status is not reported; a decided one reaches the delegate within this call.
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
    // Set before the deferred start, so that a stop made in between is seen by startSource(), and
    // a second start does nothing.
    m_updating = true;
    // Fixes come later anyway: the source (and the library under it) waits for the first frame.
    FirstFrame::after(this, [this] { startSource(); });
}

void LocationManager::startSource()
{
    if (!m_updating)
        return;
    if (!m_source) {
        m_source = makeSource(this);
        if (!m_source) {
            // Cleared so that a later start can try again instead of returning as already
            // updating.
            m_updating = false;
            KT_WARN(QStringLiteral("no position source on this machine"));
            return;
        }
        // Connected only where the source is made; doing it at each start would deliver every fix
        // several times.
        connect(m_source, &PositionSource::positionUpdated, this, &LocationManager::positionUpdated);
    }
    m_source->startUpdates();
    // Started again, a phone hands the position it has at once, also while standing still,
    // when the receiver has nothing new to report (a replayed track that has ended never
    // will): the last fix, on the next turn, unless a new one came first.
    const int start = ++m_starts;
    if (m_last) {
        const int fixes = m_fixes;
        onNextTurn(this, [this, fixes, start] {
            // Stopping and starting twice within one turn queues two of these calls, and only the
            // one with the latest start number speaks. A changed fix count means a new fix has
            // already been told.
            if (m_updating && m_last && m_fixes == fixes && m_starts == start)
                tell(*m_last, m_last);
        });
    }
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

void LocationManager::positionUpdated(const Location& fix)
{
    // A fix that still arrives after a stop is dropped and does not become the last one.
    if (!m_updating)
        return;
    // Measured from the last fix told, not the last received: with a filter of 10 m, a fix 6 m
    // away is dropped and one 12 m from the same point passes, so slow movement adds up. The first
    // fix has nothing to compare with and passes.
    if (m_distanceFilter > 0 && m_last &&
        distanceBetween(m_last->coordinate, fix.coordinate) < m_distanceFilter)
        return;
    // Copied before m_last is overwritten, because the delegate gets both the new and the previous
    // fix.
    const std::optional<Location> old = m_last;
    m_last = fix;
    ++m_fixes;
    tell(fix, old);
}

void LocationManager::tell(const Location& fix, const std::optional<Location>& old)
{
    if (auto* d = m_delegate.get())
        d->didUpdateToLocation(this, fix, old);
}

// Great-circle distance in metres by the haversine formula, on a sphere. One degree of latitude
// along a meridian gives about 111195 m.
double distanceBetween(const Coordinate& a, const Coordinate& b)
{
    constexpr double kEarthRadius = 6371000.0;
    const double dLat = qDegreesToRadians(b.latitude - a.latitude);
    const double dLng = qDegreesToRadians(b.longitude - a.longitude);
    const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(qDegreesToRadians(a.latitude)) *
                                                           std::cos(qDegreesToRadians(b.latitude)) *
                                                           std::pow(std::sin(dLng / 2), 2);
    // Rounding can lift the root just above 1 for opposite points, where asin() would give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace kit
