/*
 * Builds the header of a profile page: a cover, a round main photo with a sex badge, the name, up
 * to three more photos and a box with distance and time. The constructor creates all subviews
 * once, and the setters then refill or move them. The number of photos decides the height: from
 * two on, a row of squares is added and both the header and its white background grow by the same
 * amount. Positions are mostly in multiples of KTStyle::s(), with the cover's bottom edge at
 * coverHeight() - 64 as the common reference.
 */
#include "Profile/KTMyInfoTableHeaderView.h"

#include "Common/KTBoardResources.h"
#include "Common/KTPeopleResources.h"
#include "Common/KTStyle.h"
#include "Profile/KTProfileResources.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <QUrl>
#include <cmath>

namespace {

using KTStyle::W;

kit::Image defaultHead()
{
    return kit::Image::named(QStringLiteral("DefaultHeadImage"));
}

// Filling in both directions without insets, together with the aspect fill mode, lets a photo
// cover the whole button without being distorted.
kit::Button* makePhotoButton(const QRectF& frame, int tag)
{
    auto* button = new kit::Button(frame);
    button->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Fill);
    button->setContentVerticalAlignment(kit::ContentVerticalAlignment::Fill);
    button->setImageEdgeInsets({});
    button->setTag(tag);
    return button;
}

kit::Label* boxLabel(const QRectF& frame, const QString& text)
{
    auto* label = new kit::Label(frame);
    label->setTextColor(kit::Color::whiteColor());
    label->setFont(KTStyle::profileBoxFont());
    label->setTextAlignment(kit::TextAlignment::Left);
    // The box is just 45 wide, so longer texts shrink instead of being cut off.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(text);
    return label;
}

}  // namespace

KTMyInfoTableHeaderView::KTMyInfoTableHeaderView(const QRectF& frame, const QStringList& iconsArray,
                                                 const QString& nickName, qint64 sexType, QWidget* parent)
    : kit::View(frame, parent)
{
    // Has to come first: the setters below write to the buttons and views it creates.
    initSubViews();
    setSexType(sexType);
    m_nameLabel->setText(nickName);
    setIconsArray(iconsArray);
}

double KTMyInfoTableHeaderView::coverHeight()
{
    return kKTMyInfoHeaderViewBackGroundViewY * KTStyle::s();
}

// The first photo is the round one, so a row is added from the second on, and its height is the
// same for two, three or more. With s = 1 and a width of 320, one photo gives 340 - 64 = 276; two
// give 276 + 93.3 + 10 = 379.3.
double KTMyInfoTableHeaderView::heightForPhotoCount(qsizetype count)
{
    const double s = KTStyle::s();
    const double base = 340 * s - 64;
    if (count < 2)
        return base;
    const double side = (W() - 40 * s) / 3;
    return base + side + 10 * s;
}

void KTMyInfoTableHeaderView::initSubViews()
{
    KTBoardResources::load();
    KTPeopleResources::load();
    KTProfileResources::load();
    const double w = W();
    const double s = KTStyle::s();
    const double cover = coverHeight();
    setBackgroundColor(kit::Color::clear());
    // The cover reaches 64 points above the header, under the transparent bar, and
    // further up while the list is pulled down.
    setDrawsSubviewsOutsideBounds(true);

    m_iconButton = makePhotoButton(QRectF(0, -64, w, cover), 0);
    m_iconButton->setAdjustsImageWhenHighlighted(false);
    m_iconButton->setImage(defaultHead(), kit::ControlStateNormal);
    m_iconButton->setObjectName(QStringLiteral("iconButton"));
    addSubview(m_iconButton);

    m_backGroundView = new kit::View(QRectF(0, cover - 64, w, 80 * s));
    m_backGroundView->setBackgroundColor(kit::Color::whiteColor());
    addSubview(m_backGroundView);

    // The radius is half the side, which makes a circle. It starts 30·s above the cover's bottom
    // edge and so straddles cover and white background; it is added after both to lie on top of
    // them.
    m_iconBackGroundView = new kit::View(QRectF(w / 2 - 35 * s, cover - 64 - 30 * s, 70 * s, 70 * s));
    m_iconBackGroundView->setBackgroundColor(kit::Color::whiteColor());
    m_iconBackGroundView->setCornerRadius(35 * s);
    addSubview(m_iconBackGroundView);

    // Inset by 5·s on every side, which leaves a white ring of that width around the photo.
    m_iconButtons[0] = makePhotoButton(QRectF(5 * s, 5 * s, 60 * s, 60 * s), kPhotoTagStart);
    m_iconButtons[0]->setCornerRadius(30 * s);
    m_iconButtons[0]->setMasksToBounds(true);
    m_iconButtons[0]->setBorderWidth(1);
    m_iconBackGroundView->addSubview(m_iconButtons[0]);

    // On the main photo's rim, 45 degrees down to the right.
    const double r = 30 * s;
    // The offset along each axis is the radius times cos 45°. With s = 1 the photo's centre is at
    // 35 and the badge's centre at 35 + 21.2 = 56.2, so the 15 wide badge starts at 48.7.
    const QPointF centre = m_iconButtons[0]->frame().center() + QPointF(r * M_SQRT1_2, r * M_SQRT1_2);
    m_sexImageView = new kit::ImageView(QRectF(centre.x() - 7.5 * s, centre.y() - 7.5 * s, 15 * s, 15 * s));
    m_iconBackGroundView->addSubview(m_sexImageView);

    // Starts at the circle's lower edge and ends 10·s above the end of the white background; the
    // photo row is placed from this label's bottom.
    m_nameLabel = new kit::Label(QRectF(0, m_iconBackGroundView->frame().bottom(), w, 30 * s));
    m_nameLabel->setTextAlignment(kit::TextAlignment::Center);
    m_nameLabel->setFont(KTStyle::secondaryFont());
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    addSubview(m_nameLabel);

    for (int i = 1; i < 4; ++i) {
        // These slots have no size until setIconsArray() decides which of them are used.
        m_iconButtons[i] = makePhotoButton(QRectF(), kPhotoTagStart + i);
        addSubview(m_iconButtons[i]);
    }

    // Sized in plain points, not scaled: 5 points from the right edge, with its bottom on the
    // cover's bottom edge.
    m_GPSView = new kit::View(QRectF(w - 80, cover - 64 - 30, 75, 30));
    m_GPSView->setBackgroundColor(kit::Color::clear());
    m_GPSView->setHidden(true);
    m_GPSView->setObjectName(QStringLiteral("GPSView"));
    addSubview(m_GPSView);
    m_GPSImageView = new kit::ImageView(QRectF(0, 0, 30, 30));
    m_GPSImageView->setCornerRadius(15);
    m_GPSImageView->setMasksToBounds(true);
    m_GPSImageView->setImage(kit::Image::named(QStringLiteral("locationImage")));
    m_GPSView->addSubview(m_GPSImageView);
    m_distanceLabel = boxLabel(QRectF(30, 0, 45, 15), QStringLiteral("0.0千米"));
    m_GPSView->addSubview(m_distanceLabel);
    m_timeLabel = boxLabel(QRectF(30, 15, 45, 15), QStringLiteral("0分钟之前"));
    m_GPSView->addSubview(m_timeLabel);

    for (kit::Button* button : m_iconButtons)
        button->setImage(defaultHead(), kit::ControlStateNormal);
}

void KTMyInfoTableHeaderView::setIconsArray(const QStringList& icons)
{
    m_iconsArray = icons;
    voluationToIconButtonWithHeaderIconArray(icons);
}

// Applies the photo addresses to the four buttons and sizes the header to match. With an empty
// list the main photo keeps the image it has, while the other slots are cleared.
void KTMyInfoTableHeaderView::voluationToIconButtonWithHeaderIconArray(const QStringList& icons)
{
    const double w = W();
    const double s = KTStyle::s();
    const double cover = coverHeight();
    if (!icons.isEmpty())
        kit::WebCache::setImageWithURL(m_iconButtons[0], QUrl(icons.first()), kit::ControlStateNormal,
                                       defaultHead(), 0);
    if (icons.size() < 2) {
        setFrame(QRectF(0, 0, w, heightForPhotoCount(icons.size())));
        m_backGroundView->setFrame(QRectF(0, cover - 64, w, 80 * s));
        for (int i = 1; i < 4; ++i) {
            // Stopped before the slot is emptied; otherwise a download still running could put its
            // photo back afterwards.
            kit::WebCache::cancelCurrentImageLoad(m_iconButtons[i]);
            m_iconButtons[i]->setImage(kit::Image(), kit::ControlStateNormal);
            m_iconButtons[i]->setFrame(QRectF());
        }
        return;
    }
    // Three squares and four gaps of 10·s fill the width exactly.
    const double side = (w - 40 * s) / 3;
    // Changes just the height here, so the position and width given by the owner stay.
    QRectF frame = this->frame();
    frame.setHeight(heightForPhotoCount(icons.size()));
    setFrame(frame);
    // The extra height equals what heightForPhotoCount() adds, so the white reaches behind the
    // whole photo row.
    m_backGroundView->setFrame(QRectF(0, cover - 64, w, 80 * s + side + 10 * s));
    setTableViewHeaderVIewIconButtonWithheaderIconArray(icons);
}

// Fills slots 1 to 3 from the entries after the first. With three entries, slots 1 and 2 get
// photos and slot 3 is emptied; entries beyond the fourth are not shown. With s = 1 and a width of
// 320, slot 2 starts at x = 10 + 103.3 = 113.3.
void KTMyInfoTableHeaderView::setTableViewHeaderVIewIconButtonWithheaderIconArray(const QStringList& icons)
{
    const double s = KTStyle::s();
    const double side = (W() - 40 * s) / 3;
    const double top = m_nameLabel->frame().bottom() + 10 * s;
    const qsizetype shown = std::min<qsizetype>(icons.size(), 4);
    for (int i = 1; i < 4; ++i) {
        kit::Button* slot = m_iconButtons[i];
        if (i < shown) {
            slot->setFrame(QRectF(10 * s + (i - 1) * (side + 10 * s), top, side, side));
            kit::WebCache::setImageWithURL(slot, QUrl(icons.at(i)), kit::ControlStateNormal, defaultHead(),
                                           int(m_webImageOptionsStatus));
        } else {
            kit::WebCache::cancelCurrentImageLoad(slot);
            slot->setImage(kit::Image(), kit::ControlStateNormal);
            // An empty frame keeps the unused slot from showing or taking taps.
            slot->setFrame(QRectF());
        }
    }
}

void KTMyInfoTableHeaderView::setSexType(qint64 sexType)
{
    m_sexType = sexType;
    applySexLook();
}

// The value 1 gives the man's colour and badge, 2 the woman's. Any other value clears both, so
// that a reused header does not keep the look of the value before.
void KTMyInfoTableHeaderView::applySexLook()
{
    if (m_sexType == 1) {
        m_iconButtons[0]->setBorderColor(KTStyle::profileMan());
        m_sexImageView->setImage(kit::Image::named(QStringLiteral("EditMyInfoMan")));
    } else if (m_sexType == 2) {
        m_iconButtons[0]->setBorderColor(KTStyle::profileWoman());
        m_sexImageView->setImage(kit::Image::named(QStringLiteral("EditMyInfoWoman")));
    } else {
        m_iconButtons[0]->setBorderColor(kit::Color::clear());
        m_sexImageView->setImage(kit::Image());
    }
}

// The box is laid out when the header is built and starts hidden, so switching it on or off moves
// nothing else.
void KTMyInfoTableHeaderView::setIsShowGPSView(bool show)
{
    m_isShowGPSView = show;
    m_GPSView->setHidden(!show);
}
