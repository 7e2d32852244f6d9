/*
 * Fills the chooser's row on top of the shared cover row: the constructor places two labels around
 * the inherited name label, and setTopicItem then copies a topic's texts and picture into them.
 */
#include "MessageBoard/KTSelectTopicCell.h"

#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

namespace {

constexpr int kPostNumWidth = 45;

}  // namespace

KTSelectTopicCell::KTSelectTopicCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTCoverRowCell(kPostNumWidth, style, reuseIdentifier, parent)
{
    const double half = coverSide() / 2;
    m_postnum = addLabel(KTStyle::captionFont(), kit::Color::lightGray(), kit::TextAlignment::Right);
    // The count starts at the name's right edge; its width is the one handed to the base class.
    m_postnum->setFrame(QRectF(SZKestrum::right(name()), SZKestrum::top(name()), kPostNumWidth, half));
    m_subname = addLabel(KTStyle::captionFont(), kit::Color::lightGray(), kit::TextAlignment::Left);
    m_subname->setFrame(QRectF(textX(), SZKestrum::bottom(name()), name()->frame().width(), half));
}

void KTSelectTopicCell::setTopicItem(const KTSelectTopicItemPtr& item)
{
    m_topicItem = item;
    if (!item)
        return;
    // The picture is requested at twice the cover's side. Strict parsing turns a malformed address
    // into an empty QUrl.
    const QUrl url(kit::ImageLoader::sizedURL(item->imgtopic, 2 * coverSide()), QUrl::StrictMode);
    setCover(url.isValid() ? url : QUrl());
    name()->setText(item->name);
    m_subname->setText(item->subname);
    m_postnum->setText(item->postnum);
}
