#pragma once

#include "kit/ui/Image.h"

#include <QColor>

namespace kit {

// Whether `image` is drawn as a template: its alpha as a mask filled with the tint colour.
// AlwaysTemplate images always are, AlwaysOriginal never; Automatic images are where the
// platform's control says so (system buttons, bar button items).
bool drawsAsTemplate(const Image& image, bool automaticIsTemplate);

// The image as it is drawn: a template becomes the tint colour in its own shape (same
// size, scale, orientation and caps); anything else is returned as it is.
Image renderedForTint(const Image& image, const QColor& tint, bool automaticIsTemplate);

}  // namespace kit
