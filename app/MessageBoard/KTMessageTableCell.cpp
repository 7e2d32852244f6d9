/*
 * Lets the base class fill the card, then lays one extra picture over it when the returned metrics
 * mark the post as a promotion. The picture view is made once, starts hidden, and is shown or
 * hidden again at each binding.
 */
#include "MessageBoard/KTMessageTableCell.h"

#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"

KTMessageTableCell::KTMessageTableCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTPostCellOf(style, reuseIdentifier, parent), m_advert(new kit::ImageView(QRectF(), topBG()))
{
    m_advert->setContentMode(kit::ContentMode::ScaleAspectFill);
    m_advert->setClipsToBounds(true);
    m_advert->setHidden(true);
    topBG()->addSubview(m_advert);
}

void KTMessageTableCell::setMessageItem(const KTMessageTableItemPtr& item)
{
    const Metrics v = showPost(item);
    if (!item)
        return;
    m_advert->setHidden(!v.appPush);
    if (!v.appPush)
        return;
    const double a = contentWidth();
    // at(0) relies on a positive photo height meaning that at least one attachment exists.
    if (v.photoTotalHeight > 0) {
        m_advert->setFrame(QRectF(KTPostLayout::kBand, KTPostLayout::kBand, a, v.photoTotalHeight));
        kit::WebCache::setImageWithURL(m_advert, QUrl(KTPostCard::photoURL(item->attachment()->at(0), a)),
                                       kit::Image::named(QStringLiteral("LoadingDefault")),
                                       kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies);
    } else {
        // With no photo the banner shrinks to height 0, and the load begun for an earlier post is
        // cancelled.
        m_advert->setFrame(QRectF(KTPostLayout::kBand, 0, a, 0));
        kit::WebCache::cancelCurrentImageLoad(m_advert);
    }
}
