/*
 * Lays out a profile row as a gray title on the left with either a value or a strip of thumbnails
 * beside it. The setters only store their input and ask for layout; layoutSubviews then applies
 * all of it, so they can be called in any order. Thumbnail views are created on first need and
 * kept for reuse, and the address last loaded into each is remembered to avoid repeated loads.
 */
#include "Profile/KTEditMyInfoTabelCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <QUrl>

namespace {

using KTStyle::W;

}  // namespace

KTEditMyInfoTabelCell::KTEditMyInfoTabelCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    KTBoardResources::load();
}

// The wider title is for the search cell. The result is scaled by KTStyle::s(), and layoutSubviews
// adds another 10 to it.
double KTEditMyInfoTabelCell::titleWidth(bool searchMore)
{
    return (searchMore ? 90 : 50) * KTStyle::s();
}

void KTEditMyInfoTabelCell::setIsIndividualTrends(bool on)
{
    m_isIndividualTrends = on;
    setNeedsLayout();
}

void KTEditMyInfoTabelCell::setIsSearchMoreCell(bool on)
{
    m_isSearchMoreCell = on;
    setNeedsLayout();
}

void KTEditMyInfoTabelCell::setImglist(const QStringList& list)
{
    m_imglist = list;
    m_imageViewArray.clear();
    // Forgetting the addresses makes the next layout load every shown picture again, even when the
    // new list equals the old one.
    for (QString& url : m_loadedURLs)
        url.clear();
    setNeedsLayout();
}

// The index must lie below kMaxThumbnails. A new view starts hidden and without a frame;
// addImageViewsWithImageArray gives it both a place and a picture.
kit::ImageView* KTEditMyInfoTabelCell::imageViewAt(int index)
{
    if (!m_imageViews[index]) {
        auto* view = new kit::ImageView(QRectF());
        view->setObjectName(QStringLiteral("imageView%1").arg(index));
        view->setContentMode(kit::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        view->setHidden(true);
        contentView()->addSubview(view);
        m_imageViews[index] = view;
    }
    return m_imageViews[index];
}

void KTEditMyInfoTabelCell::prepareForReuse()
{
    kit::TableViewCell::prepareForReuse();
    m_isIndividualTrends = false;
    m_isSearchMoreCell = false;
    // Besides emptying the list, this drops the remembered addresses, so a reused row cannot skip
    // a load because of its previous content.
    setImglist({});
}

void KTEditMyInfoTabelCell::layoutSubviews()
{
    // The base layout runs first, so that the frames set below are the ones that stay.
    kit::TableViewCell::layoutSubviews();
    const double tw = titleWidth(m_isSearchMoreCell);
    const double h = frame().height();
    kit::Label* title = textLabel();
    title->setTextAlignment(m_isIndividualTrends ? kit::TextAlignment::Center : kit::TextAlignment::Left);
    title->setFrame(QRectF(10, 0, tw + 10, h));
    title->setFont(KTStyle::secondaryFont());
    title->setTextColor(kit::Color::gray());
    title->setNumberOfLines(2);

    // Thumbnails show on the activity look only, and only as many as the list has.
    for (kit::ImageView* view : m_imageViews)
        if (view)
            view->setHidden(true);
    // The title's frame must already be set, because the thumbnails are placed from its right
    // edge.
    if (m_isIndividualTrends)
        addImageViewsWithImageArray(m_imglist);

    if (kit::Label* value = detailTextLabel()) {
        // For a 320 wide row with a scale of 1, the title ends at 70 and the value runs from 80 to
        // 300. The search title ends at 110, so its value starts at 120 and still ends at 300.
        value->setFrame(
            QRectF(title->frame().right() + 10, 0, frame().width() - (tw + 10) - 30 * KTStyle::s() - 10, h));
        value->setTextAlignment(kit::TextAlignment::Left);
        value->setAdjustsFontSizeToFitWidth(true);
        value->setNumberOfLines(3);
        value->setTextColor(KTStyle::profileValueText());
        value->setFont(KTStyle::secondaryFont());
    }
}

void KTEditMyInfoTabelCell::addImageViewsWithImageArray(const QStringList& list)
{
    // Nothing needs hiding here, since layoutSubviews has already hidden the views.
    if (list.isEmpty())
        return;
    const double titleRight = textLabel()->frame().right();
    // The side of a square thumbnail, a quarter of the room left after the margin and three gaps
    // of 5. With a 320 wide screen, a scale of 1 and the title ending at 70 it is 51.25.
    const double p = (W() - titleRight - 30 * KTStyle::s() - 15) / 4;
    m_imageViewArray.clear();
    // The full set of views is created even for a shorter list; the surplus ones stay hidden.
    for (int i = 0; i < kMaxThumbnails; ++i)
        m_imageViewArray.append(imageViewAt(i));
    const int shown = int(std::min<qsizetype>(list.size(), kMaxThumbnails));
    for (int i = 0; i < shown; ++i) {
        kit::ImageView* view = m_imageViewArray.at(i);
        // Each step is the side plus a gap of 5: with a side of 51.25 the thumbnails start at 75,
        // 131.25 and so on, centred in the row's height.
        view->setFrame(QRectF(titleRight + 5 + (p + 5) * i, (frame().height() - p) / 2, p, p));
        view->setHidden(false);
        // The picture is requested at twice the side, 102.5 for a side of 51.25. The check below
        // compares this sized address, not the one in the list.
        const QString url = kit::ImageLoader::sizedReducedQualityURL(list.at(i), 2 * p);
        // A layout pass alone does not load the same picture again.
        if (m_loadedURLs[i] == url)
            continue;
        // Recorded when the load starts, not when it ends, so layouts in the meantime do not start
        // it again.
        m_loadedURLs[i] = url;
        kit::WebCache::setImageWithURL(view, QUrl(url), kit::Image::named(QStringLiteral("LoadingDefault")),
                                       kit::ImageLoaderCacheMemoryOnly);
    }
}
