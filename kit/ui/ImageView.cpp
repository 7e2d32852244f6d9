/*
 * Shows one image in a view, chosen at paint time and placed by the content mode. The image,
 * highlight and mode setters store their value and ask for a repaint; drawRect then takes the
 * image from shownImage and its rectangle from contentRect. Animation uses the same path: a
 * repeating timer advances m_frameIndex, which shownImage looks at first, and -1 there means no
 * animation is running.
 */
#include "kit/ui/ImageView.h"

#include "kit/core/Clock.h"

namespace kit {

QRectF contentRect(ContentMode mode, const QSizeF& contentSize, const QRectF& bounds)
{
    // An empty size would make the scale factors below divide by zero.
    if (contentSize.isEmpty())
        return bounds;
    const double w = contentSize.width();
    const double h = contentSize.height();
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return bounds;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            const double sx = bounds.width() / w;
            const double sy = bounds.height() / h;
            // Content of 200x100 in bounds of 100x100 has factors 0.5 and 1: fitting gives 100x50
            // centred at y 25, filling gives 200x100 that starts at x -50.
            const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            QRectF r(0, 0, w * s, h * s);
            r.moveCenter(bounds.center());
            return r;
        }
        default:
            break;
    }
    // Unscaled placements.
    double x = bounds.left() + (bounds.width() - w) / 2;
    double y = bounds.top() + (bounds.height() - h) / 2;
    // x and y start centred and each switch moves one axis, so a corner mode appears in both and
    // Center in neither.
    switch (mode) {
        case ContentMode::Top:
        case ContentMode::TopLeft:
        case ContentMode::TopRight:
            y = bounds.top();
            break;
        case ContentMode::Bottom:
        case ContentMode::BottomLeft:
        case ContentMode::BottomRight:
            y = bounds.bottom() - h;
            break;
        default:
            break;
    }
    switch (mode) {
        case ContentMode::Left:
        case ContentMode::TopLeft:
        case ContentMode::BottomLeft:
            x = bounds.left();
            break;
        case ContentMode::Right:
        case ContentMode::TopRight:
        case ContentMode::BottomRight:
            x = bounds.right() - w;
            break;
        default:
            break;
    }
    return QRectF(x, y, w, h);
}

ImageView::ImageView(QWidget* parent) : View(parent)
{
    // Image views take no touches unless asked to, like the platform's.
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QRectF& frame, QWidget* parent) : ImageView(parent)
{
    setFrame(frame);
}

ImageView::ImageView(const Image& image, QWidget* parent) : ImageView(parent)
{
    setImage(image);
    sizeToFit();
}

ImageView::~ImageView()
{
    // The timer's callback captures this, so it must be invalidated before the view goes.
    stopAnimating();
}

void ImageView::setImage(const Image& image)
{
    m_image = image;
    update();
}

void ImageView::setHighlightedImage(const Image& image)
{
    m_highlightedImage = image;
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setAnimationImages(const QList<Image>& images)
{
    // Resets the frame index before the list it points into changes. Animation does not resume by
    // itself; startAnimating has to be called again.
    stopAnimating();
    m_frames = images;
}

void ImageView::startAnimating()
{
    if (m_frames.isEmpty() || isAnimating())
        return;
    const double total = m_animationDuration > 0 ? m_animationDuration : m_frames.size() / 30.0;
    // The step is fixed here, so a new duration counts from the next start. Six frames with no
    // duration set take 0.2 s in all.
    const double step = total / m_frames.size();
    m_frameIndex = 0;
    m_ticks = 0;
    update();
    m_animation = Timer::scheduled(
        step, true,
        [this] {
            ++m_ticks;
            const int n = int(m_frames.size());
            // Frame 0 is shown before the first tick. With 3 frames repeated twice, ticks 1 to 5
            // show frames 1, 2, 0, 1, 2 and tick 6 stops.
            if (m_repeatCount > 0 && m_ticks >= n * m_repeatCount) {
                stopAnimating();
                return;
            }
            m_frameIndex = m_ticks % n;
            update();
        },
        this);
}

void ImageView::stopAnimating()
{
    if (m_animation)
        m_animation->invalidate();
    m_animation.reset();
    if (m_frameIndex != -1) {
        m_frameIndex = -1;
        update();
    }
}

bool ImageView::isAnimating() const
{
    return m_animation && m_animation->isValid();
}

Image ImageView::shownImage() const
{
    // A running animation wins over the highlight, and a highlight without its own image falls
    // back to the normal one.
    if (m_frameIndex >= 0 && m_frameIndex < m_frames.size())
        return m_frames[m_frameIndex];
    if (m_highlighted && !m_highlightedImage.isNull())
        return m_highlightedImage;
    return m_image;
}

void ImageView::sizeToFit()
{
    QRectF f = frame();
    f.setSize(shownImage().size());
    setFrame(f);
}

QSize ImageView::sizeHint() const
{
    return shownImage().size().toSize();
}

void ImageView::drawRect(QPainter& painter, const QRectF& rect)
{
    const Image img = shownImage();
    if (img.isNull())
        return;
    // Stretchable images fill the view whatever the mode, as they are meant to.
    if (img.isResizable()) {
        img.drawInRect(painter, rect);
        return;
    }
    painter.save();
    // Filling and unscaled modes can give a rectangle larger than the view.
    painter.setClipRect(rect);
    img.drawInRect(painter, contentRect(m_mode, img.size(), rect));
    painter.restore();
}

}  // namespace kit
