#include "PrivateChat/SubClass/Call/KTCallClock.h"

#include "kit/core/Clock.h"

KTCallClock::~KTCallClock()
{
    stop();
}

void KTCallClock::start()
{
    stop();
    m_seconds = 0;
    m_timer = kit::Timer::scheduled(
        1.0, true,
        [this] {
            ++m_seconds;
            emit ticked(m_seconds);
        },
        this);
}

void KTCallClock::stop()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

QString KTCallClock::text(int t)
{
    const int h = t / 3600;
    const int m = (t - 3600 * h) / 60;
    const int s = t - 3600 * h - 60 * m;
    if (h >= 1)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s);
    if (m < 1)
        return QStringLiteral("00:%1").arg(s);
    return QStringLiteral("%1:%2").arg(m).arg(s);
}
