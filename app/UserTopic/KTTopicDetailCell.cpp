#include "UserTopic/KTTopicDetailCell.h"

#include "Common/KTServerValues.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTTopicTemplate.h"
#include "UserTopic/KTTopicResources.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/web/InlineWebView.h"

#include <cmath>

using SZKestrum::bottom;
using SZKestrum::right;

namespace {

constexpr int kImageOptions = kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies;
constexpr double kBand = KTTopicDetailCell::kSpaceBetweenTopBGLeftToHeadImage;

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

}  // namespace

double KTTopicDetailCell::screenScale()
{
    return W() / 320.0;
}

double KTTopicDetailCell::gridSide()
{
    return (W() - 2 * kSpaceBetweenImages - 20 * screenScale()) / 3;
}

KTTopicDetailCellMetrics KTTopicDetailCell::measure(const KTMessageTableItem& item)
{
    const double s = screenScale();
    const double w = W();
    const double c = gridSide();
    KTTopicDetailCellMetrics out;
    out.contentHeight = KTUtility::textHeightString(item.content(), KTStyle::secondaryFont(), w - 20 * s,
                                                    item.isShowTotalText(), 75 * s);
    out.nickNameWidth =
        KTUtility::singleLineWidthWithString(item.nickName(), KTStyle::bodyFont(), w - 80 * s - 95);
    out.webViewHeight = KTTopicTemplate::displayHeight(item.showTemplateURL());
    out.webLinkHeight = item.url().size() > 10 ? kWebLinkHeight : 0;

    const int n = item.attachmentCount();
    double p = 0;
    if (n == 1) {
        const QSizeF size = KTServerValues::photoSize(item.attachment()->at(0));
        double pw = size.width();
        double ph = size.height();
        if (pw <= 0 || ph <= 0)
            pw = ph = 0;
        p = ph > pw ? w - 20 * s : (pw != 0 ? (w - 20 * s) * ph / pw : 0);
    } else if (n == 2 || n == 3) {
        p = c;
    } else if (n >= 4 && n <= 6) {
        p = 2 * c + kSpaceBetweenImages;
    } else if (n >= 7) {
        p = 3 * c + 2 * kSpaceBetweenImages;
    }
    if (p > 0)
        p += kBand;
    out.photoTotalHeight = p;
    return out;
}

double KTTopicDetailCell::rowHeight(const KTTopicDetailCellMetrics& v)
{
    const double s = screenScale();
    return kBand + 10 * s + 40 * s + kBand + v.photoTotalHeight + v.contentHeight + v.webLinkHeight +
           v.webViewHeight + kTimeLabelHeight + 1 + 40 * s;
}

double KTTopicDetailCell::heightForMessageItem(const KTMessageTableItem& item)
{
    return rowHeight(measure(item));
}

KTTopicDetailCell::KTTopicDetailCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyleBlue);
    initSubViews();
}

void KTTopicDetailCell::initSubViews()
{
    KTTopicResources::load();
    const double s = screenScale();

    m_cellBg = new kit::View(QRectF(), this);
    m_cellBg->setBackgroundColor(kit::Color::groupTableViewBackground());
    addSubview(m_cellBg);

    m_topBG = new kit::View(QRectF(), m_cellBg);
    m_topBG->setBackgroundColor(kit::Color::whiteColor());
    m_cellBg->addSubview(m_topBG);

    m_headImage = KTPostCardParts::addButton(m_topBG);
    m_headImage->setCornerRadius(20 * s);
    m_headImage->setMasksToBounds(true);

    m_userName = KTPostCardParts::addButton(m_topBG);
    m_userName->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    m_userName->titleLabel()->setFont(KTStyle::bodyFont());
    m_userName->setTitleColor(kit::Color::black());

    m_sexAndAge = KTPostCardParts::addButton(m_topBG);
    m_sexAndAge->setMasksToBounds(true);
    m_sexAndAge->setCornerRadius(3);
    m_sexAndAge->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    m_sexAndAge->titleLabel()->setFont(KTStyle::smallButtonFont());
    m_sexAndAge->setTitleColor(kit::Color::whiteColor());

    m_officiaLabel = new kit::Label(QRectF(), m_topBG);
    m_officiaLabel->setFont(KTStyle::smallButtonFont());
    m_officiaLabel->setTextColor(kit::Color::whiteColor());
    m_officiaLabel->setText(QStringLiteral("置顶"));
    m_officiaLabel->setTextAlignment(kit::TextAlignment::Center);
    m_officiaLabel->setMasksToBounds(true);
    m_officiaLabel->setCornerRadius(3);
    m_officiaLabel->setBackgroundColor(KTStyle::lightOrange());
    m_officiaLabel->setHidden(true);
    m_topBG->addSubview(m_officiaLabel);

    m_attention = KTPostCardParts::addFollowButton(m_topBG);

    KTPostCardParts::addPhotos(m_attachments, m_topBG);

    m_contentText = KTPostCardParts::addContentLabel(m_topBG);

    m_webLink = KTPostCardParts::addWebLinkButton(m_topBG);

    // The filled-in form.
    m_webView = KTPostCardParts::addTemplateView(m_topBG, kit::Color::clear());

    m_timeImage = KTPostCardParts::addClock(m_topBG);

    m_timeLabel = KTPostCardParts::addTimeLabel(m_topBG);

    m_bar = KTPostCardParts::addActionBar(m_topBG);
}

void KTTopicDetailCell::setMessageItem(const KTMessageTableItemPtr& item)
{
    m_messageItem = item;
    if (!item)
        return;
    const KTTopicDetailCellMetrics v = measure(*item);
    setCellInfoWithMessageItem(*item, v.contentHeight, v.nickNameWidth, v.webViewHeight, v.webLinkHeight,
                               v.photoTotalHeight);
}

void KTTopicDetailCell::setCellInfoWithMessageItem(const KTMessageTableItem& item, double contentHeight,
                                                   double nickNameWidth, double webViewHeight,
                                                   double webLinkHeight, double photoTotalHeight)
{
    const double s = screenScale();
    const double w = W();
    const double c = gridSide();

    const KTTopicDetailCellMetrics v{contentHeight, nickNameWidth, webViewHeight, webLinkHeight,
                                     photoTotalHeight};
    m_cellBg->setFrame(QRectF(0, 0, w, rowHeight(v)));
    // The band above the card is the grey gap between posts.
    m_topBG->setFrame(QRectF(0, kBand, w, SZKestrum::height(m_cellBg) - kBand));

    layoutAuthorRow(item, nickNameWidth);
    layoutPhotos(item, photoTotalHeight);

    const double y0 = 10 * s + 40 * s + kBand;
    m_contentText->setFrame(QRectF(10 * s, y0 + photoTotalHeight, w - 20 * s, contentHeight));
    m_contentText->setText(item.content());

    m_webLink->setFrame(QRectF(kBand, bottom(m_contentText), c, webLinkHeight));
    m_webLink->setHidden(!(webLinkHeight > 0));
    if (webLinkHeight > 0)
        m_webLink->setTitle(QStringLiteral("网络链接"));

    // A page loaded for an earlier post stays, at height 0.
    m_webView->setFrame(QRectF(kBand, bottom(m_webLink), std::floor(w - 20 * s), webViewHeight));
    if (webViewHeight > 0) {
        const QUrl url = KTTopicTemplate::displayURL(item.showTemplateURL(), item.extend());
        if (url.isEmpty()) {
            // A refused address shows an empty page, not the page of an earlier post.
            m_templateURL.clear();
            m_webView->releaseWebView();
        } else if (url != m_templateURL) {
            m_templateURL = url;
            m_webView->loadRequest(url);
        }
    }

    m_timeImage->setFrame(QRectF(kBand / 2, bottom(m_webView) + kTimeLabelHeight / 4, kTimeLabelHeight / 2,
                                 kTimeLabelHeight / 2));
    m_timeLabel->setFrame(QRectF(right(m_timeImage), bottom(m_webView), c, kTimeLabelHeight));
    m_timeLabel->setText(item.addTime());

    KTPostCardParts::layoutActionBar(m_bar, bottom(m_timeLabel), w, s);
    KTPostCardParts::showCounts(m_bar, item);
}

void KTTopicDetailCell::layoutAuthorRow(const KTMessageTableItem& item, double nickNameWidth)
{
    const double s = screenScale();
    m_headImage->setFrame(QRectF(10 * s, 10 * s, 40 * s, 40 * s));
    kit::WebCache::setBackgroundImageWithURL(m_headImage, QUrl(item.avatorUrl()), kit::ControlStateNormal,
                                             kit::Image::named(QStringLiteral("DefaultHeadImage")),
                                             kImageOptions);
    const double head = SZKestrum::height(m_headImage);

    m_userName->setFrame(QRectF(right(m_headImage) + 10 * s, 10 * s, nickNameWidth, head));
    m_userName->setTitle(item.nickName());

    const double badgeY = 10 * s + (head - kSexAndAgeHeight) / 2;
    m_sexAndAge->setFrame(QRectF(right(m_userName) + 10 * s, badgeY, kSexAndAgeWidth, kSexAndAgeHeight));
    if (item.sex() == u"1") {
        m_sexAndAge->setBackgroundColor(KTStyle::blue());
        m_sexAndAge->setImage(kit::Image::named(QStringLiteral("HotMessageMan")));
    } else if (item.sex() == u"2") {
        m_sexAndAge->setBackgroundColor(KTStyle::pink());
        m_sexAndAge->setImage(kit::Image::named(QStringLiteral("HotMessageFemale")));
    } else {
        m_sexAndAge->setBackgroundColor(KTStyle::lightOrange());
        m_sexAndAge->setImage(kit::Image::named(QStringLiteral("HotMessageSecret")));
    }
    m_sexAndAge->setTitle(item.age().size() > 2 ? item.age() : QLatin1Char(' ') + item.age());

    if (item.isTop()) {
        m_officiaLabel->setFrame(
            QRectF(right(m_sexAndAge) + 10 * s, badgeY, kSexAndAgeWidth, kSexAndAgeHeight));
        m_officiaLabel->setHidden(false);
    } else {
        m_officiaLabel->setHidden(true);
    }

    m_attention->setFrame(QRectF(W() - 10 * s - kAttentionWidth, 10 * s + (head - kAttentionHeight) / 2,
                                 kAttentionWidth, kAttentionHeight));
    const QString& status = item.attentionStatus();
    if (status == u"-1") {
        m_attention->setHidden(true);
    } else if (status == u"1" || status == u"3") {
        m_attention->setTitle(QStringLiteral("已关注"));
        m_attention->setHidden(true);
    } else {
        m_attention->setTitle(QStringLiteral("＋关注"));
        m_attention->setHidden(false);
    }
}

void KTTopicDetailCell::layoutPhotos(const KTMessageTableItem& item, double photoTotalHeight)
{
    const double s = screenScale();
    KTPostCardParts::layoutPhotos(
        m_attachments, item.attachment().value_or(QJsonArray()),
        {QPointF(10 * s, 10 * s + 40 * s + kBand), W() - 20 * s,
         photoTotalHeight > 0 ? photoTotalHeight - kBand : 0, gridSide(), kSpaceBetweenImages});
}
