#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

// Synthetic pointer input for scroll and table views: events go through the
// application, so a press on a child that ignores it reaches the scroll view as a
// finger's would.
namespace kt::test {

// The left button is held for presses and moves, as in a drag.
inline void sendMouse(QWidget* w, QEvent::Type type, const QPointF& pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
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
