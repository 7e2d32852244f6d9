/*
 * Draws one post's row. The constructor builds the subviews once, with the fixed top line already
 * placed; setPicterButtonHeith then places and fills the rest for each post the cell is given.
 * Since cells are reused, that method has to undo whatever the previous post left, such as a
 * picture or a link mark. The buttons serve as image holders and take no touches, so a tap reaches
 * the row.
 */
#include "UserCenter/KTMyCollectionCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTShop.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <cmath>

namespace {

using KTShop::W;

// The scale against a 320-point wide screen: 1 at 320, about 1.17 at 375. The side margins of 10
// are not scaled.
double k()
{
    return KTShop::s();
}

}  // namespace

KTMyCollectionCell::KTMyCollectionCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    KTBoardResources::load();
    m_iconButton = new kit::Button(QRectF(10, 5 * k(), 30 * k(), 30 * k()));
    // Half of the 30 * k() side, which together with the clipping makes the avatar a circle.
    m_iconButton->setCornerRadius(15 * k());
    m_iconButton->setMasksToBounds(true);
    m_iconButton->setUserInteractionEnabled(false);
    addSubview(m_iconButton);

    m_timeLabel = new kit::Label(QRectF(W() - 10 - 120 * k(), 5 * k(), 120 * k(), 30 * k()));
    m_timeLabel->setFont(KTStyle::bodyFont());
    m_timeLabel->setTextColor(kit::Color::rgb(181, 181, 181));
    m_timeLabel->setTextAlignment(kit::TextAlignment::Center);
    addSubview(m_timeLabel);

    // Starts 5 * k() right of the avatar and ends where the date begins. At width 320 that is 45
    // to 190, with the date from 190 to 310.
    m_nickLabel = new kit::Label(QRectF(10 + 35 * k(), 5 * k(), W() - 20 - 155 * k(), 30 * k()));
    m_nickLabel->setFont(KTStyle::bodyFont());
    m_nickLabel->setTextColor(kit::Color::rgb(30, 34, 33));
    addSubview(m_nickLabel);

    // Picture and text start with empty frames, as their sizes depend on the post.
    m_picterButton = new kit::Button(QRectF());
    // Fills the square without distorting the picture; the clipping set below cuts off what sticks
    // out.
    m_picterButton->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
    m_picterButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Fill);
    m_picterButton->setContentVerticalAlignment(kit::ContentVerticalAlignment::Fill);
    m_picterButton->setMasksToBounds(true);
    m_picterButton->setUserInteractionEnabled(false);
    addSubview(m_picterButton);

    m_contentLabel = new kit::Label(QRectF());
    m_contentLabel->setFont(KTStyle::secondaryFont());
    m_contentLabel->setNumberOfLines(3);
    m_contentLabel->setTextColor(kit::Color::rgb(111, 111, 111));
    addSubview(m_contentLabel);

    m_urlButton = new kit::Button(QRectF(0, 0, 80 * k(), 20 * k()));
    m_urlButton->setTitle(QStringLiteral("网络链接"));
    m_urlButton->setTitleColor(KTStyle::blue());
    m_urlButton->titleLabel()->setFont(KTStyle::secondaryFont());
    m_urlButton->setImage(kit::Image::named(QStringLiteral("HotMessageWebLink")));
    // Equal and opposite left and right insets move the parts without resizing them: the image
    // goes 65 to the right and the title 15 to the left, which puts the icon behind the text.
    m_urlButton->setImageEdgeInsets({0, 65, 0, -65});
    m_urlButton->setTitleEdgeInsets({0, -15, 0, 15});
    m_urlButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    m_urlButton->setHidden(true);
    m_urlButton->setUserInteractionEnabled(false);
    addSubview(m_urlButton);
}

// Takes the sizes from the caller and measures nothing itself; a side of 0 means a post without a
// picture. At width 320 a side of 60 puts the picture at 10 to 70 and the text at 75 with a width
// of 235. Without a picture the text starts at 10 and is 300 wide.
void KTMyCollectionCell::setPicterButtonHeith(double side, double textHeight, const QString& iconPath,
                                              const QString& nickName, const QString& timeText,
                                              const QString& text, const QString& imagePath,
                                              const QString& url)
{
    m_picterButton->setFrame(QRectF());
    m_contentLabel->setFrame(QRectF());
    if (side != 0) {
        m_picterButton->setFrame(QRectF(10, 45 * k(), side, side));
        kit::WebCache::setImageWithURL(m_picterButton, QUrl(imagePath), kit::ControlStateNormal,
                                       kit::Image::named(QStringLiteral("LoadingDefault")));
        m_contentLabel->setFrame(
            QRectF(10 + side + 5 * k(), 45 * k(), W() - 20 - side - 5 * k(), textHeight));
    } else {
        // A load begun for the cell's previous post could otherwise still finish and put its
        // picture into this row.
        kit::WebCache::cancelCurrentImageLoad(m_picterButton);
        m_picterButton->setImage(kit::Image());
        m_contentLabel->setFrame(QRectF(10, 45 * k(), W() - 20, textHeight));
    }
    // Asks for an image of twice the avatar's 30 * k() side: 60 at width 320, 70 at 375.
    kit::WebCache::setBackgroundImageWithURL(
        m_iconButton, QUrl(kit::ImageLoader::sizedURL(iconPath, std::round(60 * k()))),
        kit::ControlStateNormal, kit::Image::named(QStringLiteral("DefaultHeadImage")));
    m_nickLabel->setText(nickName);
    m_timeLabel->setText(timeText);
    m_contentLabel->setText(text);
    // The mark goes directly under a short text, or in the text's place when there is none. At
    // width 320 a text 30 high begins at 45, so the mark's top is at 75; with an empty text it is
    // at 45. A text of 40 or more leaves the mark hidden.
    if (textHeight < 40 * k() && !url.isEmpty()) {
        const QRectF textFrame = m_contentLabel->frame();
        const double top = text.isEmpty() ? textFrame.top() : textFrame.bottom();
        QRectF mark = m_urlButton->frame();
        mark.moveTopLeft(QPointF(textFrame.left(), top));
        m_urlButton->setFrame(mark);
        m_urlButton->setHidden(false);
    } else {
        m_urlButton->setHidden(true);
    }
}
