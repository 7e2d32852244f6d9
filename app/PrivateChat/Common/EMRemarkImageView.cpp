#include "PrivateChat/Common/EMRemarkImageView.h"

#include "PrivateChat/UserProfileManager.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

EMRemarkImageView::EMRemarkImageView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    const double m = frame.height() / 6;
    m_imageView = new kit::ImageView(QRectF(m / 2, m, frame.width() - m, frame.height() - m), this);
    m_imageView->setClipsToBounds(true);
    m_imageView->setCornerRadius(5);

    const QRectF imageFrame = m_imageView->frame();
    const double captionHeight = imageFrame.height() / 3;
    m_remarkLabel = new kit::Label(
        QRectF(0, imageFrame.height() - captionHeight, imageFrame.width(), captionHeight), m_imageView);
    m_remarkLabel->setClipsToBounds(true);
    m_remarkLabel->setNumberOfLines(0);
    m_remarkLabel->setTextAlignment(kit::TextAlignment::Center);
    m_remarkLabel->setFont(kit::Font::systemFontOfSize(10));
    m_remarkLabel->setTextColor(kit::Color::whiteColor());
    m_remarkLabel->setBackgroundColor(kit::Color::white(0.3, 0.5));
}

void EMRemarkImageView::setRemark(const QString& remark)
{
    m_remark = remark;
    // Name and avatar come from the chat profile cache; the user name stands in for a
    // profile without a nickname, the system picture for a missing avatar.
    const kit::StoreObjectPtr profile = UserProfileManager::sharedInstance().getUserProfileByUsername(remark);
    const QString nickname =
        profile ? profile->objectForKey(QStringLiteral("nickname")).toString() : QString();
    m_remarkLabel->setText(nickname.isEmpty() ? remark : nickname);
    const kit::Image placeholder = kit::Image::named(QStringLiteral("SystemMessage"));
    if (profile)
        kit::WebCache::setImageWithURL(
            m_imageView, QUrl(profile->objectForKey(QStringLiteral("imageUrl")).toString()), placeholder);
    else
        m_imageView->setImage(placeholder);
}

void EMRemarkImageView::setImage(const kit::Image& image)
{
    m_image = image;
    m_imageView->setImage(image);
}
