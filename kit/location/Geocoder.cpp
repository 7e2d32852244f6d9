#include "Geocoder.h"

#include "kit/core/Clock.h"

#include <QPointer>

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
            --self->m_pending;
            if (completion)
                completion(placemarks, error);
        });
    };
    if (const auto& r = resolver())
        r(location, deliver);
    else
        noPlacemark(location, deliver);
}

void Geocoder::setResolver(Resolver r)
{
    resolver() = std::move(r);
}

FakeGeocoder::FakeGeocoder()
{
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
