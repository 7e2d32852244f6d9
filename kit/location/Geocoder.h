#pragma once

#include "kit/location/Location.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Reverse geocoding, as the platform's geocoder: a location in, place marks out,
// always answered later on the main loop. Debian's Qt has no geocoding service, so
// the default resolver answers "no place mark", unless the setting "kitPlaceTable" names
// a table of places (see placeTable); tests install a fake.
namespace kit {

struct Placemark {
    std::optional<QString> name;  // a place mark may carry no name
    QString locality;
    QString country;
};

struct GeocodeError {
    enum Code { NoResult = 8, Network = 2, Cancelled = 10 };
    int code = NoResult;
    QString description;
};

class Geocoder : public QObject {
    Q_OBJECT
public:
    using Completion =
        std::function<void(const QList<Placemark>& placemarks, const std::optional<GeocodeError>& error)>;
    // Answers one request; it may call `done` at once: the geocoder defers the answer.
    using Resolver = std::function<void(const Location& location, Completion done)>;

    explicit Geocoder(QObject* parent = nullptr);

    // `completion` runs on a later turn, and not at all once this geocoder is gone.
    void reverseGeocodeLocation(const Location& location, Completion completion);
    bool isGeocoding() const { return m_pending > 0; }

    // Installs the process-wide resolver; an empty one restores the default.
    static void setResolver(Resolver resolver);

    // A resolver that names a location after the nearest place of a table within that
    // place's radius, else answers "no place mark". The table is UTF-8 text, one place a
    // line: latitude, longitude, radius in metres, name, locality and country, separated
    // by tabs; blank lines and lines starting with '#' are skipped, as are malformed ones.
    static Resolver placeTable(const QString& path);

private:
    int m_pending = 0;
};

// A resolver for tests: answers every request with the given place marks (or the
// error) and records the locations asked for.
class FakeGeocoder {
public:
    FakeGeocoder();
    ~FakeGeocoder();
    FakeGeocoder(const FakeGeocoder&) = delete;
    FakeGeocoder& operator=(const FakeGeocoder&) = delete;

    void answer(const QList<Placemark>& placemarks) { m_placemarks = placemarks, m_error.reset(); }
    void fail(const GeocodeError& error) { m_placemarks.clear(), m_error = error; }
    QList<Location> requests() const { return m_requests; }

private:
    QList<Placemark> m_placemarks;
    std::optional<GeocodeError> m_error;
    QList<Location> m_requests;
};

}  // namespace kit
