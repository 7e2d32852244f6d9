/*
 * Lays out an avatar tile with a caption and fills both from a user name. The constructor derives
 * the frames from the size it is given, with the caption as a child of the image. Afterwards
 * setRemark sends the name to the caption and avatar helpers, while setImage puts a picture in
 * directly.
 */
#include "PrivateChat/Common/EMRemarkImageView.h"

#include "Common/KTStyle.h"
#include "PrivateChat/Common/CateGory/UIImageView+HeadImage.h"
#include "PrivateChat/Common/CateGory/UILabel+Prase.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

EMRemarkImageView::EMRemarkImageView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    const double m = frame.height() / 6;
    // For a 90 by 90 frame m is 15: the image sits at (7.5, 15) and measures 75 by 75, leaving the
    // margin at the top and sides.
    m_imageView = new kit::ImageView(QRectF(m / 2, m, frame.width() - m, frame.height() - m), this);
    m_imageView->setClipsToBounds(true);
    m_imageView->setCornerRadius(5);

    const QRectF imageFrame = m_imageView->frame();
    const double captionHeight = imageFrame.height() / 3;
    // Placed in the image's own coordinates: with an image 75 high the caption is 25 high and
    // starts at 50.
    m_remarkLabel = new kit::Label(
        QRectF(0, imageFrame.height() - captionHeight, imageFrame.width(), captionHeight), m_imageView);
    m_remarkLabel->setClipsToBounds(true);
    m_remarkLabel->setNumberOfLines(0);
    m_remarkLabel->setTextAlignment(kit::TextAlignment::Center);
    m_remarkLabel->setFont(KTStyle::remarkFont());
    m_remarkLabel->setTextColor(kit::Color::whiteColor());
    m_remarkLabel->setBackgroundColor(KTStyle::remarkBackground());
}

void EMRemarkImageView::setRemark(const QString& remark)
{
    m_remark = remark;
    UILabelPrase::setTextWithUsername(m_remarkLabel, remark);
    // m_image is not touched here, so image() still returns what setImage last stored and not the
    // avatar.
    UIImageViewHeadImage::imageWithUsername(m_imageView, remark, kit::Image());
}

void EMRemarkImageView::setImage(const kit::Image& image)
{
    m_image = image;
    m_imageView->setImage(image);
}
