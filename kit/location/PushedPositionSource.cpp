#include "PushedPositionSource.h"

#include "kit/core/Clock.h"

namespace kit {

PushedPositionSource::PushedPositionSource(QObject* parent) : QGeoPositionInfoSource(parent) {}

void PushedPositionSource::push(double latitude, double longitude)
{
    m_last = QGeoPositionInfo(QGeoCoordinate(latitude, longitude), Clock::currentDateTime());
    if (m_running)
        emit positionUpdated(m_last);
}

QGeoPositionInfo PushedPositionSource::lastKnownPosition(bool) const
{
    return m_last;
}

void PushedPositionSource::requestUpdate(int)
{
    if (m_last.isValid())
        emit positionUpdated(m_last);
    else
        emit errorOccurred(UpdateTimeoutError);
}

}  // namespace kit
