/*
 * Wraps an image view in a scroll view that is its own delegate, so it can name the view to zoom.
 * A double tap is converted to unzoomed coordinates and then either resets the zoom or enlarges
 * the area around the tap, depending on the current scale.
 */
#include "MessageBoard/KTBrowseImage.h"

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"

KTBrowseImage::KTBrowseImage(const QRectF& frame, QWidget* parent) : kit::ScrollView(frame, parent)
{
    setDelegate(this);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);

    m_imageView = new kit::ImageView(QRectF(0, 0, frame.width(), frame.height()));
    m_imageView->setContentMode(kit::ContentMode::ScaleAspectFit);
    m_imageView->setUserInteractionEnabled(true);
    addSubview(m_imageView);

    m_doubleTap = new kit::TapGestureRecognizer;
    m_doubleTap->setNumberOfTapsRequired(2);
    m_doubleTap->addTarget(this, &KTBrowseImage::handleDoubleTap);
    kit::addGestureRecognizer(m_imageView, m_doubleTap);
}

void KTBrowseImage::setImageViewHeight(double height)
{
    m_imageView->setFrame(QRectF(0, 0, frame().width(), height));
}

void KTBrowseImage::requireDoubleGestureRecognizer(kit::GestureRecognizer* recognizer)
{
    // Makes a single-tap recognizer, for example, wait, so that the first tap of a double tap
    // doesn't trigger it.
    if (recognizer)
        recognizer->requireGestureRecognizerToFail(m_doubleTap);
}

void KTBrowseImage::handleDoubleTap(kit::TapGestureRecognizer* recognizer)
{
    // The image view's own coordinates grow with the zoom; the zoom rectangle is unzoomed.
    const double zoom = zoomScale() > 0 ? zoomScale() : 1.0;
    // At zoom 2 a tap read at (200, 300) becomes (100, 150).
    doubleTapAt(recognizer->locationInView(m_imageView) / zoom);
}

void KTBrowseImage::doubleTapAt(const QPointF& location)
{
    // Any scale above the minimum goes back to it, even one reached by pinching. At the minimum, a
    // tap at (100, 150) zooms to the 50-point square starting at (75, 125), which has the tap at
    // its centre. When minimum and maximum are equal, nothing happens.
    if (zoomScale() > minimumZoomScale())
        setZoomScale(minimumZoomScale(), true);
    else if (zoomScale() < maximumZoomScale())
        zoomToRect(QRectF(location - QPointF(25, 25), QSizeF(50, 50)), true);
}

QWidget* KTBrowseImage::viewForZoomingInScrollView(kit::ScrollView*)
{
    return m_imageView;
}
