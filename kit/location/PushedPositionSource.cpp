/*
 * Keeps the latest pushed position, stamped with the kit clock, and passes it on only while
 * updates run.
 */
#include "PushedPositionSource.h"

#include "kit/core/Clock.h"

namespace kit {

PushedPositionSource::PushedPositionSource(QObject* parent) : PositionSource(parent) {}

void PushedPositionSource::push(double latitude, double longitude)
{
    m_last = Location{{latitude, longitude}, -1, Clock::currentDateTime()};
    if (m_running)
        emit positionUpdated(m_last);
}

}  // namespace kit
