/*
 * Places, styles and paints a widget from a frame kept in doubles. Setters for the frame, alpha
 * and scale store the model value, then changeAnimated shows it at once or records a track;
 * geometry, opacity and painting work from the shown copies, not from the model. applyGeometry
 * turns the shown frame into whole pixels and reports to the superview, whose updateOutset may
 * widen its own widget and so pass the change further up. Layout follows the model instead:
 * subviews are placed for the final size as soon as it is set, or on a queued pass after
 * setNeedsLayout.
 */
#include "kit/ui/View.h"

#include "kit/ui/Animation.h"
#include "kit/ui/Keyboard.h"

#include <QApplication>
#include <QChildEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QQueue>
#include <QResizeEvent>
#include <cmath>

namespace kit {

namespace {
constexpr const char* kTagProperty = "kitTag";

double lerp(double a, double b, double p)
{
    return a + (b - a) * p;
}

// Origin and size are blended separately. An overshoot can make a size negative, which
// applyGeometry cuts to zero.
QRectF lerp(const QRectF& a, const QRectF& b, double p)
{
    return QRectF(lerp(a.x(), b.x(), p), lerp(a.y(), b.y(), p), lerp(a.width(), b.width(), p),
                  lerp(a.height(), b.height(), p));
}
// Shows `to` at once, or inside an animation block records a track towards it from what
// is shown (from the block's previous key frame, when there is one).
template <class T, class Show>
void changeAnimated(QObject* view, const QByteArray& key, const T& oldModel, const T& shownNow, const T& to,
                    Show show)
{
    if (Animation::isRecording()) {
        // The first change in a block starts from what is on the screen, so a view caught halfway
        // does not jump. A later change in the same block starts from the model value the earlier
        // one set.
        const T from = Animation::recordedInThisBlock(view, key) ? oldModel : shownNow;
        Animation::record(view, key, [from, to, show](double p) { show(lerp(from, to, p)); });
    } else {
        // A track still running under this key would go on to overwrite the value shown below.
        Animation::cancel(view, key);
        show(to);
    }
}
}  // namespace

int tagOf(const QWidget* widget)
{
    // A widget without the property yields an invalid QVariant, which converts to 0, so an
    // untagged widget and one tagged 0 look the same.
    return widget ? widget->property(kTagProperty).toInt() : 0;
}

void setTagOf(QWidget* widget, int tag)
{
    widget->setProperty(kTagProperty, tag);
}

QWidget* viewWithTag(const QWidget* root, int tag)
{
    if (!root)
        return nullptr;
    // Breadth-first, self first, as the platform does.
    QQueue<const QWidget*> queue;
    queue.enqueue(root);
    while (!queue.isEmpty()) {
        const QWidget* w = queue.dequeue();
        // Searching for 0 therefore returns the root itself unless it carries another tag. The
        // cast is needed because the search takes a const root but hands out a widget the caller
        // may change.
        if (tagOf(w) == tag)
            return const_cast<QWidget*>(w);
        // A child that is a window is left out together with everything inside it.
        for (QObject* child : w->children())
            if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
                queue.enqueue(cw);
    }
    return nullptr;
}

View::View(QWidget* parent) : QWidget(parent)
{
    // Qt fills nothing behind the view; paintEvent draws the background colour, so with a
    // transparent one whatever lies beneath shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Qt keeps a child hidden when it is created under a parent already on the screen, so it is
    // shown here. Without a parent, show() would open the view as a window of its own.
    if (parent)
        show();
}

View::View(const QRectF& frame, QWidget* parent) : View(parent)
{
    // A virtual call in a constructor stays in this class: a subclass's override of setFrame does
    // not run for the initial frame.
    setFrame(frame);
}

View::~View() = default;

void View::setFrame(const QRectF& frame)
{
    const QRectF old = m_frame;
    m_frame = frame;
    changeAnimated(this, "frame", old, m_shownFrame, frame, [this](const QRectF& shown) {
        m_shownFrame = shown;
        applyGeometry();
    });
    // A move alone changes nothing inside the view, so only a new size reaches the subviews. The
    // model sizes are compared, which lets a resize in an animation block record the children's
    // tracks in that same block.
    if (old.size() != frame.size()) {
        // Flexible children follow the change in size, as autoresizing does.
        const QSizeF delta = frame.size() - old.size();
        for (QObject* child : children()) {
            auto* v = qobject_cast<View*>(child);
            if (!v || v->isWindow() || v->m_autoresizing == None)
                continue;
            // With the width going from 100 to 160, a child with a flexible width grows by 60, one
            // with only a flexible left margin moves right by 60, and one with both side margins
            // flexible moves by 30. A flexible width takes the whole change, whatever the margins
            // say.
            QRectF f = v->frame();
            const int mask = v->m_autoresizing;
            if (mask & FlexibleWidth)
                f.setWidth(std::max(0.0, f.width() + delta.width()));
            else if (mask & FlexibleLeftMargin)
                f.moveLeft(f.left() + ((mask & FlexibleRightMargin) ? delta.width() / 2 : delta.width()));
            if (mask & FlexibleHeight)
                f.setHeight(std::max(0.0, f.height() + delta.height()));
            else if (mask & FlexibleTopMargin)
                f.moveTop(f.top() + ((mask & FlexibleBottomMargin) ? delta.height() / 2 : delta.height()));
            v->setFrame(f);
        }
        // The resize event cannot be relied on for this: Qt holds it back while the widget is
        // hidden, and in an animation block the widget has not been resized yet.
        applyMask();
        layoutSubviews();
    }
}

void View::applyGeometry()
{
    // The order matters: scale about the centre first, then widen by the outset, then shift into
    // the superview's widget. Scaling after the outset would scale the outset too.
    QRectF shown = m_shownFrame;
    if (m_shownScale != 1.0) {
        // For a frame at (10, 10) sized 100 by 40 and a scale of 0.5, the centre (60, 30) stays
        // and the result is (35, 20) sized 50 by 20.
        const QPointF c = shown.center();
        shown.setSize(shown.size() * std::max(0.0, m_shownScale));
        shown.moveCenter(c);
    }
    // The widget takes in the outset; the superview's own outset moves its bounds origin.
    shown.adjust(-m_outset.left, -m_outset.top, m_outset.right, m_outset.bottom);
    auto* super = qobject_cast<View*>(parentWidget());
    // Remembered so that a later change of superview can correct the position by the difference
    // alone.
    m_superOrigin = super ? QPointF(super->m_outset.left, super->m_outset.top) : QPointF();
    shown.translate(m_superOrigin);
    const QRect r(int(std::lround(shown.x())), int(std::lround(shown.y())),
                  int(std::lround(std::max(0.0, shown.width()))),
                  int(std::lround(std::max(0.0, shown.height()))));
    if (geometry() != r)
        setGeometry(r);
    // The superview's reach depends on where this view now lies. The call returns at once while
    // the superview is itself applying an outset, which ends the recursion.
    if (super && !isWindow())
        super->updateOutset();
}

void View::setDrawsSubviewsOutsideBounds(bool on)
{
    m_spills = on;
    updateOutset();
}

bool View::masksSelf() const
{
    // updateOutset gives a view that cuts its content no outset. masksToBounds counts only
    // together with a corner radius, the same condition applyMask uses.
    return m_clips || !m_maskPath.isEmpty() || (m_masksToBounds && m_cornerRadius > 0);
}

void View::updateOutset()
{
    // setOutset repositions the children, and each child view calls back here through
    // applyGeometry; without this check that would recurse on half-applied values.
    if (m_updatingOutset)
        return;
    EdgeInsets outset;
    if (m_spills && !masksSelf()) {
        // Where the shown subviews reach, in bounds coordinates.
        const QPointF origin(m_outset.left, m_outset.top);
        const QRectF own(QPointF(0, 0), m_shownFrame.size());
        QRectF reach = own;
        for (QObject* child : children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow() || w->isHidden())
                continue;
            // Widget positions include the outset in force, so it is taken off again. A child at x
            // = -10 asks for a left outset of 10; after that its widget sits at 0, and 0 - 10
            // gives the same -10, so the result settles.
            const QRectF r = QRectF(w->geometry()).translated(-origin);
            // A subview with no area draws nothing and must not stretch the reach.
            if (!r.isEmpty())
                reach |= r;
        }
        // Rounded up so that no part of a subview is cut off: with the own bottom at 50.5 and a
        // subview reaching 60, the excess of 9.5 becomes 10.
        outset.top = std::ceil(std::max(0.0, own.top() - reach.top()));
        outset.left = std::ceil(std::max(0.0, own.left() - reach.left()));
        outset.bottom = std::ceil(std::max(0.0, reach.bottom() - own.bottom()));
        outset.right = std::ceil(std::max(0.0, reach.right() - own.right()));
    }
    setOutset(outset);
}

void View::setOutset(const EdgeInsets& outset)
{
    if (outset == m_outset) {
        if (!outset.isZero())
            applyMask();  // a subview moved within the outset
        return;
    }
    m_updatingOutset = true;
    const QPoint moved(int(std::lround(outset.left - m_outset.left)),
                       int(std::lround(outset.top - m_outset.top)));
    // Stored before anything is placed, because applyGeometry of this view and of each child view
    // reads it.
    m_outset = outset;
    applyGeometry();
    // A child view works out its place again from its frame. A plain widget has no such frame and
    // is shifted by the difference: a left outset going from 4 to 10 moves it by 6.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        if (auto* v = qobject_cast<View*>(w))
            v->applyGeometry();
        else
            w->move(w->pos() + moved);
    }
    m_updatingOutset = false;
    applyMask();
    update();
    // The superview's mask takes in this view's new one.
    if (auto* super = qobject_cast<View*>(parentWidget()); super && !isWindow())
        super->updateOutset();
}

void View::setCenter(const QPointF& c)
{
    QRectF f = m_frame;
    f.moveCenter(c);
    setFrame(f);
}

void View::setAlpha(double alpha)
{
    const double old = m_alpha;
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    // Follows the model alpha, not the shown one: a view fading out to 0 stops taking touches when
    // the fade begins.
    applyInteraction();
    changeAnimated(this, "alpha", old, m_shownAlpha, m_alpha, [this](double shown) { showAlpha(shown); });
}

void View::setTransformScale(double scale)
{
    const double old = m_scale;
    m_scale = scale;
    // Scale and frame have separate keys, so both can animate at once; each step recomputes the
    // geometry from both shown values.
    changeAnimated(this, "transform", old, m_shownScale, scale, [this](double shown) {
        m_shownScale = shown;
        applyGeometry();
    });
}

void View::showAlpha(double alpha)
{
    m_shownAlpha = alpha;
    if (m_shownAlpha >= 1.0) {
        // Qt deletes the effect it replaces. At full opacity none is kept, so the view paints
        // directly instead of through an offscreen image.
        setGraphicsEffect(nullptr);
    } else {
        // The effect is reused from step to step; one of another kind is replaced.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(m_shownAlpha);
    }
}

void View::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

int View::tag() const
{
    return tagOf(this);
}

void View::setTag(int tag)
{
    setTagOf(this, tag);
}

QWidget* View::viewWithTag(int tag) const
{
    // The qualified name is required: inside the class the plain name would find this member.
    return kit::viewWithTag(this, tag);
}

void View::addSubview(QWidget* view)
{
    if (!view)
        return;
    // A view hidden on purpose stays hidden; any other becomes visible with its superview.
    const bool explicitlyHidden =
        view->testAttribute(Qt::WA_WState_ExplicitShowHide) && view->testAttribute(Qt::WA_WState_Hidden);
    // Qt hides a widget when its parent changes, so the hidden state is read before this and the
    // view is shown again afterwards.
    if (view->parentWidget() != this)
        view->setParent(this);
    view->raise();  // z-order: the last added is on top, re-adding brings it forward
    if (!explicitlyHidden)
        view->show();
}

void View::removeFromSuperview()
{
    // This counts as hidden on purpose, so addSubview will not show the view again; whoever adds
    // it back has to call show().
    hide();
    // From here no parent deletes the view: the caller must keep it, place it again or delete it.
    setParent(nullptr);
}

void View::setUserInteractionEnabled(bool enabled)
{
    m_interaction = enabled;
    applyInteraction();
}

void View::applyInteraction()
{
    // Both reasons share one Qt attribute and are always worked out together; enabling interaction
    // on a view with alpha 0 leaves it transparent to touches.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_interaction || m_alpha < 0.01);
}

QColor View::tintColor() const
{
    if (m_tint.isValid())
        return m_tint;
    // The nearest ancestor view with a colour of its own wins; plain widgets in between are
    // stepped over.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* v = qobject_cast<View*>(w); v && v->m_tint.isValid())
            return v->m_tint;
    return QColor(0, 122, 255);
}

void View::setTintColor(const QColor& color)
{
    // An invalid colour makes the view inherit again.
    m_tint = color;
    notifyTintChange();
}

void View::notifyTintChange()
{
    tintColorDidChange();
    // A child view with its own tint is unaffected, and so is what inherits from it, so the walk
    // stops there.
    for (QObject* child : children())
        if (auto* v = qobject_cast<View*>(child); v && !v->m_tint.isValid())
            v->notifyTintChange();
}

bool View::endEditing(bool force)
{
    // A kit text input in this subtree resigns through the keyboard, which knows it
    // even when the window does not have the focus.
    if (Keyboard::shared().endEditing(this, force))
        return true;
    // Covers focused widgets the keyboard does not handle, and only when this view or one of its
    // descendants holds the focus.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused)))
        return false;
    focused->clearFocus();
    return true;
}

void View::setMaskPath(const QPainterPath& path)
{
    m_maskPath = path;
    applyMask();
}

void View::setCornerRadius(double r)
{
    m_cornerRadius = r;
    applyMask();
    update();
}

void View::setBorderWidth(double w)
{
    m_borderWidth = w;
    update();
}

void View::setBorderColor(const QColor& c)
{
    m_borderColor = c;
    update();
}

void View::setMasksToBounds(bool masks)
{
    m_masksToBounds = masks;
    applyMask();
    update();
}

void View::applyMask()
{
    if (!m_outset.isZero()) {
        // Beyond the bounds only the subviews that stand out draw and take touches.
        const QRect own(int(std::lround(m_outset.left)), int(std::lround(m_outset.top)),
                        int(std::lround(m_shownFrame.width())), int(std::lround(m_shownFrame.height())));
        // With a left outset of 10 and bounds of 100 by 50, the own part starts at x = 10. A
        // subview at (0, 5) sized 30 by 20 is added to it, while a touch at (5, 30) hits neither
        // and falls through.
        QRegion region(own);
        for (QObject* child : children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && !w->isHidden())
                if (!own.contains(w->geometry()))
                    region |= w->mask().isEmpty() ? QRegion(w->geometry()) : w->mask().translated(w->pos());
        if (mask() != region)
            setMask(region);
    } else if (!m_maskPath.isEmpty()) {
        // The outline is rounded to whole pixels, and a mask has no partial coverage, so curved
        // edges are stepped rather than smooth.
        setMask(QRegion(m_maskPath.toFillPolygon().toPolygon()));
    } else if (m_masksToBounds && m_cornerRadius > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else if (!mask().isEmpty()) {
        clearMask();
    }
}

void View::setNeedsLayout()
{
    if (m_layoutPending)
        return;
    // Further requests before the queued call runs are absorbed into one layout pass. Qt drops the
    // call if the view is destroyed first.
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this, [this] { layoutIfNeeded(); }, Qt::QueuedConnection);
}

void View::layoutIfNeeded()
{
    if (!m_layoutPending)
        return;
    // Cleared before the layout, so that a setNeedsLayout made during it queues another pass
    // instead of being lost.
    m_layoutPending = false;
    layoutSubviews();
}

QObject* View::nextResponder() const
{
    // A view owned by a controller passes on to it before the superview, which puts the controller
    // between its view and what surrounds it.
    if (QObject* owner = owningController(this))
        return owner;
    if (parentWidget())
        return parentWidget();
    return nullptr;
}

bool View::event(QEvent* event)
{
    // A subview shown or hidden may change how far its superview reaches.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        if (auto* super = qobject_cast<View*>(parentWidget()); super && !isWindow())
            super->updateOutset();
    if (event->type() == QEvent::ParentChange && !isWindow()) {
        // The new superview's bounds origin may lie elsewhere in its widget.
        auto* super = qobject_cast<View*>(parentWidget());
        const QPointF origin = super ? QPointF(super->m_outset.left, super->m_outset.top) : QPointF();
        // The position was worked out with the old superview's origin. Going from an outset of 0
        // to a left outset of 10 moves the widget by 10, while frame() stays as it was.
        if (origin != m_superOrigin) {
            move(pos() + (origin - m_superOrigin).toPoint());
            m_superOrigin = origin;
        }
    }
    return QWidget::event(event);
}

void View::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (m_spills && (event->added() || event->removed()))
        updateOutset();
}

void View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keep the double frame when Qt resizes us from outside (a top-level window); our
    // own animated or scaled placement is not such a change.
    const bool ours = Animation::isAnimating(this) || m_shownScale != 1.0 || !m_outset.isZero();
    // Compared in whole pixels: a frame 100.4 wide gives a widget of 100, which matches, so the
    // fraction survives our own resize.
    if (!ours && (std::lround(m_frame.width()) != event->size().width() ||
                  std::lround(m_frame.height()) != event->size().height())) {
        // Only the size is taken over; the origin of the frame stays.
        m_frame.setSize(event->size());
        m_shownFrame = m_frame;
        applyMask();
        layoutSubviews();
    } else {
        applyMask();
    }
}

void View::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = rect();
    if (!m_outset.isZero()) {
        // Drawn in bounds coordinates, and only within the bounds.
        r = QRectF(QPointF(0, 0), m_shownFrame.size());
        p.translate(m_outset.left, m_outset.top);
        p.setClipRect(r);
    }
    if (m_background.alpha() > 0) {
        if (m_cornerRadius > 0) {
            QPainterPath path;
            path.addRoundedRect(r, m_cornerRadius, m_cornerRadius);
            p.fillPath(path, m_background);
        } else {
            p.fillRect(r, m_background);
        }
    }
    // Runs between background and border, so the border lies over the content. A transform or clip
    // the subclass leaves on the painter also applies to the border.
    drawRect(p, r);
    if (m_borderWidth > 0) {
        QPen pen(m_borderColor, m_borderWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its line, so half its width is taken off each side: a border of 2 is
        // drawn 1 inside the edge and stays wholly within the view.
        const double inset = m_borderWidth / 2.0;
        const QRectF br = r.adjusted(inset, inset, -inset, -inset);
        if (m_cornerRadius > 0)
            p.drawRoundedRect(br, m_cornerRadius, m_cornerRadius);
        else
            p.drawRect(br);
    }
}

void View::drawRect(QPainter&, const QRectF&) {}

}  // namespace kit
