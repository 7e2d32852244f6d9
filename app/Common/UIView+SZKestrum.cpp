/*
 * Reads and writes view geometry through the frame or the centre, adds up origins along the parent
 * chain, and plays a three-step scale animation. The frame setters go through changeFrame, which
 * edits a copy of the frame and hands it back with one setFrame call; the centre setters use
 * setCenter instead.
 */
#include "Common/UIView+SZKestrum.h"

#include "kit/ui/Animation.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <functional>

namespace SZKestrum {

namespace {

void changeFrame(kit::View* view, const std::function<void(QRectF&)>& change)
{
    QRectF frame = view->frame();
    change(frame);
    view->setFrame(frame);
}

// A kit view's frame, or a plain widget's geometry.
QPointF originOf(const QWidget* widget)
{
    // A kit view answers with its own fractional frame; QWidget::pos() holds whole numbers only.
    if (auto* view = qobject_cast<const kit::View*>(widget))
        return view->frame().topLeft();
    return widget->pos();
}

}  // namespace

double left(const kit::View* view)
{
    return view->frame().x();
}
void setLeft(kit::View* view, double x)
{
    changeFrame(view, [x](QRectF& f) { f.moveLeft(x); });
}
double top(const kit::View* view)
{
    return view->frame().y();
}
void setTop(kit::View* view, double y)
{
    changeFrame(view, [y](QRectF& f) { f.moveTop(y); });
}
double right(const kit::View* view)
{
    return view->frame().x() + view->frame().width();
}
void setRight(kit::View* view, double r)
{
    // The left edge is moved rather than the right one, because QRectF::setRight would change the
    // width. With width 40 and r = 100 the view lands at x = 60.
    changeFrame(view, [r](QRectF& f) { f.moveLeft(r - f.width()); });
}
double bottom(const kit::View* view)
{
    return view->frame().y() + view->frame().height();
}
void setBottom(kit::View* view, double b)
{
    changeFrame(view, [b](QRectF& f) { f.moveTop(b - f.height()); });
}
double width(const kit::View* view)
{
    return view->frame().width();
}
void setWidth(kit::View* view, double w)
{
    changeFrame(view, [w](QRectF& f) { f.setWidth(w); });
}
double height(const kit::View* view)
{
    return view->frame().height();
}
void setHeight(kit::View* view, double h)
{
    changeFrame(view, [h](QRectF& f) { f.setHeight(h); });
}
QPointF origin(const kit::View* view)
{
    return view->frame().topLeft();
}
void setOrigin(kit::View* view, const QPointF& o)
{
    changeFrame(view, [o](QRectF& f) { f.moveTopLeft(o); });
}
QSizeF size(const kit::View* view)
{
    return view->frame().size();
}
void setSize(kit::View* view, const QSizeF& s)
{
    changeFrame(view, [s](QRectF& f) { f.setSize(s); });
}
double centerX(const kit::View* view)
{
    return view->center().x();
}
void setCenterX(kit::View* view, double x)
{
    // The other coordinate is read back and passed along, since the centre is set as one point.
    view->setCenter(QPointF(x, view->center().y()));
}
double centerY(const kit::View* view)
{
    return view->center().y();
}
void setCenterY(kit::View* view, double y)
{
    view->setCenter(QPointF(view->center().x(), y));
}

namespace {
QPointF screenOrigin(const QWidget* view)
{
    QPointF sum;
    // The walk includes the view itself and the topmost widget. A view at (10, 20) in a parent at
    // (5, 50), itself the top, gives (15, 70).
    for (const QWidget* w = view; w; w = w->parentWidget())
        sum += originOf(w);
    return sum;
}
}  // namespace

double screenX(const QWidget* view)
{
    return screenOrigin(view).x();
}

double screenY(const QWidget* view)
{
    return screenOrigin(view).y();
}

void showAnimationWithLayer(kit::View* layer, int type)
{
    if (!layer)
        return;
    const double first = type == 0 ? 1.15 : 0.5;
    // For type 0 the second step repeats 1.15, so the view holds its size for 0.15 s before
    // shrinking back.
    const double second = type == 0 ? 1.15 : type == 1 ? 0.92 : 1.15;
    // The steps outlive this call and the view may be deleted between them; the weak pointer turns
    // the remaining steps into no-ops.
    const QPointer<kit::View> target(layer);
    const int options = kit::AnimationOptionBeginFromCurrentState;
    auto scaleTo = [target](double scale) {
        return [target, scale] {
            if (target)
                target->setTransformScale(scale);
        };
    };
    kit::animate(
        0.15, scaleTo(first),
        [=](bool) {
            // Each step starts from the completion of the one before. The finished flag is
            // ignored, so an interrupted step that reports still leads on to scale 1.
            kit::animate(
                0.15, scaleTo(second), [=](bool) { kit::animate(0.1, scaleTo(1.0), {}, 0, options); }, 0,
                options);
        },
        0, options);
}

}  // namespace SZKestrum
