/*
 * Redraws photos into new bitmaps with upright pixels at scale 1, either at the shown size or
 * narrowed to a given width. Images that need no change are returned untouched.
 */
#include "Common/UIImage+SZKestrum.h"

#include <QPainter>
#include <cmath>

namespace SZKestrum {

kit::Image imageAdjustOrientation(const kit::Image& image)
{
    if (image.isNull() || image.orientation() == kit::Image::Up)
        return image;
    // The shown size in points, truncated, is the new bitmap's size in pixels.
    const QSize target(int(image.size().width()), int(image.size().height()));
    // An image with more pixels than points is shrunk here to one pixel per point.
    QImage pixels = image.upright();
    if (pixels.size() != target)
        pixels = pixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return kit::Image(pixels, 1.0, kit::Image::Up);
}

kit::Image imageCompressOriginalImage(const kit::Image& image, double width)
{
    const QSizeF size = image.size();
    if (image.isNull() || size.width() <= width || width <= 0)
        return image;
    // A 3000 x 2000 photo at width 1500 gets height 2000 / (3000 / 1500) = 1000.
    const double height = size.height() / (size.width() / width);
    QImage canvas(QSize(int(std::ceil(width)), int(std::ceil(height))), QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory cannot be allocated; the photo then goes on unscaled.
    if (canvas.isNull())
        return image;
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, width, height), image.upright());
    }
    return kit::Image(canvas, 1.0, kit::Image::Up);
}

}  // namespace SZKestrum
