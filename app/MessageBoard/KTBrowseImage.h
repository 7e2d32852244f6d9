#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/ScrollView.h"

// One page of a photo viewer: a zoomable scroll view holding one aspect-fit image view.
// A double tap zooms in around the tap and back out.
class KTBrowseImage : public kit::ScrollView, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit KTBrowseImage(const QRectF& frame, QWidget* parent = nullptr);

    kit::ImageView* imageView() const { return m_imageView; }
    // The image view's frame becomes (0, 0, own width, height).
    void setImageViewHeight(double height);
    // `recognizer` acts only once the image view's double tap has failed.
    void requireDoubleGestureRecognizer(kit::GestureRecognizer* recognizer);
    kit::TapGestureRecognizer* doubleTapRecognizer() const { return m_doubleTap; }

    void handleDoubleTap(kit::TapGestureRecognizer* recognizer);
    // The double tap's rule at a point of the image view (unzoomed coordinates).
    void doubleTapAt(const QPointF& location);

    QWidget* viewForZoomingInScrollView(kit::ScrollView*) override;

private:
    kit::ImageView* m_imageView = nullptr;
    kit::TapGestureRecognizer* m_doubleTap = nullptr;
};
