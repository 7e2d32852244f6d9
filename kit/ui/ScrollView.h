#pragma once

#include "kit/ui/VelocityTracker.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>
#include <functional>
#include <memory>

// A scrolling viewport over a content area, as the platform's scroll view: content
// size, offset and insets in points, paging, bounces, zoom, and a delegate told of
// every offset change. Mouse drags and the wheel scroll it; animations run on the
// kit clock, so tests drive them with a VirtualClock.
namespace kit {

class Timer;
class ScrollView;
class RefreshHeader;
class LoadMoreFooter;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // Every change of the content offset, whoever made it.
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    virtual void scrollViewDidEndDragging(ScrollView*, bool /*willDecelerate*/) {}
    // A user drag or flick goes on moving after the finger lifted (after didEndDragging).
    virtual void scrollViewWillBeginDecelerating(ScrollView*) {}
    // After a user drag or flick has come to rest (a paging swipe: once, after the snap).
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}
    // After an animated setContentOffset / scrollRectToVisible / zoom has finished.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView*) {}
    virtual QWidget* viewForZoomingInScrollView(ScrollView*) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView*) {}
};

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    explicit ScrollView(const QRectF& frame, QWidget* parent = nullptr);
    ~ScrollView() override;

    // Points a press moves (across plus down) before it becomes a drag, on the scroll view
    // or on a control within it.
    static bool movedPastDragSlop(const QPointF& delta);

    ScrollViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate.set(delegate); }

    // Subviews go into the content and move with it; their frames are in content coordinates.
    void addSubview(QWidget* view) override;
    View* contentContainer() const { return m_content; }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF& offset, bool animated = false);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset);

    // Smallest and largest offsets a user scroll may rest at.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool alwaysBounceVertical() const { return m_alwaysBounceV; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceV = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceH; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceH = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool on)
    {
        m_showsH = on;
        update();
    }
    bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool on)
    {
        m_showsV = on;
        update();
    }
    // Recorded only: there is no status bar to tap on the desktop.
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }

    // Scrolls the least distance that makes `rect` (content coordinates) visible.
    void scrollRectToVisible(const QRectF& rect, bool animated);

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isTracking() const { return m_tracking; }

    // Zoom applies to the delegate's viewForZoomingInScrollView: its size follows the
    // scale and the content size with it.
    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double s) { m_minZoom = s; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double s) { m_maxZoom = s; }
    double zoomScale() const { return m_zoom; }
    void setZoomScale(double scale, bool animated = false);
    // `rect` in the zoomed view's own (unscaled) coordinates.
    void zoomToRect(const QRectF& rect, bool animated);

    // Pull-to-refresh controls; the scroll view takes ownership. Setting another
    // (or nullptr) removes the previous one for good.
    RefreshHeader* refreshHeader() const { return m_header; }
    void setRefreshHeader(RefreshHeader* header);
    LoadMoreFooter* loadMoreFooter() const { return m_footer; }
    void setLoadMoreFooter(LoadMoreFooter* footer);

    // Seconds for animated offset changes and the paging snap.
    static constexpr double kAnimationDuration = 0.3;

signals:
    void contentOffsetChanged();
    void contentSizeChanged();
    void contentInsetChanged();
    // A user drag let go, before the scroll view decides where to come to rest.
    void draggingEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // A press and release without a drag, at a point in content coordinates.
    virtual void tapped(const QPointF&) {}
    // A press began (true) or was given up for a drag or ended (false).
    virtual void pressChanged(const QPointF&, bool) {}
    // Called after every offset change and resize; subclasses lay out visible content here.
    virtual void contentOffsetDidChange() {}
    // Lets go of the press under way without a tap or a drag: a subclass took the touch
    // for a gesture of its own.
    void cancelTracking();

private:
    void init();
    void applyOffset(const QPointF& offset);
    void updateContainer();
    void stopAnimation();
    void animateTo(const QPointF& offset, double zoom, double duration, std::function<void()> done);
    void trackMove(const QPointF& pos, const QInputEvent* event);
    void trackRelease(const QPointF& pos, const QInputEvent* event);
    bool canScroll(Qt::Orientation axis) const;
    // The nearest scroll view around this one that scrolls along `axis` (and pages, if asked).
    ScrollView* enclosingScrollView(Qt::Orientation axis, bool paging) const;
    void handOver(ScrollView* outer, const QPointF& from, const QPointF& pos, const QInputEvent* event);
    // `velocity`: of the content offset, in points per second, as the finger let go.
    void finishDrag(const QPointF& velocity);
    void restAfterUserScroll(const QPointF& target);
    QPointF clamped(const QPointF& offset) const;
    QPointF clampedFor(const QPointF& offset, const QSizeF& contentSize) const;
    QPointF maximumOffsetFor(const QSizeF& contentSize) const;
    double clampedZoom(double scale) const;
    void zoomTo(double scale, const QPointF& offset, bool animated);
    QPointF rubberBanded(const QPointF& offset) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void applyZoom(double scale);

    WeakDelegate<ScrollViewDelegate> m_delegate;
    View* m_content = nullptr;
    QSizeF m_contentSize;
    QPointF m_offset;
    EdgeInsets m_inset;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceV = false;
    bool m_alwaysBounceH = false;
    bool m_scrollEnabled = true;
    bool m_showsH = true;
    bool m_showsV = true;
    bool m_scrollsToTop = true;

    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    QPointF m_pressPos;
    QPointF m_pressOffset;
    VelocityTracker m_velocity;
    // The scroll view around this one that took the touch under way, until it ends.
    QPointer<ScrollView> m_handedTo;

    double m_minZoom = 1;
    double m_maxZoom = 1;
    double m_zoom = 1;
    QSizeF m_zoomBaseSize;
    QPointer<QWidget> m_zoomView;

    std::shared_ptr<Timer> m_animation;
    RefreshHeader* m_header = nullptr;
    LoadMoreFooter* m_footer = nullptr;
};

}  // namespace kit
