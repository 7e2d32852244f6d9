/*
 * Shows one messaging user as a row: setUsername fills the text and image by name, and
 * layoutSubviews places them above a thin bottom line. The long press reads the delegate and index
 * path when it fires, so both may be set after construction, and a reused row needs its index path
 * set again.
 */
#include "PrivateChat/BaseClass/BaseTableViewCell.h"

#include "Common/KTPeopleResources.h"
#include "PrivateChat/Common/CateGory/UIImageView+HeadImage.h"
#include "PrivateChat/Common/CateGory/UILabel+Prase.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

BaseTableViewCell::BaseTableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    KTPeopleResources::load();
    m_bottomLineView = new kit::View(contentView());
    m_bottomLineView->setBackgroundColor(kit::Color::rgb(207, 210, 213, 0.7));
    textLabel()->setBackgroundColor(kit::Color::clear());
    auto* press = new kit::LongPressGestureRecognizer(this);
    press->addAction(this, [this](kit::GestureRecognizer* g) {
        if (g->state() == kit::GestureRecognizer::Began && m_delegate.get() && m_indexPath)
            m_delegate->cellImageViewLongPressAtIndexPath(*m_indexPath);
    });
    kit::addGestureRecognizer(this, press);
}

void BaseTableViewCell::setUsername(const QString& username)
{
    m_username = username;
    UILabelPrase::setTextWithUsername(textLabel(), username);
    // The image now in the view is passed as placeholder; a row that has none yet gets the default
    // picture chosen by imageWithUsername.
    UIImageViewHeadImage::imageWithUsername(imageView(), username, imageView()->image());
}

void BaseTableViewCell::layoutSubviews()
{
    // The base layout must run first, because its text frame supplies the y, width and height kept
    // below. Only x is replaced: 10 + 34 + 10 = 54.
    kit::TableViewCell::layoutSubviews();
    imageView()->setFrame(QRectF(10, 8, 34, 34));
    const QRectF text = textLabel()->frame();
    textLabel()->setFrame(QRectF(imageView()->frame().right() + 10, text.y(), text.width(), text.height()));
    const QRectF content = contentView()->frame();
    m_bottomLineView->setFrame(QRectF(0, content.height() - 1, content.width(), 1));
}
