/*
 * Pure arithmetic on sizes and offsets, touching no view, so it can be checked with plain numbers.
 * The visible region, in page coordinates, is worked out first and feeds both the snapshot's
 * starting place and, for a fixed-width page, its place during the turn. After the turn the zoom
 * comes before the offset, because the offset is computed from the content size at the new zoom.
 * The branches for one case in different functions must agree, or the picture and the page behind
 * it part ways.
 */
#include "KTWebViewRotation.h"

#include <algorithm>

QRectF KTWebViewRotation::rectForVisibleRegion(bool toLandscape, bool dynamic, const QPointF& o,
                                               const QSizeF& b, double c, double t)
{
    // To landscape, the region is what is on screen now, cut at the page's ends. With offset 900,
    // height 500 and content 1200, 300 remain.
    if (toLandscape) {
        if (o.y() < KTWebViewState::kEpsilon)
            return QRectF(o.x(), 0, b.width(), b.height() - std::max(0.0, o.y() + t));
        const double h = o.y() + b.height() > c ? c - o.y() : b.height();
        return QRectF(o.x(), o.y(), b.width(), h);
    }
    // To portrait, the old width stands for the new height. With a 568 by 320 view, offset 600 and
    // content 1000, the region would end at 1168, so it starts at 432 instead.
    if (dynamic) {
        const double h = b.width();
        return QRectF(o.x(), o.y() + h > c ? c - h : o.y(), b.width(), h);
    }
    // Same width, with the view's proportions turned round and the middle kept: a 600 by 300 view
    // gives a height of 1200, and offset 1000 gives y = 1000 + 150 - 600 = 550. The view's height
    // must not be zero.
    const double h = b.width() * b.width() / b.height();
    double y = o.y() + b.height() / 2 - h / 2;
    if (y < 0)
        y = 0;
    // Applied after the limit at 0, so a page shorter than the region ends with a negative y.
    // snapshotDuringRotation relies on that sign to put such a page at the top.
    if (y + h > c)
        y = c - h;
    return QRectF(o.x(), y, b.width(), h);
}

KTWebViewRotation::Snapshot KTWebViewRotation::snapshotStart(bool toLandscape, bool dynamic,
                                                             const KTWebViewState& saved,
                                                             const QRectF& region)
{
    Snapshot s;
    s.frame = QRectF(QPointF(0, 0), region.size());
    const QPointF o = saved.contentOffset;
    if (toLandscape) {
        s.contentMode = dynamic ? ContentModeTop : ContentModeAspectFill;
        s.pageBackground = dynamic;
        if (o.y() < 0)
            s.frame.moveTop(-o.y());
        return s;
    }
    if (dynamic) {
        s.pageBackground = true;
        // Repeats the end-of-page test of rectForVisibleRegion: when the region was moved up to
        // the page's end, the picture must hold on to its bottom edge instead of its top.
        s.contentMode = o.y() + saved.frameSize.width() > saved.contentSize.height() ? ContentModeBottomLeft
                                                                                     : ContentModeTopLeft;
        return s;
    }
    s.contentMode = ContentModeAspectFill;
    const double h = s.frame.height();
    if (saved.atTop()) {
        s.frame.moveTop(saved.topEdgeInset);
        return s;
    }
    // Finds where the region lies relative to the view, so that the picture covers the page
    // exactly. In the plain case a 300 high view and a 1200 high region give (300 - 1200) / 2 =
    // -450, the same as region top 550 minus offset 1000.
    const double m = o.y() + saved.frameSize.height() / 2;
    const double r = region.height() / 2;
    if (m - r < -saved.topEdgeInset)
        s.frame.moveTop(-o.y());
    else if (m + r > saved.contentSize.height())
        s.frame.moveTop(saved.contentSize.height() - o.y() - h);
    else
        s.frame.moveTop((saved.frameSize.height() - h) / 2);
    return s;
}

QRectF KTWebViewRotation::snapshotDuringRotation(bool toLandscape, bool dynamic, const KTWebViewState& saved,
                                                 const QRectF& region, const QSizeF& imageSize,
                                                 const QSizeF& newBounds, double newTopInset,
                                                 double newBottomInset)
{
    const double savedY = saved.contentOffset.y();
    if (dynamic) {
        QRectF f(QPointF(0, 0), newBounds);
        // The page was showing space above its top. Turning to landscape with offset -64 and a top
        // inset going from 64 to 32, the frame moves up 32 and down 64, ending at 32, just under
        // the new inset.
        if (savedY < 0) {
            f.translate(0, -(saved.topEdgeInset - newTopInset));
            if (toLandscape)
                f.translate(0, -savedY);
        }
        return f;
    }
    const double w = newBounds.width();
    // Keeps the picture's proportions at the new width: 600 by 1200 in a 300 wide view becomes 600
    // high. An empty picture gets height 0 instead of a division by zero.
    const double h = imageSize.width() > 0 ? w * imageSize.height() / imageSize.width() : 0;
    double y;
    if (saved.atTop() || region.top() < 0)
        y = newTopInset;
    else if (region.bottom() >= saved.contentSize.height())
        y = newBounds.height() - h - newBottomInset;
    else {
        y = (newBounds.height() - h) / 2;
        if (savedY < 0 && saved.frameSize.width() > 0)
            y += -savedY * saved.frameSize.height() / saved.frameSize.width();
    }
    return QRectF(0, y, w, h);
}

double KTWebViewRotation::restoredZoom(const KTWebViewState& saved, double newMinimumZoom,
                                       double* maximumZoom)
{
    // Keeps the zoom's ratio to the minimum: zoom 1 over minimum 0.5 is 2, so a new minimum of 0.8
    // gives 1.6. A maximum of 1.5 is then raised to 1.6. A saved minimum of 0 falls back to the
    // new minimum.
    const double zoom = saved.minimumZoomScale != 0
                            ? saved.zoomScale / saved.minimumZoomScale * newMinimumZoom
                            : newMinimumZoom;
    if (maximumZoom && zoom > *maximumZoom)
        *maximumZoom = zoom;
    return zoom;
}

QPointF KTWebViewRotation::restoredOffset(bool landscape, bool dynamic, const KTWebViewState& saved,
                                          const After& now)
{
    QPointF p = saved.contentOffset;
    if (dynamic) {
        // Keeps offset plus inset constant: offset 100 under an inset of 64 becomes 132 under 32,
        // and both sums are 164.
        p.ry() += saved.topEdgeInset - now.topInset;
    } else {
        const double k =
            saved.contentSize.width() > 0 ? now.contentSize.width() / saved.contentSize.width() : 1.0;
        p *= k;
        if (saved.atTop()) {
            p.setY(-now.topInset);
        } else if (landscape) {
            // Centres the view on the middle of the snapshot: a scaled offset of 400, a snapshot
            // 800 high and a view 300 high give 400 + 400 - 150 = 650.
            p.ry() += now.snapshotHeight / 2 - now.frameSize.height() / 2;
        } else {
            // The new view's height measured in the old page's points, to compare with the saved
            // content height. A 600 by 300 view turning to a height of 600 gives 1200.
            const double f = saved.frameSize.height() > 0
                                 ? now.boundsHeight * saved.frameSize.width() / saved.frameSize.height()
                                 : 0;
            if (saved.contentOffset.y() + saved.frameSize.height() / 2 + f / 2 > saved.contentSize.height())
                p.setY(now.contentSize.height() - now.frameSize.height() + now.topInset);
            else
                p.ry() -= now.frameSize.height() / 2 - saved.frameSize.height() * k / 2;
        }
    }
    // Lower limits first, the upper ones last (a page shorter than the view rests at its end).
    p.setX(std::min(std::max(p.x(), -now.leftInset), now.contentSize.width() - now.frameSize.width()));
    // The bottom inset extends the range: content 1500, view 600 and inset 44 allow an offset up
    // to 944.
    p.setY(std::min(std::max(p.y(), -now.topInset),
                    now.contentSize.height() - (now.frameSize.height() - now.bottomInset)));
    return p;
}
