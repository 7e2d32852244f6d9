/*
 * Puts a user's avatar into an image view, from the address in the cached profile or, without a
 * profile, from the placeholder.
 */
#include "UIImageView+HeadImage.h"

#include "Common/KTCoreResources.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "kit/image/WebCache.h"
#include "kit/ui/ImageView.h"

#include <QUrl>

namespace UIImageViewHeadImage {

void imageWithUsername(kit::ImageView* view, const QString& username, const kit::Image& placeholderImage)
{
    if (!view)
        return;
    KTCoreResources::load();
    const kit::Image placeholder =
        placeholderImage.isNull() ? kit::Image::named(QStringLiteral("SystemMessage")) : placeholderImage;
    const auto profile = UserProfileManager::sharedInstance().getUserProfileByUsername(username);
    if (profile) {
        kit::WebCache::setImageWithURL(view, QUrl(profile->imageUrl), placeholder);
    } else {
        // A load started for an earlier user of this view could otherwise finish later and replace
        // the placeholder.
        kit::WebCache::cancelCurrentImageLoad(view);
        view->setImage(placeholder);
    }
}

}  // namespace UIImageViewHeadImage
