/*
 * Lays out one comment notice by explicit frames and tells the table its height beforehand. The
 * constructor creates the subviews with empty frames, and setMessageItem() places and fills them
 * for each item. The static measuring functions serve both the table and the layout, so row height
 * and content agree as long as they change together. The commented post's picture and its text
 * share one box at the right, and each binding shows one and hides the other.
 */
#include "MessageBoard/KTNewMessageCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTPostLayout.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

using SZKestrum::bottom;
using SZKestrum::left;
using SZKestrum::right;

namespace {

constexpr double kSpaceBetweenHeadImageAndText = 5;
constexpr double kTimeLabelHeight = 40;

using KTPostLayout::kImageOptions;

using KTStyle::W;

kit::Label* makeLabel(kit::View* parent, const QFont& font, const QColor& colour)
{
    auto* label = new kit::Label(QRectF(), parent);
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setFont(font);
    label->setTextColor(colour);
    parent->addSubview(label);
    return label;
}

}  // namespace

double KTNewMessageCell::textWidth()
{
    const double s = kit::Screen::s();
    // Takes off 10 s at each side, two gaps of 5, the 40 s avatar and the 65 s box. With W = 375
    // and s = 1 this leaves 240: the texts run from 55 to 295 and the box from 295 to 360, so the
    // second gap falls to the right of the box.
    return W() - 20 * s - 2 * kSpaceBetweenHeadImageAndText - 40 * s - 65 * s;
}

double KTNewMessageCell::commentHeight(const KTNewMessageItem& item)
{
    return KTUtility::textHeightString(item.commentText(), KTStyle::detailFont(), textWidth(), false,
                                       35 * kit::Screen::s());
}

double KTNewMessageCell::rowHeight(const KTNewMessageItem& item)
{
    const double s = kit::Screen::s();
    // Adds the top margin, nickname, comment, time and bottom line. With s = 1 and a comment 20
    // high that is 10 + 30 + 20 + 40 + 1 = 101. Even a comment height of 0 gives 81, enough for
    // the box, which ends at 75. The time's 40 and the line's 1 do not scale with s.
    return 10 * s + 30 * s + commentHeight(item) + kTimeLabelHeight + 1;
}

KTNewMessageCell::KTNewMessageCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    KTBoardResources::load();
    setSelectionStyle(SelectionStyleBlue);
    const double s = kit::Screen::s();

    m_cellBG = new kit::View(QRectF(), this);
    m_cellBG->setBackgroundColor(kit::Color::whiteColor());
    addSubview(m_cellBG);

    m_headerImage = new kit::ImageView(QRectF(), m_cellBG);
    // Half of the 40 s side that setMessageItem() gives the avatar, which makes it a circle; the
    // two must change together.
    m_headerImage->setCornerRadius(40 * s / 2);
    m_headerImage->setMasksToBounds(true);
    m_cellBG->addSubview(m_headerImage);

    m_nickNameLabel = makeLabel(m_cellBG, KTStyle::bodyFont(), kit::Color::black());

    m_contentImage = new kit::ImageView(QRectF(), m_cellBG);
    m_contentImage->setContentMode(kit::ContentMode::ScaleAspectFill);
    m_contentImage->setClipsToBounds(true);
    m_cellBG->addSubview(m_contentImage);

    m_commentLabel = makeLabel(m_cellBG, KTStyle::detailFont(), kit::Color::darkGray());
    // Zero lifts the line limit, so the capped height alone decides how much text fits, and the
    // rest is cut at its tail.
    m_commentLabel->setNumberOfLines(0);
    m_commentLabel->setLineBreakMode(kit::LineBreakMode::TruncatingTail);

    m_contentLabel = makeLabel(m_cellBG, KTStyle::detailFont(), kit::Color::darkGray());
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setLineBreakMode(kit::LineBreakMode::TruncatingTail);
    m_contentLabel->setHidden(true);

    m_timeLabel = makeLabel(m_cellBG, KTStyle::captionFont(), kit::Color::lightGray());

    m_bottomLine = new kit::View(QRectF(), m_cellBG);
    m_bottomLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    m_cellBG->addSubview(m_bottomLine);
}

void KTNewMessageCell::setMessageItem(const KTNewMessageItemPtr& item)
{
    m_messageItem = item;
    if (!item)
        return;
    const double w = W();
    const double s = kit::Screen::s();
    const double t = textWidth();
    const double h = commentHeight(*item);

    // The same sum as rowHeight(), reusing the height already measured; a change to one must be
    // made in the other.
    m_cellBG->setFrame(QRectF(0, 0, w, 10 * s + 30 * s + h + kTimeLabelHeight + 1));

    m_headerImage->setFrame(QRectF(10 * s, 10 * s, 40 * s, 40 * s));
    kit::WebCache::setImageWithURL(m_headerImage, QUrl(item->headerUrl()),
                                   kit::Image::named(QStringLiteral("DefaultHeadImage")), kImageOptions);

    m_nickNameLabel->setFrame(
        QRectF(right(m_headerImage) + kSpaceBetweenHeadImageAndText, 10 * s, t, 30 * s));
    m_nickNameLabel->setText(item->nickName());

    const QRectF box(right(m_nickNameLabel), SZKestrum::top(m_headerImage), 65 * s, 65 * s);
    // An address of fewer than 10 characters, an empty one included, counts as no picture, and the
    // post's text takes the box instead.
    if (item->contentUrl().size() >= 10) {
        m_contentImage->setHidden(false);
        m_contentImage->setFrame(box);
        m_contentLabel->setHidden(true);
        m_contentLabel->setText(QString());
        // Asks for a picture sized at twice the box's side, 130 when s = 1.
        kit::WebCache::setImageWithURL(m_contentImage,
                                       QUrl(kit::ImageLoader::sizedURL(item->contentUrl(), 2 * 65 * s)),
                                       kit::Image::named(QStringLiteral("LoadingDefault")), kImageOptions);
    } else {
        m_contentImage->setHidden(true);
        // A load started for an earlier item may still be running in a reused cell, so it is
        // stopped along with hiding the picture.
        kit::WebCache::cancelCurrentImageLoad(m_contentImage);
        m_contentLabel->setHidden(false);
        m_contentLabel->setFrame(box);
        m_contentLabel->setText(item->contentText());
    }

    m_commentLabel->setFrame(QRectF(left(m_nickNameLabel), bottom(m_nickNameLabel), t, h));
    m_commentLabel->setText(item->commentText());

    m_timeLabel->setFrame(QRectF(left(m_nickNameLabel), bottom(m_commentLabel), t, kTimeLabelHeight));
    m_timeLabel->setText(item->addTime());

    m_bottomLine->setFrame(QRectF(0, bottom(m_timeLabel), w, 1));
}
