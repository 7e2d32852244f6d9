#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <functional>

// Synthetic pointer input for scroll and table views: events go through the
// application, so a press on a child that ignores it reaches the scroll view as a
// finger's would.
namespace kt::test {

// The left button is held for presses and moves, as in a drag. `stampMs`: the time the
// window system stamped on the event (0: none).
inline void sendMouse(QWidget* w, QEvent::Type type, const QPointF& pos, ulong stampMs = 0)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    event.setTimestamp(stampMs);
    QApplication::sendEvent(w, &event);
}

// A finger's way as a busy program gets it: pressed at `from`, `steps` moves to `to`
// stamped `gapMs` apart, lifted `liftMs` after the last move, all handled in one instant
// of the kit clock, so that only the stamps tell how fast it went. `in` maps a point of
// the finger's way to `w`'s coordinates then (`w` took the press and may move under it).
inline void stampedSwipe(QWidget* w, const std::function<QPointF(QPointF)>& in, QPointF from, QPointF to,
                         int steps, ulong gapMs, ulong liftMs = 0)
{
    ulong stamp = 1'000'000;
    sendMouse(w, QEvent::MouseButtonPress, in(from), stamp);
    for (int i = 1; i <= steps; ++i) {
        stamp += gapMs;
        sendMouse(w, QEvent::MouseMove, in(from + (to - from) * (double(i) / steps)), stamp);
    }
    sendMouse(w, QEvent::MouseButtonRelease, in(to), stamp + liftMs);
}

// Presses at `from`, moves to `to` in `steps` moves, releases there.
inline void drag(QWidget* w, QPointF from, QPointF to, int steps = 8)
{
    sendMouse(w, QEvent::MouseButtonPress, from);
    for (int i = 1; i <= steps; ++i)
        sendMouse(w, QEvent::MouseMove, from + (to - from) * (double(i) / steps));
    sendMouse(w, QEvent::MouseButtonRelease, to);
}

inline void tap(QWidget* w, QPointF at)
{
    sendMouse(w, QEvent::MouseButtonPress, at);
    sendMouse(w, QEvent::MouseButtonRelease, at);
}

inline void wheel(QWidget* w, QPointF at, int notchesUp)
{
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notchesUp), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

}  // namespace kt::test
