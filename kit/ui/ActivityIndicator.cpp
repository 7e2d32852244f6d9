/*
 * Draws a wheel of fading spokes and turns it with a repeating timer. startAnimating creates the
 * timer, each tick advances m_step and asks for a repaint, and drawRect derives the opacity of the
 * spokes from m_step. stopAnimating drops the timer but keeps m_step, so a later start carries on
 * from the same position.
 */
#include "kit/ui/ActivityIndicator.h"

#include "kit/core/Clock.h"

#include <QPainter>
#include <cmath>

namespace kit {

namespace {
constexpr int kSpokes = 12;

double sideOf(ActivityIndicator::Style style)
{
    return style == ActivityIndicator::WhiteLarge ? 37 : 20;
}

QColor colorOf(ActivityIndicator::Style style)
{
    return style == ActivityIndicator::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
}
}  // namespace

ActivityIndicator::ActivityIndicator(Style style, QWidget* parent)
    : View(parent), m_style(style), m_color(colorOf(style))
{
    setUserInteractionEnabled(false);
    setFrame(QRectF(0, 0, sideOf(style), sideOf(style)));
    setHidden(true);  // stopped, and hidden while stopped
}

ActivityIndicator::~ActivityIndicator()
{
    if (m_timer)
        m_timer->invalidate();
}

void ActivityIndicator::setStyle(Style style)
{
    m_style = style;
    // A style change also replaces a colour set with setColor; below, the wheel grows or shrinks
    // about its centre.
    m_color = colorOf(style);
    QRectF f = frame();
    const QPointF c = f.center();
    f.setSize(QSizeF(sideOf(style), sideOf(style)));
    f.moveCenter(c);
    setFrame(f);
    update();
}

void ActivityIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    if (!isAnimating())
        setHidden(hides);
}

void ActivityIndicator::startAnimating()
{
    // Comes before the running check, so a wheel hidden by other code shows again without a second
    // timer.
    setHidden(false);
    if (isAnimating())
        return;
    // Twelve ticks a second make one turn a second.
    m_timer = Timer::scheduled(
        1.0 / kSpokes, true,
        [this] {
            m_step = (m_step + 1) % kSpokes;
            update();
        },
        this);
}

void ActivityIndicator::stopAnimating()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    if (m_hidesWhenStopped)
        setHidden(true);
}

bool ActivityIndicator::isAnimating() const
{
    return m_timer && m_timer->isValid();
}

QSize ActivityIndicator::sizeHint() const
{
    const int side = int(sideOf(m_style));
    return QSize(side, side);
}

void ActivityIndicator::drawRect(QPainter& painter, const QRectF& rect)
{
    const double side = std::min(rect.width(), rect.height());
    const double outer = side / 2;
    const double inner = outer * 0.45;
    painter.save();
    painter.translate(rect.center());
    // At side 20 the pen is 2 wide and a spoke runs from 4.5 to 9; the round cap adds half a pen
    // width and so ends at 10.
    QPen pen(m_color, std::max(2.0, side / 12), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The newest spoke is solid, the ones behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor c = m_color;
        // With m_step 2, spoke 11 has age (2 - 11 + 12) % 12 = 3 and opacity 1 - 0.75 * 3 / 12 =
        // 0.8125; the oldest, age 11, still has 0.3125.
        c.setAlphaF(float(1.0 - 0.75 * age / double(kSpokes)));
        pen.setColor(c);
        painter.setPen(pen);
        // Spoke 0 points up and the numbers run clockwise, as y grows downwards.
        const double a = 2 * M_PI * i / kSpokes;
        painter.drawLine(
            QPointF(std::sin(a) * inner, -std::cos(a) * inner),
            QPointF(std::sin(a) * (outer - pen.widthF() / 2), -std::cos(a) * (outer - pen.widthF() / 2)));
    }
    painter.restore();
}

}  // namespace kit
