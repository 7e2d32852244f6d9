#pragma once

#include <QPointF>
#include <QSizeF>

class QWidget;

namespace kit {
class View;
}

// Frame geometry for laying views out in code. Each getter reads the frame (or centre)
// as it is now; each setter writes a whole new frame (or centre) and keeps the rest.
namespace SZKestrum {

double left(const kit::View* view);
void setLeft(kit::View* view, double x);
double top(const kit::View* view);
void setTop(kit::View* view, double y);
// Moving the right or bottom edge keeps the size.
double right(const kit::View* view);
void setRight(kit::View* view, double right);
double bottom(const kit::View* view);
void setBottom(kit::View* view, double bottom);
double width(const kit::View* view);
void setWidth(kit::View* view, double width);
double height(const kit::View* view);
void setHeight(kit::View* view, double height);
QPointF origin(const kit::View* view);
void setOrigin(kit::View* view, const QPointF& origin);
QSizeF size(const kit::View* view);
void setSize(kit::View* view, const QSizeF& size);
double centerX(const kit::View* view);
void setCenterX(kit::View* view, double x);
double centerY(const kit::View* view);
void setCenterY(kit::View* view, double y);
// Frame origins added up from the view to the top of its hierarchy (scroll offsets and
// transforms are not counted).
double screenX(const QWidget* view);
double screenY(const QWidget* view);

// The selection marks' pop: three chained scale animations (0.15 s, 0.15 s, then 0.1 s
// back to 1). Type 0: 1.15, 1.15; type 1: 0.5, 0.92; any other: 0.5, 1.15.
void showAnimationWithLayer(kit::View* layer, int type);

}  // namespace SZKestrum
