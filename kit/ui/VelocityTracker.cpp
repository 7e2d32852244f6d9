#include "kit/ui/VelocityTracker.h"

#include "kit/core/Clock.h"

#include <QInputEvent>

namespace kit {

namespace {
// The moves a lift's speed is taken over: the finger's way in its last tenth of a second.
constexpr double kVelocityWindow = 0.1;
// Stamps further apart than this are not one finger's moves (a clock that jumped).
constexpr double kLongestStampGap = 1.0;
}  // namespace

double VelocityTracker::timeOf(const QInputEvent* event) const
{
    const double now = Clock::now();
    if (!m_count || !event || !m_lastStamp || event->timestamp() < m_lastStamp)
        return now;
    const double gap = (event->timestamp() - m_lastStamp) / 1000.0;
    return gap > kLongestStampGap ? now : std::max(now, newest().time + gap);
}

const VelocityTracker::Sample& VelocityTracker::newest() const
{
    return m_samples[(m_next + kSamples - 1) % kSamples];
}

void VelocityTracker::start(const QPointF& at, const QInputEvent* event)
{
    m_count = 0;
    m_next = 0;
    m_lastStamp = 0;
    add(at, event);
}

void VelocityTracker::add(const QPointF& at, const QInputEvent* event)
{
    const double time = timeOf(event);
    m_samples[m_next] = {at, time};
    m_next = (m_next + 1) % kSamples;
    m_count = std::min(m_count + 1, kSamples);
    m_lastStamp = event ? event->timestamp() : 0;
}

void VelocityTracker::translate(const QPointF& by)
{
    for (Sample& s : m_samples)
        s.at += by;
}

QPointF VelocityTracker::velocity(const QInputEvent* lift) const
{
    if (m_count < 2)
        return {};
    const Sample& last = newest();
    if (timeOf(lift) - last.time > kRestSeconds)
        return {};
    // The oldest move still within the window (never the newest itself).
    const Sample* oldest = nullptr;
    for (int i = 2; i <= m_count; ++i) {
        const Sample& s = m_samples[(m_next + kSamples - i) % kSamples];
        if (last.time - s.time > kVelocityWindow)
            break;
        oldest = &s;
    }
    if (!oldest || last.time <= oldest->time)
        return {};
    return (last.at - oldest->at) / (last.time - oldest->time);
}

}  // namespace kit
