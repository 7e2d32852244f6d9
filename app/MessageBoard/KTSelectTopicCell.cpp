#include "MessageBoard/KTSelectTopicCell.h"

#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

}  // namespace

double KTSelectTopicCell::rowHeight()
{
    return 70 * kit::Screen::s() + 1;
}

double KTSelectTopicCell::imageSide()
{
    return rowHeight() - 2 * kSpaceBetweenTopAndImage - 1;
}

KTSelectTopicCell::KTSelectTopicCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyleBlue);
    setBackgroundColor(kit::Color::whiteColor());
    const double w = W();
    const double side = imageSide();
    const double textWidth = w - side - 3 * 10 - kPostNumWidth;

    m_imgtopic = new kit::ImageView(QRectF(kSpaceBetweenLeftAndImage, kSpaceBetweenTopAndImage, side, side),
                                    contentView());
    m_imgtopic->setContentMode(kit::ContentMode::ScaleAspectFill);
    m_imgtopic->setClipsToBounds(true);
    m_imgtopic->setImage(kit::Image::named(QStringLiteral("LoadingDefault")));
    contentView()->addSubview(m_imgtopic);

    m_name =
        new kit::Label(QRectF(SZKestrum::right(m_imgtopic) + 10, 10, textWidth, side / 2), contentView());
    m_name->setBackgroundColor(kit::Color::clear());
    m_name->setTextAlignment(kit::TextAlignment::Left);
    m_name->setFont(KTStyle::secondaryFont());
    m_name->setTextColor(kit::Color::black());
    contentView()->addSubview(m_name);

    m_postnum = new kit::Label(QRectF(SZKestrum::right(m_name), 10, kPostNumWidth, side / 2), contentView());
    m_postnum->setBackgroundColor(kit::Color::clear());
    m_postnum->setTextAlignment(kit::TextAlignment::Right);
    m_postnum->setFont(KTStyle::captionFont());
    m_postnum->setTextColor(kit::Color::lightGray());
    contentView()->addSubview(m_postnum);

    m_subname = new kit::Label(
        QRectF(SZKestrum::right(m_imgtopic) + 10, SZKestrum::bottom(m_name), textWidth, side / 2),
        contentView());
    m_subname->setBackgroundColor(kit::Color::clear());
    m_subname->setTextAlignment(kit::TextAlignment::Left);
    m_subname->setFont(KTStyle::captionFont());
    m_subname->setTextColor(kit::Color::lightGray());
    contentView()->addSubview(m_subname);

    m_bottomLine = new kit::View(QRectF(0, 70 * kit::Screen::s(), w, 1), contentView());
    m_bottomLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    contentView()->addSubview(m_bottomLine);
}

void KTSelectTopicCell::setTopicItem(const KTSelectTopicItemPtr& item)
{
    m_topicItem = item;
    if (!item)
        return;
    const QUrl url(kit::ImageLoader::sizedURL(item->imgtopic, 2 * imageSide()), QUrl::StrictMode);
    kit::WebCache::setImageWithURL(m_imgtopic, url.isValid() ? url : QUrl(),
                                   kit::Image::named(QStringLiteral("LoadingDefault")),
                                   kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies);
    m_name->setText(item->name);
    m_subname->setText(item->subname);
    m_postnum->setText(item->postnum);
}
