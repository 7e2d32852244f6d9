#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The web view's geometry saved when a rotation starts.
struct KTWebViewState {
    QSizeF frameSize;
    QSizeF contentSize;
    QPointF contentOffset;
    double zoomScale = 1;
    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    double topEdgeInset = 0;
    double bottomEdgeInset = 0;

    // The page was scrolled to its very top (offset + top inset within 2⁻²³).
    bool atTop() const { return contentOffset.y() + topEdgeInset <= kEpsilon; }
    static constexpr double kEpsilon = 1.0 / (1 << 23);
};

// The arithmetic that keeps a web page steady while the window turns: which part of
// the page stays visible, where its snapshot sits before and during the turn, and the
// zoom and offset the page takes afterwards. A "dynamic" page follows the device width
// (its viewport says so); a fixed-width page is scaled.
class KTWebViewRotation {
public:
    enum ContentMode { ContentModeTop, ContentModeTopLeft, ContentModeBottomLeft, ContentModeAspectFill };

    struct Snapshot {
        QRectF frame;
        ContentMode contentMode = ContentModeAspectFill;
        bool pageBackground = false;  // the snapshot's background is the page's colour
    };

    // o = content offset, b = web view bounds size, c = content height, t = top inset.
    static QRectF rectForVisibleRegion(bool toLandscape, bool dynamic, const QPointF& o, const QSizeF& b,
                                       double c, double t);

    // The snapshot as first placed, over the web view about to hide.
    static Snapshot snapshotStart(bool toLandscape, bool dynamic, const KTWebViewState& saved,
                                  const QRectF& region);

    // The snapshot's frame inside the rotation animation, for the web view's new size.
    static QRectF snapshotDuringRotation(bool toLandscape, bool dynamic, const KTWebViewState& saved,
                                         const QRectF& region, const QSizeF& imageSize,
                                         const QSizeF& newBounds, double newTopInset, double newBottomInset);

    // The zoom after the turn; raises *maximumZoom when the zoom passes it.
    static double restoredZoom(const KTWebViewState& saved, double newMinimumZoom, double* maximumZoom);

    struct After {
        QSizeF frameSize;  // the web view's new frame size
        double boundsHeight = 0;
        QSizeF contentSize;  // the scroll view's new content size
        double topInset = 0;
        double leftInset = 0;
        double bottomInset = 0;
        double snapshotHeight = 0;
    };
    // The content offset after the turn, kept within the scrollable range.
    static QPointF restoredOffset(bool landscape, bool dynamic, const KTWebViewState& saved,
                                  const After& now);
};
