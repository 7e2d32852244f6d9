/*
 * Lays out an app row by arithmetic from the screen width and the row height, then fills it with
 * an icon address and two texts. The constructor places the icon and the button first, because the
 * name's frame is worked out from both and the introduction's frame from the name's. setAvaterURL
 * sets all three contents at once, so a second call leaves nothing of the previous app's texts
 * behind.
 */
#include "UserCenter/KTAPPRecomend/KTRecommendCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTShop.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using KTShop::W;

double KTRecommendCell::rowHeight()
{
    // The height keeps its ratio to the width: a 640-point screen gives 640 / 320 * 60 = 120.
    return W() / 320 * 60;
}

KTRecommendCell::KTRecommendCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    KTBoardResources::load();
    const double h = rowHeight();
    setFrame(QRectF(0, 0, W(), h));

    m_iconImageView = new kit::ImageView(QRectF(10, 5, h - 10, h - 10));
    m_iconImageView->setContentMode(kit::ContentMode::ScaleAspectFit);
    m_iconImageView->setCornerRadius(8);
    m_iconImageView->setClipsToBounds(true);
    addSubview(m_iconImageView);

    m_jumpBtton = new kit::Button(QRectF(W() - 10 - 0.75 * h, h / 3, 0.75 * h, h / 3));
    m_jumpBtton->setTitle(QStringLiteral("进入"));
    m_jumpBtton->titleLabel()->setFont(KTShop::font(15));
    m_jumpBtton->setTitleColor(KTStyle::green());
    m_jumpBtton->setBorderWidth(1);
    m_jumpBtton->setBorderColor(KTStyle::green());
    m_jumpBtton->setCornerRadius(8);
    m_jumpBtton->setClipsToBounds(true);
    // Disabled, and passing touches on, so that a tap on it is a tap on the row.
    m_jumpBtton->setEnabled(false);
    m_jumpBtton->setUserInteractionEnabled(false);
    addSubview(m_jumpBtton);

    const QRectF icon = m_iconImageView->frame();
    // On a 320-point screen h is 60: the icon spans 10 to 60 and the button 265 to 310, so the
    // name starts at 65 and is 320 - 45 - 50 - 30 = 195 wide, ending at 260, 5 short of the
    // button.
    const QRectF name(icon.right() + 5, icon.top(), W() - m_jumpBtton->frame().width() - icon.width() - 30,
                      (h - 10) / 3);
    m_nameLabel = new kit::Label(name);
    m_nameLabel->setFont(kit::Font::fontWithName(QStringLiteral("Helvetica-Bold"), 15));
    addSubview(m_nameLabel);

    m_introduceLabel =
        new kit::Label(QRectF(name.left(), name.bottom() + h / 5, name.width(), name.height()));
    m_introduceLabel->setFont(KTShop::font(13));
    addSubview(m_introduceLabel);
}

void KTRecommendCell::setAvaterURL(const QString& avaterURL, const QString& appName,
                                   const QString& appIntroduce)
{
    kit::WebCache::setImageWithURL(m_iconImageView, QUrl(avaterURL),
                                   kit::Image::named(QStringLiteral("LoadingDefault")));
    m_nameLabel->setText(appName);
    m_introduceLabel->setText(appIntroduce);
}
