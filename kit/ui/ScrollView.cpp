/*
 * Shows a part of one container widget by moving it against the viewport. applyOffset() changes
 * the offset, moves the container and then tells the subclass, the signal and the delegate. A
 * mouse drag runs through press, trackMove(), trackRelease() and finishDrag(), and an enclosing
 * scroll view may take it over midway; wheel and programmatic moves join at applyOffset() or
 * animateTo(). A single timer drives animated moves, so a new one first stops the old. Zooming
 * resizes the delegate's view and the content size before the matching offset is applied.
 */
#include "kit/ui/ScrollView.h"

#include "kit/core/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/RefreshHeader.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>
#include <utility>

namespace kit {

namespace {
constexpr double kFrameInterval = 1.0 / 60.0;
constexpr double kWheelNotch = 40.0;  // points per wheel notch
constexpr double kPagingDuration = 0.25;

// Fast start, slow finish: t = 0.5 gives 1 - 0.125 = 0.875, and t = 1 gives exactly 1.
double easeOut(double t)
{
    return 1.0 - std::pow(1.0 - t, 3.0);
}
}  // namespace

ScrollView::ScrollView(QWidget* parent) : View(parent)
{
    init();
}

ScrollView::ScrollView(const QRectF& frame, QWidget* parent) : View(parent)
{
    // Comes before setFrame(), whose resize can reach updateContainer(), and that dereferences
    // m_content.
    init();
    setFrame(frame);
}

ScrollView::~ScrollView()
{
    // The timer's callback captures this, so it must not tick once the view is gone.
    stopAnimation();
}

void ScrollView::init()
{
    m_content = new View(this);
    m_content->setObjectName(QStringLiteral("kitScrollContent"));
    // Content above or left of the origin (in the insets) shows: the scroll view clips
    // to its own bounds, not to the content.
    m_content->setDrawsSubviewsOutsideBounds(true);
    setClipsToBounds(true);
    updateContainer();
}

void ScrollView::addSubview(QWidget* view)
{
    // Refusing m_content keeps the container from being put into itself. Views that belong to the
    // viewport, such as the refresh header, are added with View::addSubview() instead.
    if (!view || view == m_content)
        return;
    m_content->addSubview(view);
}

void ScrollView::setContentSize(const QSizeF& size)
{
    if (size == m_contentSize)
        return;
    // The offset stays where it is even if the content becomes shorter; a later drag, wheel step
    // or zoom clamps it.
    m_contentSize = size;
    updateContainer();
    emit contentSizeChanged();
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    // Insets change only the limits of the offset, so nothing is moved or laid out here.
    m_inset = inset;
    emit contentInsetChanged();
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    // Needed for a plain jump too, or the next tick would overwrite the new offset. The offset is
    // taken as given, without clamping, so code can place the content outside the limits of a user
    // scroll.
    stopAnimation();
    if (!animated) {
        applyOffset(offset);
        return;
    }
    animateTo(offset, m_zoom, kAnimationDuration, [this] {
        if (auto* d = delegate())
            d->scrollViewDidEndScrollingAnimation(this);
    });
}

QPointF ScrollView::minimumContentOffset() const
{
    // Insets extend the range before the origin: a top inset of 64 lets the content rest at y =
    // -64.
    return {-m_inset.left, -m_inset.top};
}

QPointF ScrollView::maximumContentOffset() const
{
    return maximumOffsetFor(m_contentSize);
}

// Takes the size as a parameter so that zoomTo() can find the limits for a content size not set
// yet.
QPointF ScrollView::maximumOffsetFor(const QSizeF& contentSize) const
{
    const QPointF min = minimumContentOffset();
    // Content shorter than the viewport would put the maximum below the minimum: 300 high in 500
    // without insets gives -200, raised here to 0. std::clamp needs this order.
    return {std::max(min.x(), contentSize.width() + m_inset.right - width()),
            std::max(min.y(), contentSize.height() + m_inset.bottom - height())};
}

QPointF ScrollView::clamped(const QPointF& offset) const
{
    return clampedFor(offset, m_contentSize);
}

QPointF ScrollView::clampedFor(const QPointF& offset, const QSizeF& contentSize) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumOffsetFor(contentSize);
    return {std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y())};
}

// Past a limit the offset goes half as far as asked: with a minimum of 0, a wanted -40 becomes
// -20. Without bounces it stops at the limit, and an axis that cannot scroll keeps its current
// offset.
QPointF ScrollView::rubberBanded(const QPointF& offset) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    auto axis = [this](double v, double lo, double hi) {
        if (v < lo)
            return m_bounces ? lo - (lo - v) / 2.0 : lo;
        if (v > hi)
            return m_bounces ? hi + (v - hi) / 2.0 : hi;
        return v;
    };
    return {canScrollHorizontally() ? axis(offset.x(), min.x(), max.x()) : m_offset.x(),
            canScrollVertically() ? axis(offset.y(), min.y(), max.y()) : m_offset.y()};
}

bool ScrollView::canScrollHorizontally() const
{
    // Content that exactly fits does not scroll. With always-bounce set it can still be pulled,
    // but both limits are then equal, so it springs back to where it was.
    return m_alwaysBounceH || m_contentSize.width() + m_inset.left + m_inset.right > width();
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceV || m_contentSize.height() + m_inset.top + m_inset.bottom > height();
}

void ScrollView::applyOffset(const QPointF& offset)
{
    // Spares listeners a move that changes nothing, and ends the recursion when one of them sets
    // the same offset again. Below, the offset and container are updated before anyone is told, so
    // listeners see the new position.
    if (offset == m_offset)
        return;
    m_offset = offset;
    updateContainer();
    contentOffsetDidChange();
    emit contentOffsetChanged();
    if (auto* d = delegate())
        d->scrollViewDidScroll(this);
}

void ScrollView::updateContainer()
{
    // The container covers the content and at least the viewport, so that subviews
    // placed within either are never clipped by it.
    const QSizeF size(std::max(m_contentSize.width(), width() + std::max(0.0, m_offset.x())),
                      std::max(m_contentSize.height(), height() + std::max(0.0, m_offset.y())));
    // With content 100 high, a viewport of 500 and an offset of 50, the container is max(100, 550)
    // = 550 high from y = -50, and so still reaches the viewport's lower edge.
    m_content->setFrame(QRectF(-m_offset, size));
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated)
{
    QPointF target = m_offset;
    // At offset 100 with an extent of 500, a range from 550 to 650 ends past 600 and gives 650 -
    // 500 = 150; one from 120 to 200 is already in view and leaves 100.
    auto axis = [](double offset, double extent, double lo, double hi) {
        if (hi - lo > extent || lo < offset)
            return lo;  // too big, or above: align its start
        if (hi > offset + extent)
            return hi - extent;
        return offset;
    };
    target.setX(axis(m_offset.x(), width(), rect.left(), rect.right()));
    target.setY(axis(m_offset.y(), height(), rect.top(), rect.bottom()));
    target = clamped(target);
    // A rect already in view starts no animation, so no scrollViewDidEndScrollingAnimation()
    // follows.
    if (target != m_offset)
        setContentOffset(target, animated);
}

// --- animation ---------------------------------------------------------------

void ScrollView::stopAnimation()
{
    // The timer leaves the member before it is invalidated, and the local keeps it alive
    // meanwhile. The done callback of a stopped animation is not run, so the delegate hears no end
    // for it.
    if (m_animation) {
        auto timer = std::move(m_animation);
        timer->invalidate();
    }
    // Whoever needs to know whether the view was coasting must read this flag before calling
    // stopAnimation().
    m_decelerating = false;
    Animation::endMotion(this);
}

void ScrollView::animateTo(const QPointF& offset, double zoom, double duration, std::function<void()> done)
{
    // An interrupted animation leaves offset and zoom where its last tick put them, and the new
    // one starts from there.
    stopAnimation();
    const QPointF from = m_offset;
    const double fromZoom = m_zoom;
    const double start = Clock::now();
    // The tick lives in a member so that nothing the timer owns is touched once it
    // invalidates itself from inside its own callback.
    struct State {
        QPointF from, to;
        double fromZoom, toZoom, start, duration;
        std::function<void()> done;
    };
    auto state =
        std::make_shared<State>(State{from, offset, fromZoom, zoom, start, duration, std::move(done)});
    m_animation = Timer::scheduled(
        kFrameInterval, true,
        [this, state] {
            auto s = state;  // survives the timer dropping its callback
            // Progress comes from the clock and not from counting ticks, so late ticks cost
            // smoothness but do not stretch the duration. A duration of 0 finishes on the first
            // tick.
            const double t = s->duration > 0 ? std::min(1.0, (Clock::now() - s->start) / s->duration) : 1.0;
            const double e = easeOut(t);
            // Plain scrolls pass the current zoom as their target and skip this, leaving the
            // zoomed view and content size alone.
            if (s->toZoom != s->fromZoom)
                applyZoom(s->fromZoom + (s->toZoom - s->fromZoom) * e);
            // The last tick takes the target itself, so rounding cannot leave the view slightly
            // off.
            applyOffset(t >= 1.0 ? s->to : s->from + (s->to - s->from) * e);
            if (t >= 1.0) {
                // Invalidating may destroy this closure along with its captures, hence the local
                // copies. The member is emptied before done() runs, so done() can start another
                // animation without having it cancelled here.
                ScrollView* self = this;
                if (auto timer = std::move(self->m_animation))
                    timer->invalidate();
                Animation::endMotion(self);
                if (s->done)
                    s->done();
            }
        },
        this);
    // Coasting, snapping to a page or scrolled by code, the content moves until the tick
    // that ends it.
    Animation::beginMotion(this);
}

// --- user input ----------------------------------------------------------------

bool ScrollView::movedPastDragSlop(const QPointF& delta)
{
    // A move of (3, 2) counts as 5 and is a drag, (4, 0) is not. trackMove() also measures with it
    // how far a drag has gone beyond an edge.
    return std::abs(delta.x()) + std::abs(delta.y()) >= 5.0;
}

void ScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool wasDecelerating = m_decelerating;
    stopAnimation();
    m_tracking = true;
    m_dragging = false;
    m_handedTo = nullptr;
    // Moves are measured from this position and offset, not from the previous move, so halved
    // rubber-band distances do not add up.
    m_pressPos = event->position();
    m_pressOffset = m_offset;
    m_velocity.start(m_pressPos, event);
    // A touch that stops a moving list only stops it; it does not highlight a row.
    if (!wasDecelerating)
        pressChanged(event->position() + m_offset, true);
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    event->accept();
    trackMove(event->position(), event);
}

void ScrollView::trackMove(const QPointF& pos, const QInputEvent* event)
{
    // Qt keeps sending moves to the widget that was pressed, so after a handover they are mapped
    // and forwarded until the touch ends.
    if (m_handedTo) {
        m_handedTo->trackMove(mapTo(m_handedTo, pos), event);
        return;
    }
    const QPointF delta = pos - m_pressPos;
    // The offset runs against the finger: 30 to the right from offset 100 wants 70.
    QPointF wanted = m_pressOffset - delta;
    if (!m_dragging) {
        if (!m_scrollEnabled || !movedPastDragSlop(delta))
            return;
        // A drag along an axis this view cannot scroll belongs to a scroll view around it
        // that can (a photo page, not zoomed, in a pager).
        const Qt::Orientation axis =
            std::abs(delta.x()) >= std::abs(delta.y()) ? Qt::Horizontal : Qt::Vertical;
        if (!canScroll(axis)) {
            if (ScrollView* outer = enclosingScrollView(axis, false)) {
                // Starting from the press position gives the outer view the whole distance, slop
                // included. If there is no such view, this one begins the drag itself.
                handOver(outer, m_pressPos, pos, event);
                return;
            }
        }
    }
    // Panned to its edge, a zoomed page goes no further: the pager around it takes the rest.
    for (const Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        ScrollView* pager = canScroll(axis) ? enclosingScrollView(axis, true) : nullptr;
        if (!pager)
            continue;
        const bool horizontal = axis == Qt::Horizontal;
        const QPointF lo = minimumContentOffset();
        const QPointF hi = maximumContentOffset();
        const double want = horizontal ? wanted.x() : wanted.y();
        const double edge = horizontal ? std::clamp(want, lo.x(), hi.x()) : std::clamp(want, lo.y(), hi.y());
        // Inside a pager the edge is hard: the wanted offset is cut to it instead of
        // rubber-banding, and an excess below the slop has no effect.
        if (want == edge)
            continue;
        (horizontal ? wanted.rx() : wanted.ry()) = edge;
        const QPointF beyond = horizontal ? QPointF(want - edge, 0) : QPointF(0, want - edge);
        if (movedPastDragSlop(beyond)) {
            // Brings this axis to its edge first, so the finishDrag() in handOver() has no way
            // left to go on it.
            if (m_dragging)
                applyOffset(rubberBanded(wanted));
            // The pager gets only what this view could not use: with limits 0 to 200 and a wanted
            // 230, its drag counts as begun 30 to the right of the finger, so its offset grows by
            // 30.
            handOver(pager, pos + beyond, pos, event);
            return;
        }
    }
    // The press ends and the delegate hears of the drag before applyOffset() below, so the
    // beginning precedes the drag's first scrollViewDidScroll().
    if (!m_dragging) {
        m_dragging = true;
        pressChanged(m_pressPos + m_offset, false);
        if (auto* d = delegate())
            d->scrollViewWillBeginDragging(this);
    }
    m_velocity.add(pos, event);
    applyOffset(rubberBanded(wanted));
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    trackRelease(event->position(), event);
}

void ScrollView::trackRelease(const QPointF& pos, const QInputEvent* event)
{
    m_tracking = false;
    // Cleared before the release is forwarded, so the next press starts without a handover.
    if (QPointer<ScrollView> outer = std::exchange(m_handedTo, nullptr)) {
        outer->trackRelease(mapTo(outer, pos), event);
        return;
    }
    if (m_dragging) {
        // The content moves against the finger.
        finishDrag(-m_velocity.velocity(event));
    } else {
        // The press is over before the tap is reported, and the tap is placed where the finger
        // lifted, in content coordinates.
        pressChanged(m_pressPos + m_offset, false);
        tapped(pos + m_offset);
    }
}

bool ScrollView::canScroll(Qt::Orientation axis) const
{
    return axis == Qt::Horizontal ? canScrollHorizontally() : canScrollVertically();
}

ScrollView* ScrollView::enclosingScrollView(Qt::Orientation axis, bool paging) const
{
    // Goes through plain views and content containers alike. A scroll view that is disabled or
    // cannot move along the axis is passed over, and the search continues outward.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sv = qobject_cast<ScrollView*>(w);
            sv && sv->m_scrollEnabled && sv->canScroll(axis) && (!paging || sv->m_paging))
            return sv;
    return nullptr;
}

// The touch goes on in `outer` as a drag begun at `from` (in this view), as nested scroll
// views share a finger on a phone; this view keeps only passing the touch on.
void ScrollView::handOver(ScrollView* outer, const QPointF& from, const QPointF& pos,
                          const QInputEvent* event)
{
    // A drag ends here without velocity, because the finger's speed goes to the outer view; a mere
    // press is released without a tap.
    if (m_dragging) {
        finishDrag({});
    } else {
        pressChanged(m_pressPos + m_offset, false);
    }
    // m_tracking stays true in this view, or mouseMoveEvent() would ignore the moves that must be
    // passed on.
    m_handedTo = outer;
    // The touch stops a pager still settling from the last swipe, as a touch on it would.
    outer->stopAnimation();
    const QPointF at = mapTo(outer, pos);
    // The outer view received no press, so its state is set as if it had, with the drag already
    // begun.
    outer->m_tracking = true;
    outer->m_dragging = true;
    // Mapping only shifts points, so the way already gone, pos - from, carries over unchanged.
    outer->m_pressPos = at - (pos - from);
    outer->m_pressOffset = outer->m_offset;
    // The finger's way so far counts for its speed, so that a flick the window reports in
    // a single move still throws.
    outer->m_velocity = m_velocity;
    // The mapped origin is the shift between the two views; the samples need it before positions
    // in the outer view's coordinates join them.
    outer->m_velocity.translate(mapTo(outer, QPointF()));
    if (auto* d = outer->delegate())
        d->scrollViewWillBeginDragging(outer);
    // Plays the current move in the outer view at once, so the distance gone shows without waiting
    // for another event.
    outer->trackMove(at, event);
}

void ScrollView::cancelTracking()
{
    if (!m_tracking)
        return;
    // From here on the remaining moves and the release of this press are ignored.
    m_tracking = false;
    if (QPointer<ScrollView> outer = std::exchange(m_handedTo, nullptr)) {
        outer->cancelTracking();
    } else if (m_dragging) {
        finishDrag({});
    } else {
        pressChanged(m_pressPos + m_offset, false);
    }
}

void ScrollView::finishDrag(const QPointF& velocity)
{
    m_dragging = false;
    emit draggingEnded();  // a refresh header may change the insets here
    // Must follow the signal, since the limits read here include any inset a listener has just
    // set.
    QPointF target = clamped(m_offset);
    if (m_paging) {
        // At offset 400 with pages 320 wide, p is 1.25: a forward flick goes to page 2, a backward
        // flick or a slow release to page 1. A size of 0 would divide by zero.
        auto page = [](double offset, double size, double velocity) {
            if (size <= 0)
                return 0.0;
            const double p = offset / size;
            if (std::abs(velocity) > VelocityTracker::kFlickSpeed)
                return velocity > 0 ? std::ceil(p) : std::floor(p);
            return std::round(p);
        };
        if (canScrollHorizontally())
            target.setX(page(m_offset.x(), width(), velocity.x()) * width());
        if (canScrollVertically())
            target.setY(page(m_offset.y(), height(), velocity.y()) * height());
        // Rounding up can point past the last page, and a last page narrower than the viewport
        // starts beyond the maximum.
        target = clamped(target);
    } else if (target == m_offset && (std::abs(velocity.x()) > VelocityTracker::kFlickSpeed ||
                                      std::abs(velocity.y()) > VelocityTracker::kFlickSpeed)) {
        // Reached only from within the limits: beyond them the target is already the limit, and
        // the view springs back whatever the speed. Speed along an axis that cannot scroll is
        // dropped.
        QPointF v = velocity;
        if (!canScrollHorizontally())
            v.setX(0);
        if (!canScrollVertically())
            v.setY(0);
        target = clamped(m_offset + v * VelocityTracker::kCoastSeconds);
    }
    restAfterUserScroll(target);
}

void ScrollView::restAfterUserScroll(const QPointF& target)
{
    // Nothing left to travel: the delegate gets false, and no decelerating calls follow.
    if (target == m_offset) {
        if (auto* d = delegate())
            d->scrollViewDidEndDragging(this, false);
        return;
    }
    if (auto* d = delegate())
        d->scrollViewDidEndDragging(this, true);
    // The delegate is fetched again because the call before may have replaced it.
    if (auto* d = delegate())
        d->scrollViewWillBeginDecelerating(this);
    animateTo(target, m_zoom, m_paging ? kPagingDuration : kAnimationDuration, [this] {
        m_decelerating = false;
        if (auto* d = delegate())
            d->scrollViewDidEndDecelerating(this);
    });
    // Set only after animateTo(), which begins with stopAnimation() and would clear it.
    m_decelerating = true;
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    if (!m_scrollEnabled || m_tracking) {
        event->ignore();
        return;
    }
    // Pixel deltas are used as they come. Otherwise 120 angle units make a notch, so one notch
    // moves 40 points.
    QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                  : QPointF(event->angleDelta()) / 120.0 * kWheelNotch;
    // A plain wheel scrolls a horizontal-only view sideways.
    if (!canScrollVertically() && canScrollHorizontally() && delta.x() == 0)
        delta = QPointF(delta.y(), 0);
    if (!canScrollVertically())
        delta.setY(0);
    if (!canScrollHorizontally())
        delta.setX(0);
    // An ignored wheel event goes on to the parent widget, so a scroll view further out can use
    // what this one cannot.
    if (delta.isNull()) {
        event->ignore();
        return;
    }
    if (m_paging) {
        // One notch turns one page, then comes to rest as a swipe does.
        const QPointF base = m_offset;
        // Counts from the nearest page: at 330 with pages 320 wide that is page 1, and a negative
        // delta leads to page 2 at 640.
        QPointF target = base;
        if (delta.x() != 0 && width() > 0)
            target.setX((std::round(base.x() / width()) + (delta.x() > 0 ? -1 : 1)) * width());
        if (delta.y() != 0 && height() > 0)
            target.setY((std::round(base.y() / height()) + (delta.y() > 0 ? -1 : 1)) * height());
        target = clamped(target);
        // Events that arrive while a page is still turning are accepted but dropped, so one spin
        // of the wheel does not run through several pages.
        if (target != m_offset && !m_decelerating) {
            if (auto* d = delegate())
                d->scrollViewWillBeginDragging(this);
            restAfterUserScroll(target);
        }
    } else {
        stopAnimation();
        // Clamped and not rubber-banded, as a wheel has no release after which the content could
        // spring back.
        applyOffset(clamped(m_offset - delta));
    }
    event->accept();
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The offset is unchanged but the visible area is not, so the container and the subclass
    // layout must follow.
    updateContainer();
    contentOffsetDidChange();
}

// --- zoom ----------------------------------------------------------------------

void ScrollView::applyZoom(double scale)
{
    // The view is asked for once and kept; if it is destroyed, the QPointer turns null and the
    // next call asks again. With no view to zoom, m_zoom keeps its value.
    if (!m_zoomView) {
        QWidget* view = delegate() ? delegate()->viewForZoomingInScrollView(this) : nullptr;
        if (!view)
            return;
        m_zoomView = view;
        auto* v = qobject_cast<View*>(view);
        const QSizeF size = v ? v->frame().size() : QSizeF(view->size());
        // The size at scale 1: a view 600 wide at zoom 2 has a base width of 300.
        m_zoomBaseSize = size / (m_zoom > 0 ? m_zoom : 1.0);
    }
    m_zoom = scale;
    // Worked out from the base size each time, so rounding does not build up over the steps of an
    // animation.
    const QSizeF size = m_zoomBaseSize * scale;
    if (auto* v = qobject_cast<View*>(m_zoomView.data()))
        v->setFrame(QRectF(QPointF(0, 0), size));
    else
        m_zoomView->setGeometry(QRect(0, 0, int(std::lround(size.width())), int(std::lround(size.height()))));
    setContentSize(size);
    if (auto* d = delegate())
        d->scrollViewDidZoom(this);
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    if (!m_zoomBaseSize.isValid())
        applyZoom(m_zoom);  // learn the unscaled size of the zoomed view
    // Keeps the point at the middle of the viewport where it is.
    const QPointF half(width() / 2.0, height() / 2.0);
    const double ratio = m_zoom > 0 ? scale / m_zoom : 1.0;
    // In a viewport 300 wide at offset 0, going from 1 to 2 gives (0 + 150) * 2 - 150 = 150: the
    // middle point moves to 300 in the content and still shows at 150.
    zoomTo(scale, (m_offset + half) * ratio - half, animated);
}

void ScrollView::zoomToRect(const QRectF& rect, bool animated)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    if (!m_zoomBaseSize.isValid())
        applyZoom(m_zoom);
    // The smaller ratio makes the whole rect fit: 100 by 100 in 300 by 600 gives 3. Clamping comes
    // before the offset is computed, so the centre is placed with the scale really used.
    const double scale = clampedZoom(std::min(width() / rect.width(), height() / rect.height()));
    zoomTo(scale, rect.center() * scale - QPointF(width(), height()) / 2.0, animated);
}

double ScrollView::clampedZoom(double scale) const
{
    // A maximum set below the minimum counts as equal to it, because std::clamp needs ordered
    // bounds.
    return std::clamp(scale, m_minZoom, std::max(m_minZoom, m_maxZoom));
}

void ScrollView::zoomTo(double scale, const QPointF& offset, bool animated)
{
    scale = clampedZoom(scale);
    // Uses the limits at the new scale: a base 300 wide at scale 2 in a viewport of 300 allows
    // offsets up to 300, while the present size may allow only 0.
    const QPointF target =
        clampedFor(offset, m_zoomBaseSize.isValid() ? m_zoomBaseSize * scale : m_contentSize);
    if (!animated) {
        stopAnimation();
        applyZoom(scale);
        applyOffset(target);
        return;
    }
    animateTo(target, scale, kAnimationDuration, [this] {
        if (auto* d = delegate())
            d->scrollViewDidEndScrollingAnimation(this);
    });
}

// --- refresh controls -------------------------------------------------------------

void ScrollView::setRefreshHeader(RefreshHeader* header)
{
    // Without this check, setting the same header again would delete it.
    if (header == m_header)
        return;
    if (m_header)
        m_header->deleteLater();
    m_header = header;
    if (header) {
        m_alwaysBounceV = true;  // a short list must still be pulled down
        // The base class method is named outright, as the override would put the header into the
        // content.
        View::addSubview(header);
        header->attach(this);
    }
}

void ScrollView::setLoadMoreFooter(LoadMoreFooter* footer)
{
    if (footer == m_footer)
        return;
    if (m_footer)
        m_footer->remove();
    m_footer = footer;
    if (footer) {
        // Added to the viewport like the header, but the bounce setting is left alone.
        View::addSubview(footer);
        footer->attach(this);
    }
}

}  // namespace kit
