/*
 * Shows a photo in a zooming scroll view behind a square frame and works out which source pixels
 * the frame holds. loadView builds the layers and centres the photo; from then on the scroll
 * view's offset and zoom are the record of what the user has framed. choose reads them through
 * currentCropRect, cropRect turns points into pixels, and the copied square goes to the handler.
 * Closing the step is left to the handlers.
 */
#include "kit/ui/ImageCropController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Window.h"

#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Dims everything but the frame and draws the frame's edge; touches go through to the photo.
class CropMask : public View {
public:
    CropMask(const QRectF& frame, const QRectF& hole, QWidget* parent) : View(frame, parent), m_hole(hole)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setBackgroundColor(Color::clear());
    }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        QPainterPath dim;
        dim.addRect(rect);
        QPainterPath hole;
        hole.addRect(m_hole);
        painter.fillPath(dim.subtracted(hole), QColor(0, 0, 0, 150));
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, so the whole line falls inside the hole and not half
        // on the dimmed part.
        painter.drawRect(m_hole.adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QRectF m_hole;
};

}  // namespace

ImageCropController::ImageCropController(const QImage& image, QObject* parent)
    : ViewController(parent), m_image(image)
{
}

// Divides frame side and origin by the points each source pixel takes up. For a 4000 by 3000
// source, side 300 and zoom 2, a pixel takes 300 / 3000 * 2 = 0.2 points, so the edge is 1500
// pixels and an origin of (100, 50) becomes (500, 250).
QRect ImageCropController::cropRect(const QSize& source, double side, double zoomScale, const QPointF& origin)
{
    // The comparisons are negated so that NaN is refused too, before it reaches the divisions.
    if (source.isEmpty() || !(side > 0) || !(zoomScale > 0))
        return {};
    // Points per source pixel: the short side fills the frame at zoom 1.
    const double scale = side / std::min(source.width(), source.height()) * zoomScale;
    // A zoom below 1 would ask for more than the short side, so the edge stops there. That also
    // keeps the upper bounds of the two clamps below from going negative, which std::clamp does
    // not allow.
    const int edge = std::clamp(int(std::lround(side / scale)), 1, std::min(source.width(), source.height()));
    const int x = std::clamp(int(std::lround(origin.x() / scale)), 0, source.width() - edge);
    const int y = std::clamp(int(std::lround(origin.y() / scale)), 0, source.height() - edge);
    return QRect(x, y, edge, edge);
}

double ImageCropController::fillScale() const
{
    const int shortSide = std::min(m_image.width(), m_image.height());
    return shortSide > 0 ? cropFrame().width() / shortSide : 1.0;
}

QRectF ImageCropController::cropFrame() const
{
    // The largest centred square: bounds of 375 by 667 give a side of 375 with its top at 146.
    // loadView places the hole and the insets by the same sum, so the two must change together.
    const QRectF bounds = isViewLoaded() ? QRectF(m_scrollView->frame()) : Window::defaultFrame();
    const double side = std::min(bounds.width(), bounds.height());
    return QRectF(bounds.left() + (bounds.width() - side) / 2, bounds.top() + (bounds.height() - side) / 2,
                  side, side);
}

QRect ImageCropController::currentCropRect() const
{
    // Before the view is loaded there is no offset to read, so this gives the zoom 1 square at the
    // photo's top-left corner.
    if (!m_scrollView)
        return cropRect(m_image.size(), cropFrame().width(), 1.0, QPointF());
    // The frame sits where the insets begin, so the content offset plus the insets is the
    // frame's top-left in the shown photo.
    const EdgeInsets inset = m_scrollView->contentInset();
    const QPointF origin = m_scrollView->contentOffset() + QPointF(inset.left, inset.top);
    return cropRect(m_image.size(), cropFrame().width(), m_scrollView->zoomScale(), origin);
}

QImage ImageCropController::croppedImage() const
{
    const QRect rect = currentCropRect();
    return rect.isEmpty() ? QImage() : m_image.copy(rect);
}

void ImageCropController::choose()
{
    // The cut is made before the handler runs, because the handler may close this step.
    const QImage edited = croppedImage();
    if (m_onChoose)
        m_onChoose(edited);
}

void ImageCropController::cancel()
{
    if (m_onCancel)
        m_onCancel();
}

void ImageCropController::loadView()
{
    auto* root = new View(Window::defaultFrame());
    root->setBackgroundColor(Qt::black);
    setView(root);
    const QRectF bounds = root->bounds();
    const double side = std::min(bounds.width(), bounds.height());
    const double top = (bounds.height() - side) / 2;
    const double left = (bounds.width() - side) / 2;

    // The whole screen scrolls, with insets that let any part of the photo reach the frame.
    m_scrollView = new ScrollView(bounds, root);
    m_scrollView->setObjectName(QStringLiteral("cropScrollView"));
    m_scrollView->setBackgroundColor(Qt::black);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setAlwaysBounceHorizontal(true);
    m_scrollView->setAlwaysBounceVertical(true);
    m_scrollView->setContentInset(EdgeInsets{top, left, top, left});
    m_scrollView->setDelegate(this);
    m_scrollView->installEventFilter(this);

    // The max keeps an empty image from dividing by zero. Both sides are multiplied by this one
    // scale, so ScaleToFill below does not distort the photo.
    const double scale = side / std::max(1, std::min(m_image.width(), m_image.height()));
    const QSizeF shown(m_image.width() * scale, m_image.height() * scale);
    m_imageView = new ImageView(QRectF(QPointF(0, 0), shown));
    m_imageView->setContentMode(ContentMode::ScaleToFill);
    m_imageView->setImage(Image(m_image));
    m_scrollView->addSubview(m_imageView);
    m_scrollView->setContentSize(shown);
    m_scrollView->setMinimumZoomScale(1.0);
    m_scrollView->setMaximumZoomScale(kMaximumZoomScale);
    // The centre square in the frame to begin with.
    m_scrollView->setContentOffset(
        QPointF((shown.width() - side) / 2 - left, (shown.height() - side) / 2 - top));

    // Siblings made later lie on top: the mask must follow the scroll view to dim it, and the
    // buttons must follow the mask to stay bright.
    new CropMask(bounds, QRectF(left, top, side, side), root);

    m_cancel = new Button(QRectF(10, bounds.height() - 54, 80, 44), root);
    m_cancel->setObjectName(QStringLiteral("cropCancel"));
    m_cancel->setTitle(QStringLiteral("取消"));
    m_cancel->setTitleColor(Qt::white);
    m_cancel->addTarget(this, &ImageCropController::cancel, ControlEventTouchUpInside);
    m_choose = new Button(QRectF(bounds.width() - 90, bounds.height() - 54, 80, 44), root);
    m_choose->setObjectName(QStringLiteral("cropChoose"));
    m_choose->setTitle(QStringLiteral("选取"));
    m_choose->setTitleColor(Qt::white);
    m_choose->addTarget(this, &ImageCropController::choose, ControlEventTouchUpInside);
}

QWidget* ImageCropController::viewForZoomingInScrollView(ScrollView*)
{
    return m_imageView;
}

bool ImageCropController::eventFilter(QObject* watched, QEvent* event)
{
    // The desktop has no pinch: Ctrl + wheel zooms about the frame's centre.
    // The type first: the filter also sees the scroll view's own teardown events.
    if (event->type() == QEvent::Wheel && watched == m_scrollView.data()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Qt reports 120 for one usual wheel notch. One notch forward multiplies the zoom by
            // 1.25 and two back by 0.64; smaller steps from finer devices give a fraction of a
            // notch.
            const double notches = wheel->angleDelta().y() / 120.0;
            m_scrollView->setZoomScale(m_scrollView->zoomScale() * std::pow(1.25, notches));
            // Consumed, so the same turn of the wheel does not scroll the photo as well.
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

}  // namespace kit
