/*
 * Builds the parts of an author row once inside the card's view, then places and fills them again
 * whenever the card is given another post. Visibility takes two steps: KTPostCard::setPost first
 * calls setHidden, which switches the five views together, and layout then hides those this post
 * does not need. Frames are chained from the avatar rightwards, so the order of the steps in
 * layout matters. Taps leave as signals, which the card turns into actions on the post it shows at
 * that moment.
 */
#include "Post/KTPostAuthorRow.h"

#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTMessageTableItem.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

using namespace KTPostLayout;
using SZKestrum::bottom;
using SZKestrum::right;

namespace {

// The official account: its posts carry no sex and age badge on the board.
constexpr auto kKTSuperUUID = "20150417184100687006207050";

// Where the row starts and how far its parts stand apart.
double authorInset(KTPostShape shape)
{
    // The same left edge as KTPostCard::setPost gives the post's text in these two shapes.
    return shape == KTPostShape::Board ? kBand : 10 * S();
}

double authorGap(KTPostShape shape)
{
    // KTPostCard::measure subtracts two gaps of 7 × s when it limits the board's nickname width,
    // so the two must change together.
    return shape == KTPostShape::Board ? 7 * S() : 10 * S();
}

}  // namespace

KTPostAuthorRow::KTPostAuthorRow(KTPostShape shape, kit::View* parent) : m_shape(shape)
{
    m_headImage = addButton(parent);
    // Half of the 40 × s side set in layout, which makes the avatar a circle.
    m_headImage->setCornerRadius(20 * S());
    m_headImage->setMasksToBounds(true);

    m_userName = addButton(parent);
    m_userName->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    m_userName->titleLabel()->setFont(KTStyle::bodyFont());
    m_userName->setTitleColor(kit::Color::black());

    m_sexAndAge = addSexAndAge(parent);

    for (kit::Button* author : {m_headImage, m_userName, m_sexAndAge})
        author->addTarget(this, &KTPostAuthorRow::authorTapped, kit::ControlEventTouchUpInside);

    m_officiaLabel = new kit::Label(QRectF(), parent);
    m_officiaLabel->setFont(KTStyle::smallButtonFont());
    m_officiaLabel->setTextColor(kit::Color::whiteColor());
    m_officiaLabel->setText(QStringLiteral("置顶"));
    m_officiaLabel->setTextAlignment(kit::TextAlignment::Center);
    m_officiaLabel->setMasksToBounds(true);
    m_officiaLabel->setCornerRadius(3);
    m_officiaLabel->setBackgroundColor(KTStyle::lightOrange());
    m_officiaLabel->setHidden(true);
    parent->addSubview(m_officiaLabel);

    // The rounded green "follow" button beside the author.
    m_attention = addButton(parent);
    m_attention->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    m_attention->titleLabel()->setFont(KTStyle::secondaryFont());
    m_attention->setMasksToBounds(true);
    m_attention->setCornerRadius(8);
    m_attention->setBorderWidth(1);
    m_attention->setBorderColor(KTStyle::green());
    m_attention->setTitleColor(KTStyle::green());
    m_attention->addTarget(this, &KTPostAuthorRow::followTapped, kit::ControlEventTouchUpInside);
}

// Passing false also shows the badge, the pin label and the follow button, whatever the last post
// needed. That is why it has to run before layout, which never shows them itself.
void KTPostAuthorRow::setHidden(bool hidden)
{
    for (QWidget* view :
         std::initializer_list<QWidget*>{m_headImage, m_userName, m_sexAndAge, m_officiaLabel, m_attention})
        view->setHidden(hidden);
}

void KTPostAuthorRow::layout(const KTMessageTableItem& item, double nickNameWidth, kit::Button* topicLine)
{
    const double s = S();
    const double inset = authorInset(m_shape);
    const double gap = authorGap(m_shape);
    const bool board = m_shape == KTPostShape::Board;

    m_headImage->setFrame(QRectF(inset, inset, 40 * s, 40 * s));
    kit::WebCache::setBackgroundImageWithURL(m_headImage, QUrl(item.avatorUrl()), kit::ControlStateNormal,
                                             kit::Image::named(QStringLiteral("DefaultHeadImage")),
                                             kImageOptions);
    const double head = SZKestrum::height(m_headImage);

    // On the board the nickname takes the upper half, over the topic line.
    const double nameHeight = board ? head / 2 : head;
    m_userName->setFrame(QRectF(right(m_headImage) + gap, inset, nickNameWidth, nameHeight));
    m_userName->setTitle(item.nickName());

    const double badgeY = inset + (nameHeight - kSexAndAgeHeight) / 2;
    // The account is recognised on the board alone; a Topic card shows its badge like any other.
    const bool official = board && item.userID() == QLatin1String(kKTSuperUUID);
    // The row kind showed these; from here on they are only hidden again.
    if (official)
        m_sexAndAge->setHidden(true);
    if (!item.isTop())
        m_officiaLabel->setHidden(true);
    if (!official)
        m_sexAndAge->setFrame(QRectF(right(m_userName) + gap, badgeY, kSexAndAgeWidth, kSexAndAgeHeight));
    if (item.isTop()) {
        // Without a badge the pin label moves up into its place, directly after the nickname.
        const double after = official ? right(m_userName) : right(m_sexAndAge);
        m_officiaLabel->setFrame(QRectF(after + gap, badgeY, kSexAndAgeWidth, kSexAndAgeHeight));
    }
    // The badge is hidden here for the official account and for a promotion row, and neither needs
    // it filled.
    if (!m_sexAndAge->isHidden())
        showBadge(item);

    // The right edge for the follow button, in the white view's coordinates: with W 375 and s 1 it
    // is 361 less kBand on the board and 365 on a Topic card. From here on this number hides the
    // function right(), so calls that measure a view must stay above it.
    const double right = board ? KTStyle::W() - 2 * (7 * s) - kBand : KTStyle::W() - 10 * s;
    m_attention->setFrame(QRectF(right - kAttentionWidth, inset + (head - kAttentionHeight) / 2,
                                 kAttentionWidth, kAttentionHeight));
    showFollow(item.attentionStatus());
    if (board)
        layoutTopicLine(item, topicLine, badgeY);
}

void KTPostAuthorRow::showBadge(const KTMessageTableItem& item)
{
    showSex(m_sexAndAge, item.sex());
    showAge(m_sexAndAge, item.age());
}

// Statuses "-1", "1" and "3" hide the button; any other, an empty one included, leaves it as
// setHidden left it. Showing it here would bring it back on a promotion row.
void KTPostAuthorRow::showFollow(const QString& status)
{
    if (status == QLatin1String("-1")) {
        m_attention->setHidden(true);
    } else if (status == QLatin1String("1") || status == QLatin1String("3")) {
        m_attention->setTitle(QStringLiteral("已关注"));
        m_attention->setHidden(true);
    } else {
        m_attention->setTitle(QStringLiteral("＋关注"));
    }
}

void KTPostAuthorRow::layoutTopicLine(const KTMessageTableItem& item, kit::Button* topicLine, double badgeY)
{
    const double s = S();
    const double head = SZKestrum::height(m_headImage);
    // A name of one character counts as no topic, as does an empty one.
    if (item.comefrom().size() > 1) {
        const QString topic = QStringLiteral("來自 ＃") + item.comefrom();
        // The width limit leaves out the avatar, two gaps and the follow button, so that a long
        // topic ends before the button.
        const double width = KTUtility::singleLineWidthWithString(
            topic, KTStyle::captionFont(), contentWidth(m_shape) - 40 * s - 2 * (7 * s) - kAttentionWidth);
        // Reads the nickname's bottom while it still fills the upper half, so the line takes the
        // lower half of the avatar's height.
        topicLine->setFrame(
            QRectF(right(m_headImage) + authorGap(m_shape), bottom(m_userName), width, head / 2));
        showTopic(topicLine, topic);
    } else {
        topicLine->setHidden(true);
    }
    // Without a topic line the nickname and badges sit centred on the avatar.
    if (topicLine->isHidden()) {
        const double inset = authorInset(m_shape);
        // With s 1 the avatar is 40 high and the nickname 20, so a shift of 10 leaves 10 above and
        // below it. The badges get the same shift, counted from badgeY and not from where they
        // stand, so repeated layouts do not add up.
        SZKestrum::setTop(m_userName, inset + head / 4);
        if (!m_sexAndAge->isHidden())
            SZKestrum::setTop(m_sexAndAge, badgeY + head / 4);
        if (!m_officiaLabel->isHidden())
            SZKestrum::setTop(m_officiaLabel, badgeY + head / 4);
    }
}
