#pragma once

#include "kit/ui/Image.h"

#include <QString>

namespace kit {
class ImageView;
}

// Chat avatars by messaging user name: the chat profile cache's picture, else the placeholder.
namespace UIImageViewHeadImage {

// A null placeholder becomes "SystemMessage". With a cached profile for the name the
// view loads its avatar address through the image cache, showing the placeholder until then.
void imageWithUsername(kit::ImageView* view, const QString& username, const kit::Image& placeholderImage);

}  // namespace UIImageViewHeadImage
