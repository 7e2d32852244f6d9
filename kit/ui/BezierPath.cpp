/*
 * Builds a QPainterPath from calls in the platform's terms and fills or strokes it. The arc
 * methods carry the real work: they turn angles into Qt's, which are in degrees and anticlockwise,
 * and pick the direction of the sweep. Drawing goes through the overloads that take a painter and
 * a colour; the ones without arguments supply the current image context's painter and a file-wide
 * colour.
 */
#include "kit/ui/BezierPath.h"

#include "kit/ui/ImageContext.h"

#include <cmath>

namespace kit {

namespace {

// Shared by all paths and kept until set again, so a colour set for one drawing carries over into
// the next.
QColor g_fill = Qt::black;
QColor g_stroke = Qt::black;

double degrees(double radians)
{
    return radians * 180.0 / M_PI;
}

// Qt's angle of a point on a circle: anticlockwise on screen from +x, in degrees.
double qtAngle(const QPointF& center, const QPointF& p)
{
    // y is negated because it points down: a point straight above the centre gives 90, one
    // straight below gives -90.
    return degrees(std::atan2(-(p.y() - center.y()), p.x() - center.x()));
}

QPointF normalized(const QPointF& v)
{
    const double len = std::hypot(v.x(), v.y());
    // A zero vector stays null, which addArcToPoint takes to mean that a side has no direction.
    return len > 0 ? v / len : QPointF();
}

}  // namespace

// The fill rule is set when filling: setting it on an empty QPainterPath adds a move to
// (0, 0), which would read as a current point.
BezierPath::BezierPath() = default;

BezierPath BezierPath::bezierPathWithRect(const QRectF& rect)
{
    BezierPath p;
    p.m_path.addRect(rect);
    return p;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const QRectF& rect)
{
    BezierPath p;
    p.m_path.addEllipse(rect);
    return p;
}

BezierPath BezierPath::bezierPathWithRoundedRect(const QRectF& rect, double cornerRadius)
{
    return bezierPathWithRoundedRect(rect, AllCorners, QSizeF(cornerRadius, cornerRadius));
}

BezierPath BezierPath::bezierPathWithRoundedRect(const QRectF& rect, int corners, const QSizeF& radii)
{
    BezierPath p;
    // Corners are circular, with the smaller of the two radii, held to half the shorter side so
    // that neighbouring arcs cannot overlap: a 40 by 20 rect asked for 15 gets 10.
    const double r =
        std::clamp(std::min(radii.width(), radii.height()), 0.0, std::min(rect.width(), rect.height()) / 2);
    const double tl = (corners & TopLeft) ? r : 0;
    const double tr = (corners & TopRight) ? r : 0;
    const double br = (corners & BottomRight) ? r : 0;
    const double bl = (corners & BottomLeft) ? r : 0;
    QPainterPath& path = p.m_path;
    // The outline runs clockwise from the top edge. Each line stops where the next arc begins, and
    // a sweep of -90 turns the corner; with radius 0 the line reaches the corner itself and no arc
    // is needed.
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    if (tr > 0)
        path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0)
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return p;
}

void BezierPath::moveToPoint(const QPointF& point)
{
    m_path.moveTo(point);
}

void BezierPath::addLineToPoint(const QPointF& point)
{
    m_path.lineTo(point);
}

void BezierPath::addCurveToPoint(const QPointF& end, const QPointF& control1, const QPointF& control2)
{
    // Qt takes the control points first and the end point last.
    m_path.cubicTo(control1, control2, end);
}

void BezierPath::addQuadCurveToPoint(const QPointF& end, const QPointF& control)
{
    m_path.quadTo(control, end);
}

void BezierPath::addArcWithCenter(const QPointF& center, double radius, double startAngle, double endAngle,
                                  bool clockwise)
{
    // y points down, so increasing angles turn clockwise on screen; Qt counts the other way.
    double sweep = endAngle - startAngle;
    // A sweep against the wanted direction is wound by full turns until it fits: clockwise from 0
    // to -π/2 becomes 3π/2, the long way round.
    if (clockwise) {
        while (sweep < 0)
            sweep += 2 * M_PI;
    } else {
        while (sweep > 0)
            sweep -= 2 * M_PI;
    }
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    // On an empty path arcTo would first draw a line from (0, 0), so the path is moved to the
    // arc's start.
    if (m_path.elementCount() == 0)
        m_path.arcMoveTo(box, -degrees(startAngle));
    // Start 0 with a clockwise sweep of π/2 becomes 0 and -90 for Qt, ending straight below the
    // centre.
    m_path.arcTo(box, -degrees(startAngle), -degrees(sweep));
}

void BezierPath::addArcToPoint(const QPointF& p1, const QPointF& p2, double radius)
{
    const QPointF p0 = m_path.elementCount() ? m_path.currentPosition() : p1;
    const QPointF v1 = normalized(p0 - p1);
    const QPointF v2 = normalized(p2 - p1);
    // Rounding can push the product of two unit vectors just past 1, where acos returns NaN.
    const double cosTheta = std::clamp(v1.x() * v2.x() + v1.y() * v2.y(), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    // Straight or folded back lines, or no radius: the corner stays sharp.
    if (radius <= 0 || v1.isNull() || v2.isNull() || theta < 1e-9 || M_PI - theta < 1e-9) {
        m_path.lineTo(p1);
        return;
    }
    // theta is the angle between the two lines at p1. The tangent points lie radius / tan(theta /
    // 2) from p1 along each line, and the centre radius / sin(theta / 2) along the bisector: for a
    // right angle and radius 10, that is 10 and about 14.1.
    const double toTangent = radius / std::tan(theta / 2);
    const QPointF t1 = p1 + v1 * toTangent;
    const QPointF t2 = p1 + v2 * toTangent;
    const QPointF center = p1 + normalized(v1 + v2) * (radius / std::sin(theta / 2));
    if (m_path.elementCount() == 0)
        m_path.moveTo(t1);
    else
        m_path.lineTo(t1);
    const double start = qtAngle(center, t1);
    // Brought into -180 to 180 so that the arc goes the short way: from 170 to -170 the difference
    // of -340 becomes 20.
    double sweep = qtAngle(center, t2) - start;
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    m_path.arcTo(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius), start, sweep);
}

void BezierPath::closePath()
{
    m_path.closeSubpath();
}

void BezierPath::appendPath(const BezierPath& other)
{
    m_path.addPath(other.m_path);
}

void BezierPath::fill(QPainter& painter, const QColor& color) const
{
    // Saving and restoring keeps the antialiasing hint out of the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath winding = m_path;
    winding.setFillRule(Qt::WindingFill);
    painter.fillPath(winding, color);
    painter.restore();
}

void BezierPath::stroke(QPainter& painter, const QColor& color) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The line is centred on the path, half its width on either side. A width of 0 gives Qt's
    // cosmetic pen, one pixel wide at any scale.
    painter.strokePath(m_path, QPen(color, m_lineWidth, Qt::SolidLine, m_cap, m_join));
    painter.restore();
}

void BezierPath::fill() const
{
    // With no current image context there is no painter, and nothing is drawn.
    if (QPainter* p = ImageContext::currentPainter())
        fill(*p, g_fill);
}

void BezierPath::stroke() const
{
    if (QPainter* p = ImageContext::currentPainter())
        stroke(*p, g_stroke);
}

void BezierPath::setFillColor(const QColor& color)
{
    g_fill = color;
}

void BezierPath::setStrokeColor(const QColor& color)
{
    g_stroke = color;
}

}  // namespace kit
