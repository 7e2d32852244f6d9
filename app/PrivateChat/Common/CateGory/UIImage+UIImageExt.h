#pragma once

#include "kit/ui/Image.h"

#include <QRectF>
#include <QSizeF>

// Avatar preparation: a picture scaled to fill a target size, centred and cropped.
namespace UIImageExt {

// Where the source is drawn in the target: scaled by the greater of the two factors,
// centred along the side that overflows.
QRectF thumbnailRectForSize(const QSizeF& source, const QSizeF& target);

// A new picture of exactly the target size (scale 1) that the source fills; a null
// picture, logged as "could not scale image", when none can be made.
kit::Image imageByScalingAndCroppingForSize(const kit::Image& source, const QSizeF& target);

}  // namespace UIImageExt
