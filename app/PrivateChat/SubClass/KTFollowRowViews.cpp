/*
 * Builds, places and fills the views that the people rows share. The badge is a separate value of
 * three pointers, so a row can make it once, keep the pointers in its own fields and wrap them
 * again whenever it needs to lay out or update the badge. Building comes first, because layout and
 * the show methods use the pointers without checking them.
 */
#include "PrivateChat/SubClass/KTFollowRowViews.h"

#include "Common/KTPeopleResources.h"
#include "Common/KTStyle.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <QUrl>

void KTShowAvatar(kit::ImageView* view, const QString& imagePath, const QString& placeholder)
{
    // The resources are loaded before the placeholder is looked up by name.
    KTPeopleResources::load();
    kit::WebCache::setImageWithURL(view, QUrl(imagePath), kit::Image::named(placeholder));
}

KTFollowBadge KTFollowBadge::build(kit::View* parent, double cornerRadius)
{
    KTPeopleResources::load();
    KTFollowBadge badge;
    // A reference to the field, so assigning the new label also stores it in the badge that is
    // returned.
    kit::Label*& label = badge.label;
    label = new kit::Label(parent);
    label->setObjectName(QStringLiteral("followLabel"));
    label->setBackgroundColor(kit::Color::whiteColor());
    label->setCornerRadius(cornerRadius);
    label->setMasksToBounds(true);
    label->setBorderWidth(1);
    label->setBorderColor(KTStyle::detailGrey());
    // The icon and the word are children of the bordered label, so hiding the label hides all
    // three and their frames count from its corner.
    badge.image = new kit::ImageView(label);
    badge.image->setObjectName(QStringLiteral("followImageView"));
    kit::Label*& detail = badge.detail;
    detail = new kit::Label(label);
    detail->setObjectName(QStringLiteral("detailFollow"));
    detail->setFont(KTStyle::smallFont());
    detail->setTextColor(KTStyle::detailGrey());
    detail->setText(QStringLiteral("关注"));
    detail->setTextAlignment(kit::TextAlignment::Center);
    return badge;
}

void KTFollowBadge::layout(const QRectF& frame) const
{
    label->setFrame(frame);
    // The icon spans x 8 to 18 and the word 18 to 58, which fits the 60-wide badge of the people
    // rows.
    image->setFrame(QRectF(8, 8, 10, 10));
    detail->setFrame(QRectF(18, 5, 40, 16));
}

void KTFollowBadge::show(int followStatus) const
{
    if (followStatus == 3 || followStatus == 1) {
        image->setImage(
            kit::Image::named(followStatus == 3 ? QStringLiteral("huguan") : QStringLiteral("OK")));
        label->setHidden(false);
    } else {
        label->setHidden(true);
    }
}

KTFollowRowViews::KTFollowRowViews(kit::View* contentView)
{
    KTPeopleResources::load();
    cavarImageView = new kit::ImageView(contentView);
    // Half of the 50-point side set in layout, which makes the avatar a circle; change both
    // together.
    cavarImageView->setCornerRadius(25);
    cavarImageView->setMasksToBounds(true);
    titleLabel = new kit::Label(contentView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setTextColor(KTStyle::nameGrey());
    titleLabel->setFont(KTStyle::nameFont());
    signLabel = new kit::Label(contentView);
    signLabel->setObjectName(QStringLiteral("signLabel"));
    signLabel->setTextColor(KTStyle::detailGrey());
    signLabel->setFont(KTStyle::smallFont());
    const KTFollowBadge badge = KTFollowBadge::build(contentView, 6);
    followLabel = badge.label;
    followImageView = badge.image;
    detailFollow = badge.detail;
    bottomLineView = new kit::View(contentView);
    bottomLineView->setBackgroundColor(KTStyle::rowLineGrey());
}

void KTFollowRowViews::layout(double contentHeight)
{
    const double w = KTStyle::W();
    cavarImageView->setFrame(QRectF(10, 15, 50, 50));
    titleLabel->setFrame(QRectF(65, 15, w - 140, 30));
    signLabel->setFrame(QRectF(65, 45, w - 80, 20));
    // Wraps the stored pointers for this call. The order must follow the fields of KTFollowBadge:
    // label and detail have the same type, so swapping them would still compile. With a width of
    // 375 the badge starts at x 295.
    KTFollowBadge{followLabel, followImageView, detailFollow}.layout(QRectF(w - 80, 8, 60, 25));
    // The line takes the last point of the row: a height of 80 puts it at y 79.
    bottomLineView->setFrame(QRectF(0, contentHeight - 1, w, 1));
}

void KTFollowRowViews::showFollowStatus(int followStatus)
{
    KTFollowBadge{followLabel, followImageView, detailFollow}.show(followStatus);
}

void KTFollowRowViews::showAvatar(const QString& imagePath)
{
    KTShowAvatar(cavarImageView, imagePath, QStringLiteral("DefaultHeadImage"));
}
