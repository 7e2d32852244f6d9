/*
 * Paints an interest tag by hand: the style picks the fill and title colours, and drawRect builds
 * the outline path, fills it and strokes it. The colour setters ask for a repaint, so a change
 * shows without further calls. The outline colour is separate from the style and keeps its value
 * when the style changes.
 */
#include "Profile/KTEditMyInfoInterestsButton.h"

#include "Common/KTStyle.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The outline's rounded corners and its pen.
constexpr double kCornerRadius = 10;
constexpr double kLineWidth = 1;

}  // namespace

KTEditMyInfoInterestsButton::KTEditMyInfoInterestsButton(const QRectF& frame, QWidget* parent)
    : kit::Button(frame, parent), m_lineColor(KTStyle::interestOfferedChosen())
{
    titleLabel()->setFont(KTStyle::smallButtonFont());
}

// The value is stored as given, even one outside the enum, which then takes the default look.
void KTEditMyInfoInterestsButton::setButtonStyle(int style)
{
    m_buttonStyle = style;
    switch (style) {
        case Offered:
            setFillColor(kit::Color::whiteColor());
            setTitleColor(KTStyle::interestOffered());
            break;
        case OfferedChosen:
            setFillColor(kit::Color::whiteColor());
            setTitleColor(KTStyle::interestOfferedChosen());
            break;
        case Chosen:
            setFillColor(KTStyle::interestChosen());
            setTitleColor(kit::Color::whiteColor());
            break;
        default:
            setFillColor(kit::Color::whiteColor());
            setTitleColor(KTStyle::green());
            break;
    }
}

void KTEditMyInfoInterestsButton::setFillColor(const QColor& color)
{
    m_fillColor = color;
    update();
}

void KTEditMyInfoInterestsButton::setLineColor(const QColor& color)
{
    m_lineColor = color;
    update();
}

void KTEditMyInfoInterestsButton::drawRect(QPainter& painter, const QRectF& rect)
{
    // The base button paints first, so the tag's fill and outline go over what it draws here.
    kit::Button::drawRect(painter, rect);
    // The inset keeps the 1 wide pen inside the bounds, and with whole-number bounds the straight
    // edges cover 2 to 3 exactly. An 80 by 30 button leaves 75 by 25.
    const QRectF r = bounds().adjusted(2.5, 2.5, -2.5, -2.5);
    // A button too small for the inset, such as one with the default empty frame, gets no outline.
    if (r.width() <= 0 || r.height() <= 0) {
        return;
    }
    // At most half the shorter side, so an arc never outgrows the tag: 75 by 25 keeps 10, while a
    // 16 high outline gets 8.
    const double radius = qBound(0.0, kCornerRadius, qMin(r.width(), r.height()) / 2);
    // From the middle of the left edge, clockwise: square top-left, rounded top-right,
    // square bottom-right, rounded bottom-left.
    QPainterPath path;
    path.moveTo(r.left(), r.center().y());
    path.lineTo(r.topLeft());
    path.lineTo(r.center().x(), r.top());
    // Qt counts angles counterclockwise from three o'clock, so 90 is the top of the circle and a
    // sweep of -90 runs clockwise to its right side. arcTo also draws the straight piece leading
    // up to the arc.
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.center().y());
    path.lineTo(r.bottomRight());
    path.lineTo(r.center().x(), r.bottom());
    // From the bottom of the circle, 270, clockwise to its left side, 180; closing the path then
    // returns to the middle of the left edge.
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    path.closeSubpath();
    // Saved and restored so that the pen and the antialiasing do not leak into later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Until a fill colour is set it is invalid, and only the outline is drawn.
    if (m_fillColor.isValid()) {
        painter.fillPath(path, m_fillColor);
    }
    painter.setPen(QPen(m_lineColor, kLineWidth));
    painter.drawPath(path);
    painter.restore();
}
