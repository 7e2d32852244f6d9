#pragma once

#include "kit/ui/Image.h"

#include <QColor>

// The platform's image-effects helper: blurred, tinted and saturated copies of an image,
// as a frosted banner behind a screen's title.
namespace kit::ImageEffects {

// A copy of `image` blurred with `radius` points, its saturation multiplied by
// `saturationDeltaFactor` (1 keeps it, 0 makes it grey), and `tintColor` (with its own
// alpha) laid over it. Where `mask` is given, only its opaque parts are blurred. A null
// image gives a null image.
Image blur(const Image& image, double radius, const QColor& tintColor, double saturationDeltaFactor,
           const Image& mask = Image());

}  // namespace kit::ImageEffects
