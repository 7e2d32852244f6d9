/*
 * Scales a picture to cover a target size and lets the drawing context cut off what overflows.
 */
#include "UIImage+UIImageExt.h"

#include "kit/core/Log.h"
#include "kit/ui/ImageContext.h"

namespace UIImageExt {

QRectF thumbnailRectForSize(const QSizeF& source, const QSizeF& target)
{
    if (source == target)
        return QRectF(QPointF(0, 0), target);
    const double widthFactor = target.width() / source.width();
    const double heightFactor = target.height() / source.height();
    // The greater factor leaves no gap: 200 by 100 into 50 by 50 has factors 0.25 and 0.5, so it
    // is drawn 100 by 50 with x at -25.
    const double scale = widthFactor > heightFactor ? widthFactor : heightFactor;
    const QSizeF drawn(source.width() * scale, source.height() * scale);
    QPointF origin(0, 0);
    if (widthFactor > heightFactor)
        origin.setY((target.height() - drawn.height()) * 0.5);
    else if (widthFactor < heightFactor)
        origin.setX((target.width() - drawn.width()) * 0.5);
    return QRectF(origin, drawn);
}

kit::Image imageByScalingAndCroppingForSize(const kit::Image& source, const QSizeF& target)
{
    // This test comes before begin, so the early return leaves no context open.
    if (source.isNull() || target.isEmpty()) {
        KT_LOG(QStringLiteral("could not scale image"));
        return {};
    }
    kit::ImageContext::begin(target, false, 1);
    source.drawInRect(thumbnailRectForSize(source.size(), target));
    // The picture has to be taken while the context is still open, before end.
    const kit::Image image = kit::ImageContext::image();
    kit::ImageContext::end();
    if (image.isNull())
        KT_LOG(QStringLiteral("could not scale image"));
    return image;
}

}  // namespace UIImageExt
