/*
 * Lays out one participant's row and fills it from a list item. The constructor builds the views
 * once, with frames for those whose place is fixed; setListItem() then loads the avatar, measures
 * the nickname, hangs the badge off its right edge and decides from the relation whether the
 * follow button shows. Cells are reused, so setListItem() has to set again everything that differs
 * between participants.
 */
#include "UserTopic/KTUserJoinCell.h"

#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTPostLayout.h"
#include "UserTopic/KTTopicResources.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

// In points before any scaling.
constexpr double kKTUserJoinCellSpaceLeftTopAndRight = 10;
// The sex and age badge and the follow button are the post author's.
using KTPostLayout::kAttentionHeight;
using KTPostLayout::kAttentionWidth;
using KTPostLayout::kSexAndAgeHeight;
using KTPostLayout::kSexAndAgeWidth;

using KTPostLayout::kImageOptions;
constexpr double kSpace = kKTUserJoinCellSpaceLeftTopAndRight;

using KTStyle::W;

}  // namespace

// A 40-point avatar scaled by s, an unscaled margin of 10 above and below it, and the 1-point
// line: 61 when s is 1, 81 when s is 1.5. The background and the line in initSubViews() repeat
// this sum, so change them together.
double KTUserJoinCell::rowHeight()
{
    return 40 * KTStyle::s() + 20 + 1;
}

KTUserJoinCell::KTUserJoinCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(kit::Color::whiteColor());
    initSubViews();
}

void KTUserJoinCell::initSubViews()
{
    KTTopicResources::load();
    const double w = W();
    const double s = KTStyle::s();

    auto* cellBg = new kit::View(QRectF(0, 0, w, 40 * s + 21), this);
    cellBg->setBackgroundColor(kit::Color::whiteColor());
    addSubview(cellBg);

    m_headerImage = new kit::ImageView(QRectF(kSpace, kSpace, 40 * s, 40 * s), cellBg);
    // Half the avatar's side, which with the mask makes a circle; it has to follow the 40 * s
    // above.
    m_headerImage->setCornerRadius(20 * s);
    m_headerImage->setMasksToBounds(true);
    cellBg->addSubview(m_headerImage);

    // No frame yet: the width depends on the name, so setListItem() sets it, and the badge's after
    // it.
    m_nickName = new kit::Label(QRectF(), cellBg);
    m_nickName->setFont(KTStyle::bodyFont());
    m_nickName->setTextColor(kit::Color::darkGray());
    m_nickName->setTextAlignment(kit::TextAlignment::Left);
    cellBg->addSubview(m_nickName);

    m_sexAndAge = KTPostLayout::addSexAndAge(cellBg);

    // Set against the right margin and centred in the row without its line: with s at 1, the top
    // is (60 - kAttentionHeight) / 2.
    m_attention =
        new kit::Button(QRectF(w - kSpace - kAttentionWidth, (40 * s + 21 - 1 - kAttentionHeight) / 2,
                               kAttentionWidth, kAttentionHeight),
                        cellBg);
    m_attention->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    m_attention->titleLabel()->setFont(KTStyle::secondaryFont());
    m_attention->setCornerRadius(8);
    m_attention->setMasksToBounds(true);
    m_attention->setBorderWidth(1);
    m_attention->setBorderColor(KTStyle::green());
    m_attention->setTitleColor(KTStyle::green());
    cellBg->addSubview(m_attention);

    auto* bottomLine = new kit::View(QRectF(0, 40 * s + 20, w, 1), cellBg);
    bottomLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    cellBg->addSubview(bottomLine);
}

void KTUserJoinCell::setListItem(const KTUserJoinListItemPtr& item)
{
    // A null item is stored, but the views keep what they last showed.
    m_listItem = item;
    if (!item)
        return;
    const double w = W();
    const double s = KTStyle::s();
    kit::WebCache::setImageWithURL(m_headerImage, QUrl(item->headerUrl),
                                   kit::Image::named(QStringLiteral("DefaultHeadImage")), kImageOptions);

    const double width = KTUtility::singleLineWidthWithString(item->nameText, KTStyle::bodyFont(),
                                                              w - 5 * kSpace - 40 * s - kAttentionWidth);
    m_nickName->setFrame(
        QRectF(SZKestrum::right(m_headerImage) + kSpace, SZKestrum::top(m_headerImage), width, 40 * s));
    m_nickName->setText(item->nameText);

    // Placed from the nickname's right edge, so the nickname's frame must be set before this.
    m_sexAndAge->setFrame(QRectF(SZKestrum::right(m_nickName) + kSpace,
                                 SZKestrum::top(m_nickName) + (40 * s - kSexAndAgeHeight) / 2,
                                 kSexAndAgeWidth, kSexAndAgeHeight));
    KTPostLayout::showSex(m_sexAndAge, item->sex);
    KTPostLayout::showAge(m_sexAndAge, item->age);

    // Both outcomes set the hidden flag, since a reused cell may carry the other one. Whatever is
    // not "-1", "1" or "3" gets the follow button, including the "(null)" of a missing key.
    if (item->attention == u"-1") {
        m_attention->setHidden(true);
    } else if (item->attention == u"1" || item->attention == u"3") {
        m_attention->setTitle(QStringLiteral("已关注"), kit::ControlStateNormal);
        m_attention->setHidden(true);
    } else {
        m_attention->setTitle(QStringLiteral("＋关注"), kit::ControlStateNormal);
        m_attention->setHidden(false);
    }
}
