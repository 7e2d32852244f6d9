/*
 * Sizes, places and loads a post's photos in nine buttons created once and reused from post to
 * post. blockHeight() works from the record alone, so rows can be measured first; layout() then
 * takes that height back, and uses it only for a single photo, since a grid follows from the side.
 * The width and side must therefore be the same in both calls. Taps leave as an index into the
 * photos.
 */
#include "Post/KTPostPhotoGrid.h"

#include "Common/KTServerValues.h"
#include "Post/KTMessageTableItem.h"
#include "Post/KTPostLayout.h"
#include "kit/core/Value.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

#include <algorithm>

using namespace KTPostLayout;

KTPostPhotoGrid::KTPostPhotoGrid(kit::View* parent)
{
    for (kit::Button*& photo : m_buttons) {
        photo = addButton(parent);
        photo->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
        photo->imageView()->setClipsToBounds(true);
        photo->addTarget(this, &KTPostPhotoGrid::onClickPhoto, kit::ControlEventTouchUpInside);
    }
}

double KTPostPhotoGrid::blockHeight(const KTMessageTableItem& item, double width, double side)
{
    const int n = item.attachmentCount();
    double height = 0;
    if (n == 1) {
        const QSizeF size = KTServerValues::photoSize(item.attachment()->at(0));
        double w = size.width();
        double h = size.height();
        // Unusable dimensions count as none: the height becomes 0, and so does the block's.
        if (w <= 0 || h <= 0)
            w = h = 0;
        // At a width of 290, a 400 by 200 photo is 145 high, and a 200 by 400 one is held to 290.
        height = h > w ? width : (w != 0 ? width * h / w : 0);
    } else if (n == 2 || n == 3) {
        height = side;
    } else if (n >= 4 && n <= 6) {
        height = 2 * side + kSpaceBetweenImages;
    } else if (n >= 7) {
        height = 3 * side + 2 * kSpaceBetweenImages;
    }
    return height > 0 ? height + kBand : 0;
}

QString KTPostPhotoGrid::photoURL(const QJsonValue& photo, double displayedWidth)
{
    return kit::ImageLoader::sizedURL(kit::describe(photo.toObject().value(QLatin1String("filepath"))),
                                      2 * displayedWidth);
}

void KTPostPhotoGrid::layout(const QJsonArray& photos, const QPointF& origin, double width, double side,
                             double blockHeight)
{
    const auto show = [](kit::Button* button, const QJsonValue& photo, double displayedWidth) {
        kit::WebCache::setImageWithURL(button, QUrl(photoURL(photo, displayedWidth)), kit::ControlStateNormal,
                                       kit::Image::named(QStringLiteral("LoadingDefault")), kImageOptions);
    };
    const int n = int(photos.size());
    // Buttons the new post does not use must lose the frame the last post gave them.
    for (kit::Button* photo : m_buttons)
        photo->setFrame(QRectF());
    if (n == 1) {
        // Takes off the gap blockHeight() added: 153 gives back 145.
        const double height = blockHeight > 0 ? blockHeight - kBand : 0;
        m_buttons[0]->setFrame(QRectF(origin, QSizeF(width, std::max(0.0, height))));
        show(m_buttons[0], photos.at(0), width);
        for (int i = 1; i < int(m_buttons.size()); ++i)
            kit::WebCache::cancelCurrentImageLoad(m_buttons[i]);
        return;
    }
    // With four photos, index 2 starts the second row; with five, index 3 does.
    const int columns = n == 4 ? 2 : 3;
    const int shown = std::min<int>(n, int(m_buttons.size()));
    const double step = side + kSpaceBetweenImages;
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        kit::Button* photo = m_buttons[i];
        if (i >= shown) {
            // Otherwise a load begun for the previous post could still finish into this unused
            // button.
            kit::WebCache::cancelCurrentImageLoad(photo);
            continue;
        }
        photo->setFrame(
            QRectF(origin + QPointF((i % columns) * step, (i / columns) * step), QSizeF(side, side)));
        show(photo, photos.at(i), side);
    }
}

void KTPostPhotoGrid::onClickPhoto(kit::Button* sender)
{
    const auto it = std::find(m_buttons.cbegin(), m_buttons.cend(), sender);
    if (it != m_buttons.cend())
        emit photoTapped(int(it - m_buttons.cbegin()));
}
