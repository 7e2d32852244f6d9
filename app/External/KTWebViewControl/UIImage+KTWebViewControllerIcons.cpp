/*
 * Builds each toolbar icon as a vector path and has drawIcon turn it into an image. Straight
 * shapes go through addPolygon, which adds one closed outline to the path, and several outlines
 * together make up one icon. Coordinates are points with y growing downwards, and the size given
 * to drawIcon has to match the shape's extent, since what lies outside is cut off.
 */
#include "UIImage+KTWebViewControllerIcons.h"

#include "kit/ui/ImageContext.h"

#include <QPainterPathStroker>
#include <cmath>

namespace KTWebViewControllerIcons {

kit::Image drawIcon(const QSizeF& size, const QPainterPath& path)
{
    kit::ImageContext::begin(size, false, 0);
    QPainter* p = kit::ImageContext::currentPainter();
    QPainterPath filled = path;
    // Set on a copy because the caller's path is const. The chevrons' two bars run in the same
    // direction and overlap at the tip; Qt's default odd-even rule would leave a hole there.
    filled.setFillRule(Qt::WindingFill);
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(filled, Qt::black);
    // The image has to be taken before the context ends, and the painter belongs to that context.
    kit::Image image = kit::ImageContext::image();
    kit::ImageContext::end();
    return image;
}

void addPolygon(QPainterPath& path, std::initializer_list<QPointF> points)
{
    bool first = true;
    for (const QPointF& pt : points) {
        // Moving to the first point starts a new sub-path, so shapes already in the path are not
        // joined to this one.
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    path.closeSubpath();
}

kit::Image KTWebViewControllerIcon_backButtonWithAttributes(const QVariantMap&)
{
    QPainterPath path;
    addPolygon(path, {{10.9, 0}, {12, 1.1}, {1.1, 11.75}, {0, 10.7}});
    addPolygon(path, {{11.98, 19.9}, {10.88, 21}, {0.54, 11.21}, {1.64, 10.11}});
    return drawIcon(QSizeF(12, 21), path);
}

kit::Image KTWebViewControllerIcon_forwardButtonWithAttributes(const QVariantMap&)
{
    QPainterPath path;
    // The back icon mirrored, each x replaced by 12 - x: 10.9 becomes 1.1. Change the two together
    // to keep them a pair.
    addPolygon(path, {{1.1, 0}, {0, 1.1}, {10.9, 11.75}, {12, 10.7}});
    addPolygon(path, {{0.02, 19.9}, {1.12, 21}, {11.46, 11.21}, {10.36, 10.11}});
    return drawIcon(QSizeF(12, 21), path);
}

kit::Image KTWebViewControllerIcon_refreshButtonWithAttributes(const QVariantMap&)
{
    // A ring open in its upper right quarter: from the top, anticlockwise round the
    // left and the bottom to the right side; the arrowhead at the top points clockwise.
    const QPointF c(9.5, 12.5);
    const double outer = 9.5;
    const double inner = outer - 1.6;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - outer);
    // Qt measures angles anticlockwise from the right-hand side, so 90 is the top and a sweep of
    // 270 ends at the right.
    path.arcTo(QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), 90, 270);
    path.lineTo(c.x() + inner, c.y());
    // Runs back the other way along the inner circle, radius 7.9, so that the closed outline
    // encloses just the 1.6 wide band.
    path.arcTo(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner), 0, -270);
    path.closeSubpath();
    addPolygon(path, {{10, 0}, {17.35, 4.62}, {10, 9.13}});
    return drawIcon(QSizeF(19, 22), path);
}

kit::Image KTWebViewControllerIcon_stopButtonWithAttributes(const QVariantMap&)
{
    QPainterPath path;
    // One outline of twelve corners round the whole cross. The inner corners lie 1.18 from the
    // centre at 9.5, which gives 8.32 and 10.68.
    addPolygon(path, {{19, 17.82},
                      {17.82, 19},
                      {9.5, 10.68},
                      {1.18, 19},
                      {0, 17.82},
                      {8.32, 9.5},
                      {0, 1.18},
                      {1.18, 0},
                      {9.5, 8.32},
                      {17.82, 0},
                      {19, 1.18},
                      {10.68, 9.5}});
    return drawIcon(QSizeF(19, 19), path);
}

kit::Image KTWebViewControllerIcon_actionButtonWithAttributes(const QVariantMap&)
{
    QPainterPath path;
    // The box, 1 point thick, its top edge open between x 7 and 12.
    addPolygon(path, {{7, 8},
                      {0, 8},
                      {0, 27},
                      {19, 27},
                      {19, 8},
                      {12, 8},
                      {12, 9},
                      {18, 9},
                      {18, 26},
                      {1, 26},
                      {1, 9},
                      {7, 9}});
    // The stem through the gap.
    path.addRect(QRectF(9, 0.98, 1, 17 - 0.98));
    // The arrowhead: two strokes with rounded ends.
    QPainterPath head;
    // An open line has no area to fill, so the stroker below turns it into an outline 1 point wide
    // that drawIcon can fill with the rest.
    head.moveTo(5.5, 4.9);
    head.lineTo(9.5, 0.3);
    head.lineTo(14, 4.5);
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    path.addPath(stroker.createStroke(head));
    return drawIcon(QSizeF(19, 27), path);
}

}  // namespace KTWebViewControllerIcons
