#include "PrivateChat/SubClass/KTFollowRowViews.h"

#include "Common/KTPeopleResources.h"
#include "Common/KTStyle.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <QUrl>

void KTShowAvatar(kit::ImageView* view, const QString& imagePath, const QString& placeholder)
{
    KTPeopleResources::load();
    kit::WebCache::setImageWithURL(view, QUrl(imagePath), kit::Image::named(placeholder));
}

double KTScreenWidth()
{
    return kit::Screen::mainScreen().bounds().width();
}

KTFollowRowViews::KTFollowRowViews(kit::View* contentView)
{
    KTPeopleResources::load();
    cavarImageView = new kit::ImageView(contentView);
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
    followLabel = new kit::Label(contentView);
    followLabel->setObjectName(QStringLiteral("followLabel"));
    followLabel->setBackgroundColor(kit::Color::whiteColor());
    followLabel->setCornerRadius(6);
    followLabel->setMasksToBounds(true);
    followLabel->setBorderWidth(1);
    followLabel->setBorderColor(KTStyle::detailGrey());
    followImageView = new kit::ImageView(followLabel);
    followImageView->setObjectName(QStringLiteral("followImageView"));
    detailFollow = new kit::Label(followLabel);
    detailFollow->setText(QStringLiteral("关注"));
    detailFollow->setTextAlignment(kit::TextAlignment::Center);
    detailFollow->setTextColor(KTStyle::detailGrey());
    detailFollow->setFont(KTStyle::smallFont());
    bottomLineView = new kit::View(contentView);
    bottomLineView->setBackgroundColor(KTStyle::rowLineGrey());
}

void KTFollowRowViews::layout(double contentHeight)
{
    const double w = KTScreenWidth();
    cavarImageView->setFrame(QRectF(10, 15, 50, 50));
    titleLabel->setFrame(QRectF(65, 15, w - 140, 30));
    signLabel->setFrame(QRectF(65, 45, w - 80, 20));
    followLabel->setFrame(QRectF(w - 80, 8, 60, 25));
    followImageView->setFrame(QRectF(8, 8, 10, 10));
    detailFollow->setFrame(QRectF(18, 5, 40, 16));
    bottomLineView->setFrame(QRectF(0, contentHeight - 1, w, 1));
}

void KTFollowRowViews::showFollowStatus(int followStatus)
{
    if (followStatus == 3 || followStatus == 1) {
        followImageView->setImage(
            kit::Image::named(followStatus == 3 ? QStringLiteral("huguan") : QStringLiteral("OK")));
        followLabel->setHidden(false);
    } else {
        followLabel->setHidden(true);
    }
}

void KTFollowRowViews::showAvatar(const QString& imagePath)
{
    KTShowAvatar(cavarImageView, imagePath, QStringLiteral("DefaultHeadImage"));
}
