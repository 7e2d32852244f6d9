/*
 * Turns a location into place marks by way of one process-wide resolver: the one installed, else a
 * table named in the settings, else a plain "no placemark". A request hands the resolver a
 * callback that puts off the answer to a later turn and drops it if the geocoder is gone. The
 * table resolver searches places read beforehand from a text file, and the fake installs itself
 * for as long as it lives.
 */
#include "Geocoder.h"

#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/location/LocationManager.h"

#include <QFile>
#include <QPointer>
#include <memory>

namespace kit {

namespace {

Geocoder::Resolver& resolver()
{
    static Geocoder::Resolver current;
    return current;
}

void noPlacemark(const Location&, Geocoder::Completion done)
{
    done({}, GeocodeError{GeocodeError::NoResult, QStringLiteral("no placemark")});
}

struct Place {
    Coordinate coordinate;
    double radius = 0;
    Placemark mark;
};

// A file that cannot be opened gives an empty list, so its resolver answers "no placemark" to
// every location.
QList<Place> readPlaces(const QString& path)
{
    QList<Place> places;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return places;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 6)
            continue;
        bool okLat = false, okLng = false, okRadius = false;
        Place place;
        place.coordinate = {fields[0].toDouble(&okLat), fields[1].toDouble(&okLng)};
        place.radius = fields[2].toDouble(&okRadius);
        // A radius of 0 is accepted and matches only a location at distance 0.
        if (!okLat || !okLng || !okRadius || place.radius < 0)
            continue;
        place.mark = Placemark{fields[3].trimmed(), fields[4].trimmed(), fields[5].trimmed()};
        places.append(place);
    }
    return places;
}

// The resolver without one installed: the settings' place table, read once, or none.
const Geocoder::Resolver& defaultResolver()
{
    // Settled at the first request that needs it; a later change of the setting has no effect in
    // this process.
    static const Geocoder::Resolver fromSettings = [] {
        const QString path = Settings::value(QStringLiteral("kitPlaceTable"));
        return path.isEmpty() ? Geocoder::Resolver(noPlacemark) : Geocoder::placeTable(path);
    }();
    return fromSettings;
}

}  // namespace

Geocoder::Geocoder(QObject* parent) : QObject(parent) {}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion)
{
    ++m_pending;
    QPointer<Geocoder> self(this);
    // The answer always comes on a later turn, as the platform's does, even from a
    // resolver that answers at once.
    auto deliver = [self, completion](const QList<Placemark>& placemarks,
                                      const std::optional<GeocodeError>& error) {
        if (!self)
            return;
        onNextTurn(self, [self, completion, placemarks, error] {
            // Lowered before the completion runs, so isGeocoding() asked in there speaks of the
            // other requests. The count balances only if a resolver calls `done` exactly once.
            --self->m_pending;
            if (completion)
                completion(placemarks, error);
        });
    };
    if (const auto& r = resolver())
        r(location, deliver);
    else
        defaultResolver()(location, deliver);
}

Geocoder::Resolver Geocoder::placeTable(const QString& path)
{
    // Shared and constant, so copies of the resolver use one table and none reads the file again.
    auto places = std::make_shared<const QList<Place>>(readPlaces(path));
    return [places](const Location& location, Completion done) {
        const Place* nearest = nullptr;
        double nearestDistance = 0;
        for (const Place& place : *places) {
            const double distance = distanceBetween(location.coordinate, place.coordinate);
            // Each place is held to its own radius: at 300 m with radius 500 it matches, while one
            // at 120 m with radius 100 does not, so the farther place wins. At equal distance the
            // earlier line stays.
            if (distance <= place.radius && (!nearest || distance < nearestDistance))
                nearest = &place, nearestDistance = distance;
        }
        if (nearest)
            done({nearest->mark}, std::nullopt);
        else
            noPlacemark(location, std::move(done));
    };
}

void Geocoder::setResolver(Resolver r)
{
    resolver() = std::move(r);
}

FakeGeocoder::FakeGeocoder()
{
    // The resolver holds `this`, so the fake must outlive its installation; the destructor takes
    // it out again.
    Geocoder::setResolver([this](const Location& location, Geocoder::Completion done) {
        m_requests.append(location);
        done(m_placemarks, m_error);
    });
}

FakeGeocoder::~FakeGeocoder()
{
    Geocoder::setResolver({});
}

}  // namespace kit
