/*
 * Draws a switch of fixed size and flips it on a tap. The setters store a value and ask for a
 * repaint; the look is worked out from the state each time it is drawn.
 */
#include "kit/ui/Switch.h"

#include "kit/ui/Color.h"

#include <QPainter>
#include <QPainterPath>

namespace kit {

Switch::Switch(QWidget* parent)
    : Control(parent), m_onTint(Color::rgb(76, 217, 100)), m_tint(Color::white(0.9))
{
    setFrame(QRectF(QPointF(0, 0), kSize));
}

Switch::Switch(const QRectF& frame, QWidget* parent) : Switch(parent)
{
    setFrame(frame);
}

void Switch::setFrame(const QRectF& frame)
{
    // Keeps the position asked for and drops the size.
    Control::setFrame(QRectF(frame.topLeft(), kSize));
}

void Switch::setOn(bool on, bool)
{
    m_on = on;
    update();
}

void Switch::setOnTintColor(const QColor& color)
{
    m_onTint = color;
    update();
}

void Switch::setTintColor(const QColor& color)
{
    m_tint = color;
    update();
}

void Switch::setThumbTintColor(const QColor& color)
{
    m_thumb = color;
    update();
}

void Switch::tapped(const QPointF&)
{
    m_on = !m_on;
    update();
    // Sent after the flip, so handlers read the new state from isOn().
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::drawRect(QPainter& painter, const QRectF& rect)
{
    // The half-unit inset keeps the outline, 1 wide, inside the rect.
    const QRectF track = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = track.height() / 2;
    QPainterPath path;
    path.addRoundedRect(track, r, r);
    painter.fillPath(path, m_on ? m_onTint : Color::white(1));
    if (!m_on) {
        painter.setPen(QPen(m_tint, 1));
        painter.drawPath(path);
    }
    const double d = track.height() - 2;
    // For a rect of 51 × 31 at the origin the track is 50 × 30 and the thumb 28 across, with its
    // left edge at 1.5 when off and 21.5 when on.
    const double x = m_on ? track.right() - 1 - d : track.left() + 1;
    painter.setPen(QPen(Color::white(0, 0.15), 0.5));
    painter.setBrush(isEnabled() ? m_thumb : Color::white(0.95));
    painter.drawEllipse(QRectF(x, track.top() + 1, d, d));
}

}  // namespace kit
