/*
 * Adds a date label to the shared post card. The constructor styles the label once inside the
 * card's top area; setMessageItem() then fills the card through showPost() and rewrites the
 * label's frame and text for a non-null post.
 */
#include "MessageBoard/KTUserReleaseTableCell.h"

#include "Common/KTStyle.h"
#include "kit/ui/AttributedText.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

KTUserReleaseTableCell::KTUserReleaseTableCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTUserReleasePostCell(style, reuseIdentifier, parent), m_dateLabel(new kit::Label(QRectF(), topBG()))
{
    setBackgroundColor(kit::Color::clear());
    m_dateLabel->setFont(KTStyle::headlineFont());
    m_dateLabel->setTextColor(kit::Color::black());
    m_dateLabel->setTextAlignment(kit::TextAlignment::Left);
    m_dateLabel->setBackgroundColor(kit::Color::clear());
    topBG()->addSubview(m_dateLabel);
}

void KTUserReleaseTableCell::setMessageItem(const KTUserReleaseItemPtr& item)
{
    showPost(item);
    if (!item)
        return;
    // The date: the day large, the month and "月" small.
    m_dateLabel->setFrame(QRectF(0, 10 * screenScale(), contentWidth(), 30));
    kit::AttributedText date(item->releaseDate());
    // Ranges are start and length: characters 0 and 1 get the large font, and a five-character
    // date leaves 5 - 2 = 3 for the small one.
    date.addFont(0, 2, KTStyle::headlineFont());
    date.addFont(2, date.length() - 2, KTStyle::captionFont());
    date.addColor(0, date.length(), kit::Color::black());
    m_dateLabel->setAttributedText(date);
}
