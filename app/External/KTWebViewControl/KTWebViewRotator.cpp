/*
 * Runs the three steps of a turn on real views, leaving the geometry to KTWebViewRotation. begin
 * records the page's state and region, covers the page with a picture and hides the web view;
 * animate resizes the picture; restore gives the page its zoom and offset and removes the picture.
 * The steps share m_saved, m_region and m_snapshot, and m_dynamic should not change between them,
 * since all three choose their formulas by it.
 */
#include "KTWebViewRotator.h"

#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

#include <QPainter>

namespace {

// Any other value, upside down included, counts as portrait.
bool isLandscape(int orientation)
{
    return orientation == kit::InterfaceOrientationLandscapeLeft ||
           orientation == kit::InterfaceOrientationLandscapeRight;
}

}  // namespace

QRectF KTWebViewRotator::visibleRegion(kit::WebView* web, int orientation) const
{
    auto* sv = web->scrollView();
    return KTWebViewRotation::rectForVisibleRegion(isLandscape(orientation), m_dynamic, sv->contentOffset(),
                                                   web->bounds().size(), sv->contentSize().height(),
                                                   sv->contentInset().top);
}

void KTWebViewRotator::begin(kit::WebView* web, kit::View* view, int orientation)
{
    if (!web)
        return;
    // Removes a picture left by a turn that never reached restore; deleting null does nothing.
    delete m_snapshot.data();
    auto* sv = web->scrollView();
    // Filled by position, in the order of KTWebViewState's fields. The last five are all doubles,
    // so a swapped pair would still compile.
    m_saved = {web->frame().size(),    sv->contentSize(),        sv->contentOffset(),
               sv->zoomScale(),        sv->minimumZoomScale(),   sv->maximumZoomScale(),
               sv->contentInset().top, sv->contentInset().bottom};
    const bool landscape = isLandscape(orientation);
    m_region = visibleRegion(web, orientation);
    const auto start = KTWebViewRotation::snapshotStart(landscape, m_dynamic, m_saved, m_region);

    // Must be taken while the web view is still shown and at its old zoom, before the last two
    // calls of this method.
    const QImage page = web->snapshot();
    // At least 1 by 1, because a QPainter cannot paint on an empty image. The fill shows wherever
    // the region reaches beyond the page's picture.
    QImage picture(m_region.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(view->backgroundColor().isValid() ? view->backgroundColor() : QColor(Qt::white));
    {
        QPainter p(&picture);
        // The region is in page coordinates and the picture starts at the content offset, hence
        // the subtraction: region top 550 at offset 1000 is 450 above the picture's top.
        p.drawImage(QPointF(0, 0), page, m_region.translated(-m_saved.contentOffset));
    }
    auto* snapshot = new kit::ImageView(kit::Image(picture));
    snapshot->setFrame(start.frame);
    switch (start.contentMode) {
        case KTWebViewRotation::ContentModeTop:
            snapshot->setContentMode(kit::ContentMode::Top);
            break;
        case KTWebViewRotation::ContentModeTopLeft:
            snapshot->setContentMode(kit::ContentMode::TopLeft);
            break;
        case KTWebViewRotation::ContentModeBottomLeft:
            snapshot->setContentMode(kit::ContentMode::BottomLeft);
            break;
        case KTWebViewRotation::ContentModeAspectFill:
            snapshot->setContentMode(kit::ContentMode::ScaleAspectFill);
            break;
    }
    if (start.pageBackground)
        snapshot->setBackgroundColor(view->backgroundColor());
    view->addSubview(snapshot);
    snapshot->show();
    m_snapshot = snapshot;
    // Changes the live zoom, so it has to follow the saving of m_saved and the picture. With
    // limits 1 and 3 the zoom becomes 2; restore works from the saved zoom, not this one.
    sv->setZoomScale((sv->minimumZoomScale() + sv->maximumZoomScale()) / 2, true);
    web->hide();
}

void KTWebViewRotator::animate(kit::WebView* web, int orientation)
{
    if (!m_snapshot || !web)
        return;
    auto* sv = web->scrollView();
    const QSizeF image = m_snapshot->image().size();
    // Expects the web view to have its new bounds and insets already, while m_saved and m_region
    // still describe the old ones.
    m_snapshot->setFrame(KTWebViewRotation::snapshotDuringRotation(
        isLandscape(orientation), m_dynamic, m_saved, m_region, image, web->bounds().size(),
        sv->contentInset().top, sv->contentInset().bottom));
}

void KTWebViewRotator::restore(kit::WebView* web)
{
    if (!m_snapshot || !web)
        return;
    auto* sv = web->scrollView();
    double maximum = sv->maximumZoomScale();
    const double zoom = KTWebViewRotation::restoredZoom(m_saved, sv->minimumZoomScale(), &maximum);
    // Raised before the zoom is set, so that the zoom lies within the limits when it arrives.
    sv->setMaximumZoomScale(maximum);
    sv->setZoomScale(zoom, true);

    // The engine zooms at once: nothing to wait for.
    web->show();
    KTWebViewRotation::After now;
    // Read after the zoom, because restoredOffset takes its scale from the new content width
    // against the saved one.
    now.frameSize = web->frame().size();
    now.boundsHeight = web->bounds().height();
    now.contentSize = sv->contentSize();
    now.topInset = sv->contentInset().top;
    now.leftInset = sv->contentInset().left;
    now.bottomInset = sv->contentInset().bottom;
    now.snapshotHeight = m_snapshot->frame().height();
    // This step is given no orientation, so it takes the one the application has now.
    const bool landscape = isLandscape(kit::Application::sharedApplication().statusBarOrientation());
    sv->setContentOffset(KTWebViewRotation::restoredOffset(landscape, m_dynamic, m_saved, now), false);
    // Comes last because the picture's height was needed above. m_snapshot turns null with it, so
    // a second restore does nothing.
    delete m_snapshot.data();
}
