#pragma once

#include <QPointF>
#include <array>

class QInputEvent;

// How fast a finger moves as it lifts, for the views that coast after a flick (scroll
// views, pagers, picker wheels). The speed is taken over the finger's last moves, not its
// last one alone, and each move is timed by the kit clock or, when the program handled
// moves together (busy, or handed them in a burst), by the spacing the window system
// stamped on them: a flick's moves handled in the same instant still throw.
namespace kit {

class VelocityTracker {
public:
    // Points per second that count as a flick.
    static constexpr double kFlickSpeed = 250.0;
    // A finger that rested this long before lifting throws nothing.
    static constexpr double kRestSeconds = 0.1;
    // How far a flick coasts: its speed times this.
    static constexpr double kCoastSeconds = 0.35;

    // Forgets the moves: the finger went down at `at`.
    void start(const QPointF& at, const QInputEvent* event);
    void add(const QPointF& at, const QInputEvent* event);
    // Where the finger is heading as `lift` comes, in points per second; zero when it
    // rested before.
    QPointF velocity(const QInputEvent* lift) const;
    // The same finger in another view's coordinates (a touch handed on to a view around).
    void translate(const QPointF& by);

private:
    struct Sample {
        QPointF at;
        double time = 0;
    };
    // When the event happened, on the kit clock's scale.
    double timeOf(const QInputEvent* event) const;
    const Sample& newest() const;

    static constexpr int kSamples = 16;
    std::array<Sample, kSamples> m_samples{};
    int m_count = 0;  // samples held, the newest at m_next - 1
    int m_next = 0;
    unsigned long m_lastStamp = 0;  // the window system's time of the newest, in ms (0: none)
};

}  // namespace kit
