#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <functional>

// The picker's editing step: the picked photo under a square frame as wide as the screen.
// The user drags the photo and zooms it (Ctrl + wheel on the desktop, the scroll view's
// zoom) until the frame holds the part wanted, then chooses it or cancels. At the start
// the photo fills the frame and the frame holds its centre square.
namespace kit {

class ImageCropController : public ViewController, public ScrollViewDelegate {
    Q_OBJECT
public:
    // The zoom goes from "the photo just fills the frame" (1) to this.
    static constexpr double kMaximumZoomScale = 4.0;

    explicit ImageCropController(const QImage& image, QObject* parent = nullptr);

    QImage image() const { return m_image; }

    // Runs with the cut-out square when the user chooses.
    void setChooseHandler(std::function<void(const QImage& edited)> handler)
    {
        m_onChoose = std::move(handler);
    }
    // Runs when the user cancels the step.
    void setCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }

    // The part of the source (pixels) that the frame holds: a square of side `side` points
    // at `origin` in the shown photo (photo points at this zoom, the frame's top-left),
    // the photo shown at `zoomScale` times the size that just fills the frame. Kept inside
    // the source; an empty rect for an empty source.
    static QRect cropRect(const QSize& source, double side, double zoomScale, const QPointF& origin);

    // The frame in the screen's view, and what it holds now.
    QRectF cropFrame() const;
    QRect currentCropRect() const;
    QImage croppedImage() const;

    ScrollView* scrollView() const { return m_scrollView; }
    ImageView* imageView() const { return m_imageView; }
    Button* cancelButton() const { return m_cancel; }
    Button* chooseButton() const { return m_choose; }

    void choose();
    void cancel();

    void loadView() override;
    QWidget* viewForZoomingInScrollView(ScrollView*) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Points of the shown photo per source pixel at zoom 1: the photo's short side fills the frame.
    double fillScale() const;

    QImage m_image;
    std::function<void(const QImage&)> m_onChoose;
    std::function<void()> m_onCancel;
    QPointer<ScrollView> m_scrollView;
    QPointer<ImageView> m_imageView;
    QPointer<Button> m_cancel;
    QPointer<Button> m_choose;
};

}  // namespace kit
