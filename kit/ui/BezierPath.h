#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>

// A path in the platform's terms (angles in radians, y pointing down), drawn with the
// non-zero fill rule, into a painter or the current image context.
namespace kit {

class BezierPath {
public:
    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

    BezierPath();
    static BezierPath bezierPathWithRect(const QRectF& rect);
    static BezierPath bezierPathWithOvalInRect(const QRectF& rect);
    static BezierPath bezierPathWithRoundedRect(const QRectF& rect, double cornerRadius);
    // Only the chosen corners are rounded (e.g. the top two of a card).
    static BezierPath bezierPathWithRoundedRect(const QRectF& rect, int corners, const QSizeF& radii);

    void moveToPoint(const QPointF& point);
    void addLineToPoint(const QPointF& point);
    void addCurveToPoint(const QPointF& end, const QPointF& control1, const QPointF& control2);
    void addQuadCurveToPoint(const QPointF& end, const QPointF& control);
    // An arc round `center`; clockwise as seen on screen. A line joins it to the current point.
    void addArcWithCenter(const QPointF& center, double radius, double startAngle, double endAngle,
                          bool clockwise);
    // The tangent arc of the platform's contexts: a line towards p1, rounded with `radius`
    // into the line from p1 to p2, ending where the arc meets that line.
    void addArcToPoint(const QPointF& p1, const QPointF& p2, double radius);
    void closePath();
    void appendPath(const BezierPath& other);

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    Qt::PenCapStyle lineCapStyle() const { return m_cap; }
    void setLineCapStyle(Qt::PenCapStyle cap) { m_cap = cap; }
    Qt::PenJoinStyle lineJoinStyle() const { return m_join; }
    void setLineJoinStyle(Qt::PenJoinStyle join) { m_join = join; }

    void fill(QPainter& painter, const QColor& color) const;
    void stroke(QPainter& painter, const QColor& color) const;
    // Into the current image context with the colours set by setFill/setStroke.
    void fill() const;
    void stroke() const;
    static void setFillColor(const QColor& color);
    static void setStrokeColor(const QColor& color);

    const QPainterPath& path() const { return m_path; }
    QPointF currentPoint() const { return m_path.currentPosition(); }
    bool isEmpty() const { return m_path.isEmpty(); }
    bool containsPoint(const QPointF& point) const { return m_path.contains(point); }
    QRectF bounds() const { return m_path.boundingRect(); }

private:
    QPainterPath m_path;
    double m_lineWidth = 1;
    Qt::PenCapStyle m_cap = Qt::FlatCap;
    Qt::PenJoinStyle m_join = Qt::MiterJoin;
};

}  // namespace kit
