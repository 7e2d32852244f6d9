#include "UserTopic/KTTopicListCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

constexpr int kImageOptions = kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies;

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

kit::Label* makeLabel(kit::View* parent, const QFont& font, const QColor& color, kit::TextAlignment alignment)
{
    auto* label = new kit::Label(QRectF(), parent);
    label->setBackgroundColor(kit::Color::clear());
    label->setTextAlignment(alignment);
    label->setFont(font);
    label->setTextColor(color);
    parent->addSubview(label);
    return label;
}

}  // namespace

double KTTopicListCell::rowHeight()
{
    return 70 * W() / 320 + 1;
}

double KTTopicListCell::coverSide()
{
    return rowHeight() - 2 * kSpaceBetweenTopAndImage - 1;
}

KTTopicListCell::KTTopicListCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyleBlue);
    setBackgroundColor(kit::Color::whiteColor());
    initSubViews();
}

void KTTopicListCell::initSubViews()
{
    KTBoardResources::load();
    const double w = W();
    const double s = coverSide();
    const double textWidth = w - s - 3 * kSpaceBetweenLeftAndImage;
    const double textX = kSpaceBetweenLeftAndImage + s + kSpaceBetweenTopAndImage;

    m_imgtopic = new kit::ImageView(QRectF(kSpaceBetweenLeftAndImage, kSpaceBetweenTopAndImage, s, s), this);
    m_imgtopic->setContentMode(kit::ContentMode::ScaleAspectFill);
    m_imgtopic->setClipsToBounds(true);
    m_imgtopic->setImage(kit::Image::named(QStringLiteral("LoadingDefault")));
    addSubview(m_imgtopic);

    m_name = makeLabel(this, KTStyle::secondaryFont(), kit::Color::black(), kit::TextAlignment::Left);
    m_name->setFrame(QRectF(textX, kSpaceBetweenTopAndImage, textWidth, s / 2));

    m_state = makeLabel(this, KTStyle::indexFont(), kit::Color::whiteColor(), kit::TextAlignment::Center);
    m_state->setCornerRadius(3);
    m_state->setMasksToBounds(true);

    const double countY = SZKestrum::bottom(m_name);
    m_postnum = makeLabel(this, KTStyle::detailFont(), kit::Color::lightGray(), kit::TextAlignment::Left);
    m_postnum->setFrame(QRectF(textX, countY, textWidth / 3, s / 2));
    m_looknum = makeLabel(this, KTStyle::detailFont(), kit::Color::lightGray(), kit::TextAlignment::Left);
    m_looknum->setFrame(QRectF(SZKestrum::right(m_postnum), countY, textWidth / 3, s / 2));
    m_addtime = makeLabel(this, KTStyle::detailFont(), kit::Color::lightGray(), kit::TextAlignment::Right);
    m_addtime->setFrame(QRectF(SZKestrum::right(m_looknum), countY, textWidth / 3, s / 2));

    m_bottomLine = new kit::View(QRectF(0, 70 * w / 320, w, 1), this);
    m_bottomLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    addSubview(m_bottomLine);
}

void KTTopicListCell::setListItem(const KTTopicListItemPtr& item)
{
    m_listItem = item;
    if (!item)
        return;
    const double w = W();
    const double s = coverSide();
    const double textX = kSpaceBetweenLeftAndImage + s + kSpaceBetweenTopAndImage;

    kit::WebCache::setImageWithURL(m_imgtopic, QUrl(kit::ImageLoader::sizedURL(item->imgtopic(), 2 * s)),
                                   kit::Image::named(QStringLiteral("LoadingDefault")), kImageOptions);
    m_name->setText(item->name());
    m_postnum->setText(item->postnum());
    m_looknum->setText(item->looknum());
    m_addtime->setText(item->addtime());
    m_state->setText(item->state());

    const bool hot = item->state() == u"HOT";
    if (hot || item->state() == u"NEW") {
        // The badge follows the end of the name, centred on the name's line.
        const double width = KTUtility::singleLineWidthWithString(
            item->name(), KTStyle::secondaryFont(), w - s - 3 * kSpaceBetweenLeftAndImage - kStateWidth - 10);
        m_name->setFrame(QRectF(textX, kSpaceBetweenTopAndImage, width, s / 2));
        m_state->setFrame(QRectF(SZKestrum::right(m_name) + 10, SZKestrum::top(m_name) + (s / 2 - 18) / 2,
                                 kStateWidth, 18));
        m_state->setBackgroundColor(hot ? KTStyle::pink() : KTStyle::blue());
        m_state->setHidden(false);
    } else {
        const double width =
            KTUtility::singleLineWidthWithString(item->name(), KTStyle::secondaryFont(), w - s - 30);
        m_name->setFrame(QRectF(textX, kSpaceBetweenTopAndImage, width, s / 2));
        m_state->setHidden(true);
    }
}
