#pragma once

#include "kit/ui/Image.h"

// Photo preparation before upload.
namespace SZKestrum {

// The photo with its pixels turned upright (orientation up, scale 1, one pixel per point of
// the shown size). A photo that is already upright comes back as it is.
kit::Image imageAdjustOrientation(const kit::Image& image);

// The photo scaled down to `width` points, aspect kept, at scale 1. A photo no wider than
// that comes back as it is.
kit::Image imageCompressOriginalImage(const kit::Image& image, double width);

}  // namespace SZKestrum
