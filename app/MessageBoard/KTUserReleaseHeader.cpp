/*
 * Builds the banner once in initSubViews and then lets each setter fill in and place its own part.
 * Most parts start with an empty frame. The nickname, badge and signature are laid out from the
 * bottom edge of the avatar button, so that button has to be framed first. A tap on the avatar,
 * nickname, badge or count strip goes through send to the delegate. setMessageCount also changes
 * the height of the header itself, so whoever shows it in a table must hand it over again
 * afterwards.
 */
#include "MessageBoard/KTUserReleaseHeader.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTPostLayout.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

using SZKestrum::bottom;
using SZKestrum::left;
using SZKestrum::right;

// The banner's own artwork sits in the static app library, linked only when asked for.
static void initPostsResources()
{
    // Qt does not allow this macro inside a namespace, which is why the function stands outside
    // the anonymous one below.
    Q_INIT_RESOURCE(posts);
}

namespace {

void loadPostsResources()
{
    // A function-level static runs its initialiser once, so further headers do not register the
    // artwork again. The comma expression only turns the void call into a value to store.
    static const bool loaded = (initPostsResources(), true);
    Q_UNUSED(loaded);
}

constexpr double kKTUserReleaseHeaderShowMessageHeight = 60;
constexpr double kKTUserReleaseHeaderNickNameAndSignHeight = 30;

using KTPostLayout::kImageOptions;

using KTStyle::W;

}  // namespace

// The starting frame covers the banner alone; the strip adds its height later, in setMessageCount.
KTUserReleaseHeader::KTUserReleaseHeader(QWidget* parent)
    : kit::View(QRectF(0, 0, W(), bannerHeight()), parent)
{
    initSubViews();
}

KTUserReleaseHeader::KTUserReleaseHeader(const QRectF& frame, QWidget* parent) : KTUserReleaseHeader(parent)
{
    Q_UNUSED(frame);  // the header always spans the screen
}

double KTUserReleaseHeader::bannerHeight()
{
    // A screen 320 wide gives 3 * 320 / 5 = 192.
    return 3 * W() / 5;
}

void KTUserReleaseHeader::initSubViews()
{
    // The artwork has to be registered before the first kit::Image::named below asks for it.
    KTBoardResources::load();
    loadPostsResources();
    const double w = W();
    const double s = kit::Screen::s();
    const double banner = bannerHeight();

    m_headerBG = new kit::ImageView(QRectF(0, 0, w, banner), this);
    m_headerBG->setImage(kit::Image::named(QStringLiteral("UserCenterHeadBG")));
    // The avatar, nickname and badge buttons are children of this picture, so it has to take part
    // in touch handling for them to be tapped.
    m_headerBG->setUserInteractionEnabled(true);
    addSubview(m_headerBG);

    // Centred both ways: at W = 320 and s = 1 the button is at (128, 64) and ends at y = 128,
    // where the nickname row begins.
    m_headerButton =
        new kit::Button(QRectF((w - 64 * s) / 2, (banner - 64 * s) / 2, 64 * s, 64 * s), m_headerBG);
    // Half of the 64 * s side, which turns the square into a circle; change both together.
    m_headerButton->setCornerRadius(32 * s);
    m_headerButton->setMasksToBounds(true);
    m_headerButton->setBorderColor(KTStyle::postsPageAvatarRing());
    m_headerButton->setBorderWidth(2.5);
    m_headerButton->setBackgroundImage(kit::Image::named(QStringLiteral("DefaultHeadImage")));
    m_headerButton->addAction(
        this, [this](kit::Control*) { send(0); }, kit::ControlEventTouchUpInside);
    m_headerBG->addSubview(m_headerButton);

    m_nickNameButton = new kit::Button(QRectF(), m_headerBG);
    m_nickNameButton->setBackgroundColor(kit::Color::clear());
    m_nickNameButton->titleLabel()->setFont(KTStyle::bodyFont());
    m_nickNameButton->setTitleColor(kit::Color::whiteColor());
    m_nickNameButton->addAction(
        this, [this](kit::Control*) { send(0); }, kit::ControlEventTouchUpInside);
    m_headerBG->addSubview(m_nickNameButton);

    // setNickName gives the badge its place, while setAge and setSex change only what it shows.
    m_ageAndSexButton = KTPostLayout::addSexAndAge(m_headerBG);
    m_ageAndSexButton->addAction(
        this, [this](kit::Control*) { send(0); }, kit::ControlEventTouchUpInside);

    m_signImage = new kit::ImageView(QRectF(), m_headerBG);
    m_signImage->setContentMode(kit::ContentMode::Center);
    m_headerBG->addSubview(m_signImage);

    m_signContent = new kit::Label(QRectF(), m_headerBG);
    m_signContent->setTextColor(kit::Color::whiteColor());
    m_signContent->setBackgroundColor(kit::Color::clear());
    m_signContent->setFont(KTStyle::secondaryFont());
    m_headerBG->addSubview(m_signContent);

    // The strip belongs to the header, not to the picture, because it lies below the banner's
    // bottom edge.
    m_showMessage = new kit::View(QRectF(), this);
    m_showMessage->setBackgroundColor(kit::Color::whiteColor());
    addSubview(m_showMessage);

    m_messageCountButton = new kit::Button(QRectF(), m_showMessage);
    m_messageCountButton->setBackgroundColor(kit::Color::lightGray());
    m_messageCountButton->setCornerRadius(6);
    m_messageCountButton->setMasksToBounds(true);
    m_messageCountButton->titleLabel()->setFont(KTStyle::detailFont());
    m_messageCountButton->setTitleColor(kit::Color::whiteColor());
    m_messageCountButton->addAction(
        this, [this](kit::Control*) { send(1); }, kit::ControlEventTouchUpInside);
    m_showMessage->addSubview(m_messageCountButton);
}

// With no delegate to be had, the tap is dropped.
void KTUserReleaseHeader::send(unsigned event)
{
    if (KTUserReleaseHeaderDelegate* d = m_delegate.get())
        d->KTUserReleaseHeader_withEvent(this, event);
}

void KTUserReleaseHeader::setAvatarUrl(const QString& url)
{
    m_avatarUrl = url;
    kit::WebCache::setBackgroundImageWithURL(m_headerButton, QUrl(url), kit::ControlStateNormal,
                                             kit::Image::named(QStringLiteral("DefaultHeadImage")),
                                             kImageOptions);
}

void KTUserReleaseHeader::setNickName(const QString& name)
{
    m_nickName = name;
    const double w = W();
    const double badgeWidth = KTPostLayout::kSexAndAgeWidth;
    // The limit leaves room for the badge and the gap, so a long name cannot push the group off
    // the screen. With W = 320, a name 80 wide and a badge of 30, say, the name starts at (320 -
    // 80 - 30 - 10) / 2 = 100 and the badge at 190, leaving 100 on either side.
    const double width = KTUtility::singleLineWidthWithString(name, KTStyle::bodyFont(), w - badgeWidth - 10);
    // The nickname, a gap of 10 and the badge are centred as one group.
    m_nickNameButton->setFrame(QRectF((w - width - badgeWidth - 10) / 2, bottom(m_headerButton), width,
                                      kKTUserReleaseHeaderNickNameAndSignHeight));
    // Centres the badge vertically in the 30-high row, in whole units: a height of 15 would give
    // 15 / 2 = 7.
    const int rise =
        (int(kKTUserReleaseHeaderNickNameAndSignHeight) - int(KTPostLayout::kSexAndAgeHeight)) / 2;
    m_ageAndSexButton->setFrame(QRectF(right(m_nickNameButton) + 10, bottom(m_headerButton) + rise,
                                       badgeWidth, KTPostLayout::kSexAndAgeHeight));
    m_nickNameButton->setTitle(name);
}

void KTUserReleaseHeader::setAge(const QString& age)
{
    m_age = age;
    KTPostLayout::showAge(m_ageAndSexButton, age);
}

void KTUserReleaseHeader::setSex(const QString& sex)
{
    m_sex = sex;
    KTPostLayout::showSex(m_ageAndSexButton, sex);
}

void KTUserReleaseHeader::setSign(const QString& sign)
{
    m_sign = sign;
    // An empty signature leaves the row as it was.
    if (sign.isEmpty())
        return;
    const double w = W();
    const double row = kKTUserReleaseHeaderNickNameAndSignHeight;
    // The icon is a square as wide as the row is high, so the text may take the rest of the width.
    // At W = 320 a text 100 wide starts at (320 - 100 - 30) / 2 + 30 = 125, with the icon at 95.
    const double width = KTUtility::singleLineWidthWithString(sign, KTStyle::secondaryFont(), w - row);
    m_signContent->setFrame(QRectF((w - width - row) / 2 + row, bottom(m_headerButton) + row, width, row));
    m_signContent->setText(sign);
    m_signImage->setFrame(QRectF(left(m_signContent) - row, bottom(m_headerButton) + row, row, row));
    m_signImage->setImage(kit::Image::named(QStringLiteral("UserReleaseMessageSign")));
}

void KTUserReleaseHeader::setMessageCount(const QString& count)
{
    m_messageCount = count;
    const double w = W();
    const double banner = bannerHeight();
    // With nothing to announce, the header shrinks back to the banner and the strip and its button
    // collapse to empty frames.
    if (kit::integerValue(count) <= 0) {
        setFrame(QRectF(0, 0, w, banner));
        m_showMessage->setFrame(QRectF());
        m_messageCountButton->setFrame(QRectF());
        return;
    }
    // At W = 320 the header grows from 192 to 252.
    setFrame(QRectF(0, 0, w, banner + kKTUserReleaseHeaderShowMessageHeight));
    m_showMessage->setFrame(QRectF(0, banner, w, kKTUserReleaseHeaderShowMessageHeight));
    // The middle third of the strip. At scale 1 the button is 30 high, which leaves 15 above and
    // below it in the 60.
    m_messageCountButton->setFrame(QRectF(w / 3, 15, w / 3, 30 * kit::Screen::s()));
    m_messageCountButton->setTitle(QStringLiteral("%1条新评论").arg(count));
}
