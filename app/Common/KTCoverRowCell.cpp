/*
 * Lays out a table row with a square cover at the left, a name beside it and a thin line at the
 * bottom. The static measures all derive from W(), and the constructor uses them to place its
 * views. A derived cell can use the same measures to align the labels it gets from addLabel(), and
 * setCover() fills in the picture.
 */
#include "Common/KTCoverRowCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {

// In points, never scaled.
constexpr double kSpaceBetweenLeftAndImage = 10;
constexpr double kSpaceBetweenTopAndImage = 10;

using KTStyle::W;

}  // namespace

double KTCoverRowCell::rowHeight()
{
    // The extra point holds the bottom line: a W() of 320 gives 70 + 1 = 71.
    return 70 * W() / 320 + 1;
}

double KTCoverRowCell::coverSide()
{
    // Takes off both margins and the line: 71 - 20 - 1 = 50.
    return rowHeight() - 2 * kSpaceBetweenTopAndImage - 1;
}

double KTCoverRowCell::textX()
{
    return kSpaceBetweenLeftAndImage + coverSide() + kSpaceBetweenTopAndImage;
}

double KTCoverRowCell::textWidth()
{
    // The three gaps lie left of the cover, between cover and text, and at the right edge: 320 -
    // 50 - 30 = 240.
    return W() - coverSide() - 3 * kSpaceBetweenLeftAndImage;
}

KTCoverRowCell::KTCoverRowCell(double nameReserve, Style style, const QString& reuseIdentifier,
                               QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    // Has to come before the placeholder image is looked up by name below.
    KTBoardResources::load();
    setSelectionStyle(SelectionStyleBlue);
    setBackgroundColor(kit::Color::whiteColor());
    const double w = W();
    const double s = coverSide();

    m_imgtopic =
        new kit::ImageView(QRectF(kSpaceBetweenLeftAndImage, kSpaceBetweenTopAndImage, s, s), contentView());
    m_imgtopic->setContentMode(kit::ContentMode::ScaleAspectFill);
    m_imgtopic->setClipsToBounds(true);
    m_imgtopic->setImage(kit::Image::named(QStringLiteral("LoadingDefault")));
    contentView()->addSubview(m_imgtopic);

    m_name = addLabel(KTStyle::secondaryFont(), kit::Color::black(), kit::TextAlignment::Left);
    // The reserve shortens the name at its right end, leaving room there for something else: 60
    // turns 240 into 180.
    m_name->setFrame(QRectF(textX(), kSpaceBetweenTopAndImage, textWidth() - nameReserve, s / 2));

    m_bottomLine = new kit::View(QRectF(0, 70 * w / 320, w, 1), contentView());
    m_bottomLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    contentView()->addSubview(m_bottomLine);
}

void KTCoverRowCell::setCover(const QUrl& url)
{
    kit::WebCache::setImageWithURL(m_imgtopic, url, kit::Image::named(QStringLiteral("LoadingDefault")),
                                   kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies);
}

kit::Label* KTCoverRowCell::addLabel(const QFont& font, const QColor& colour, kit::TextAlignment alignment)
{
    // The label starts with an empty frame, so the caller has to set one before it shows.
    auto* label = new kit::Label(QRectF(), contentView());
    label->setBackgroundColor(kit::Color::clear());
    label->setTextAlignment(alignment);
    label->setFont(font);
    label->setTextColor(colour);
    contentView()->addSubview(label);
    return label;
}
