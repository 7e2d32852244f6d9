/*
 * Measures and draws one comment row. The static functions work out the text width, the text
 * height and the row height from an item, so a table can size a row before a cell exists. The
 * constructor builds the views once without frames; setCommentItem then fills and places them for
 * each item. Placement runs from the avatar to the name, the text and the time, each frame read
 * from the one before, so that order has to stay.
 */
#include "MessageBoard/KTCommentTableCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTPostLayout.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/AttributedText.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <QUrl>
#include <algorithm>

using SZKestrum::bottom;
using SZKestrum::right;

namespace {

// Lengths of the comment row, in points (never scaled).
constexpr double kKTCommentSpaceBetweenTopBGLeftToHeadImage = 8;
constexpr double kKTCommentTimeLabelHeight = 40;
constexpr double kKTCommentLikeButtonWidth = 60;

constexpr double kInset = kKTCommentSpaceBetweenTopBGLeftToHeadImage;
using KTPostLayout::kImageOptions;

using KTStyle::W;

// Builds a button and attaches it to its parent, which owns it through Qt, so the cell never
// deletes it. The frame stays empty until an item is set.
kit::Button* makeButton(kit::View* parent)
{
    auto* button = new kit::Button(QRectF(), parent);
    parent->addSubview(button);
    return button;
}

}  // namespace

double KTCommentTableCell::contentWidth()
{
    // The three insets lie left of the avatar, between avatar and text, and right of the text.
    // With W() = 375 and s = 1 this gives 375 - 14 - 24 - 35 = 302.
    return W() - 2 * (7 * kit::Screen::s()) - 3 * kInset - 35 * kit::Screen::s();
}

double KTCommentTableCell::contentHeight(const KTCommentTableItem& item)
{
    // Measures shownText(), not content(), because a reply's "回复…:" prefix wraps with the comment.
    // Font and width must match those given to m_contentText, or the label's frame no longer fits
    // its text.
    return KTUtility::textHeightString(item.shownText(), KTStyle::detailFont(), contentWidth(), true,
                                       kit::Screen::mainScreen().bounds().height());
}

double KTCommentTableCell::heightForCommentItem(const KTCommentTableItem& item)
{
    // Has to equal the height given to m_cellBg in setCellInfoWithCommentItem, or the row and its
    // background part. With s = 1 and a text 20 high: 8 + 35 + 20 + 40 + 1 = 104.
    return kInset + 35 * kit::Screen::s() + contentHeight(item) + kKTCommentTimeLabelHeight + 1;
}

KTCommentTableCell::KTCommentTableCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    KTBoardResources::load();
    setBackgroundColor(kit::Color::whiteColor());
    setSelectionStyle(SelectionStyleBlue);
    const double s = kit::Screen::s();

    m_cellBg = new kit::View(QRectF(), this);
    m_cellBg->setBackgroundColor(kit::Color::groupTableViewBackground());
    addSubview(m_cellBg);

    m_topBg = new kit::View(QRectF(), m_cellBg);
    m_topBg->setBackgroundColor(KTStyle::commentPanel());
    m_cellBg->addSubview(m_topBg);

    m_singleLine = new kit::View(QRectF(), m_topBg);
    m_singleLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    m_topBg->addSubview(m_singleLine);

    m_headImageButton = makeButton(m_topBg);
    // Half the side of the avatar's 35 * s square, which the mask cuts to a circle; change the
    // radius and that frame together.
    m_headImageButton->setCornerRadius(35 * s / 2);
    m_headImageButton->setMasksToBounds(true);

    m_toNicknameButton = makeButton(m_topBg);
    m_toNicknameButton->setBackgroundColor(kit::Color::clear());

    m_userName = makeButton(m_topBg);
    m_userName->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    m_userName->titleLabel()->setFont(KTStyle::secondaryFont());
    m_userName->setTitleColor(kit::Color::black());

    m_contentText = new kit::Label(QRectF(), m_topBg);
    m_contentText->setTextAlignment(kit::TextAlignment::Left);
    m_contentText->setTextColor(kit::Color::darkGray());
    m_contentText->setFont(KTStyle::detailFont());
    m_contentText->setNumberOfLines(0);
    m_contentText->setLineBreakMode(kit::LineBreakMode::TruncatingTail);
    m_topBg->addSubview(m_contentText);

    m_timeLabel = new kit::Label(QRectF(), m_topBg);
    m_timeLabel->setTextAlignment(kit::TextAlignment::Left);
    m_timeLabel->setTextColor(kit::Color::gray());
    m_timeLabel->setFont(KTStyle::captionFont());
    m_topBg->addSubview(m_timeLabel);

    m_supportButton = makeButton(m_topBg);
    m_supportButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    m_supportButton->titleLabel()->setFont(KTStyle::detailFont());
    m_supportButton->setImage(kit::Image::named(QStringLiteral("HotMessageNoSupport")));
    // Stands only until the first item is set, which replaces the title with its own count.
    m_supportButton->setTitle(QStringLiteral("赞(120)"));
    m_supportButton->setTitleColor(kit::Color::lightGray());
    // The nickname's tap target lies over the start of the text.
    m_toNicknameButton->raise();
}

void KTCommentTableCell::setCommentItem(const KTCommentTableItemPtr& item)
{
    // A null item is stored too, but the views then keep what they last showed.
    m_commentItem = item;
    if (item)
        setCellInfoWithCommentItem(*item, contentHeight(*item));
}

void KTCommentTableCell::setCellInfoWithCommentItem(const KTCommentTableItem& item, double h)
{
    // h is the text height from contentHeight; every frame below the name depends on it.
    const double w = W();
    const double s = kit::Screen::s();
    const double wc = contentWidth();

    m_cellBg->setFrame(QRectF(0, 0, w, kInset + 35 * s + h + kKTCommentTimeLabelHeight + 1));
    m_topBg->setFrame(QRectF(kInset, 0, w - 14 * s, SZKestrum::height(m_cellBg)));
    m_singleLine->setFrame(QRectF(kInset, 0, w - 14 * s - 2 * kInset, 1));

    // Positions from here on are relative to m_topBg, not to the cell. The extra 1 keeps the
    // avatar clear of the separator line.
    m_headImageButton->setFrame(QRectF(kInset, 7 * s + 1, 35 * s, 35 * s));
    kit::WebCache::setBackgroundImageWithURL(
        m_headImageButton, QUrl(item.avatorUrl()), kit::ControlStateNormal,
        kit::Image::named(QStringLiteral("DefaultHeadImage")), kImageOptions);

    // Leaves room for the like button: a name of the full wc - 60 ends 8 short of the button's
    // left edge.
    const double nameWidth = KTUtility::singleLineWidthWithString(item.nickName(), KTStyle::secondaryFont(),
                                                                  wc - kKTCommentLikeButtonWidth);
    m_userName->setFrame(QRectF(right(m_headImageButton) + kInset, 7 * s, nameWidth, 35 * s));
    m_userName->setTitle(item.nickName());

    m_supportButton->setFrame(
        QRectF(w - 14 * s - kKTCommentLikeButtonWidth, 14 * s, kKTCommentLikeButtonWidth, 28 * s));
    // Only the exact text "99" selects the HotMessageSupport image; any other value, absent ones
    // included, gets the other image.
    m_supportButton->setImage(kit::Image::named(item.isLike() == QLatin1String("99")
                                                    ? QStringLiteral("HotMessageSupport")
                                                    : QStringLiteral("HotMessageNoSupport")));
    // A count shorter than two characters gets a leading space: "7" becomes " 7", while "12" stays
    // as it is.
    m_supportButton->setTitle(item.likeCount().size() >= 2 ? item.likeCount()
                                                           : QLatin1Char(' ') + item.likeCount());

    m_contentText->setFrame(QRectF(SZKestrum::left(m_userName), bottom(m_userName), wc, h));
    if (item.isReply()) {
        // "回复" in grey, the name answered in green, then the colon and the comment in grey.
        kit::AttributedText text(item.shownText());
        // The name starts at index 2, just after the two characters of "回复". For "Anna" the green
        // covers indexes 2 to 5 and the colon at 6 keeps the label's colour. A changed prefix in
        // shownText() needs a new start here.
        text.addColor(2, int(item.toNickname().size()), KTStyle::green());
        m_contentText->setAttributedText(text);
        // The "@" is measured but not shown, which makes the tap target a little wider than the
        // name itself.
        const double nameTap = KTUtility::singleLineWidthWithString(QLatin1Char('@') + item.toNickname(),
                                                                    KTStyle::detailFont(), w);
        m_toNicknameButton->setFrame(
            QRectF(SZKestrum::left(m_contentText) + 35, SZKestrum::top(m_contentText), nameTap, 25));
        m_toNicknameButton->setHidden(false);
    } else {
        m_contentText->setText(item.content());
        // The cell may have shown a reply before, so the tap target must be hidden explicitly,
        // just as the other branch shows it again.
        m_toNicknameButton->setHidden(true);
    }

    // Needs the text's new frame, so it follows the placement of m_contentText.
    m_timeLabel->setFrame(
        QRectF(SZKestrum::left(m_userName), bottom(m_contentText), wc, kKTCommentTimeLabelHeight));
    m_timeLabel->setText(item.addTime());
}
