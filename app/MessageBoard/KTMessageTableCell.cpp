#include "MessageBoard/KTMessageTableCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTServerValues.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTTopicTemplate.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/web/InlineWebView.h"

#include <QPainterPath>
#include <cmath>

using SZKestrum::bottom;
using SZKestrum::right;

namespace {

// Retry an address that failed before, and send the shared cookies.
constexpr int kImageOptions = kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies;

constexpr double kInset = kSpaceBetweenTopBGLeftToHeadImage;

double M()
{
    return KTMessageTableCell::screenScale();
}

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

QUrl imageURL(const QString& text)
{
    return QUrl(text);
}

// A rectangle with rounded corners; the bottom ones only when `allFour`.
QPainterPath cardPath(const QRectF& r, bool allFour)
{
    constexpr double radius = 10;
    if (allFour) {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

}  // namespace

double KTMessageTableCell::screenScale()
{
    return W() / 320.0;
}

double KTMessageTableCell::contentWidth()
{
    return W() - 2 * (7 * M()) - 2 * kInset;
}

double KTMessageTableCell::gridSide()
{
    return (contentWidth() - 2 * kSpaceBetweenImages) / 3;
}

KTMessageTableCellMetrics KTMessageTableCell::measure(const KTMessageTableItem& item)
{
    const double m = M();
    const double a = contentWidth();
    const double s = gridSide();
    KTMessageTableCellMetrics out;

    out.contentHeight = KTUtility::textHeightString(item.content(), KTStyle::secondaryFont(), a,
                                                    item.isShowTotalText(), 75 * m);
    out.nickNameWidth = KTUtility::singleLineWidthWithString(
        item.nickName(), KTStyle::bodyFont(), a - 40 * m - 2 * (7 * m) - kSexAndAgeWidth - kAttentionWidth);

    out.webViewHeight = KTTopicTemplate::displayHeight(item.showTemplateURL());

    out.webLinkHeight = item.url().size() > 10 ? kWebLinkHeight : 0;

    const int n = item.attachmentCount();
    double pth = 0;
    if (n == 1) {
        const QSizeF size = KTServerValues::photoSize(item.attachment()->at(0));
        double w = size.width();
        double h = size.height();
        if (w <= 0 || h <= 0)
            w = h = 0;
        pth = h > w ? a : (w != 0 ? a * h / w : 0);
    } else if (n == 2 || n == 3) {
        pth = s;
    } else if (n >= 4 && n <= 6) {
        pth = 2 * s + kSpaceBetweenImages;
    } else if (n >= 7) {
        pth = 3 * s + 2 * kSpaceBetweenImages;
    }
    if (pth > 0)
        pth += kInset;
    out.photoTotalHeight = pth;

    out.appPush = item.iosAdvertURL().size() > 1;
    return out;
}

double KTMessageTableCell::rowHeight(const KTMessageTableCellMetrics& v)
{
    const double m = M();
    if (v.appPush)
        return 7 * m + v.contentHeight + v.photoTotalHeight + 24;
    return 7 * m + (40 * m + 7 * m + kInset) + v.contentHeight + v.webLinkHeight + v.webViewHeight +
           v.photoTotalHeight + kTimeLabelHeight + 40 * m + 1;
}

double KTMessageTableCell::heightForMessageItem(const KTMessageTableItem& item)
{
    return rowHeight(measure(item));
}

QUrl KTMessageTableCell::templateURL(const KTMessageTableItem& item)
{
    return KTTopicTemplate::displayURL(item.showTemplateURL(), item.extend());
}

KTMessageTableCell::KTMessageTableCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyleBlue);
    initSubViews();
}

void KTMessageTableCell::initSubViews()
{
    KTBoardResources::load();

    m_cellBg = new kit::View(QRectF(), this);
    m_cellBg->setBackgroundColor(kit::Color::groupTableViewBackground());
    addSubview(m_cellBg);

    m_topBG = new kit::View(QRectF(), m_cellBg);
    m_topBG->setBackgroundColor(kit::Color::whiteColor());
    m_cellBg->addSubview(m_topBG);

    m_headImage = KTPostCardParts::addButton(m_topBG);
    m_headImage->setCornerRadius(20 * M());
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

    m_comeFrom = KTPostCardParts::addTopicButton(m_topBG);

    m_advert = new kit::ImageView(QRectF(), m_topBG);
    m_advert->setContentMode(kit::ContentMode::ScaleAspectFill);
    m_advert->setClipsToBounds(true);
    m_topBG->addSubview(m_advert);

    KTPostCardParts::addPhotos(m_attachments, m_topBG);

    m_contentText = KTPostCardParts::addContentLabel(m_topBG);

    m_webLink = KTPostCardParts::addWebLinkButton(m_topBG);

    m_webView = KTPostCardParts::addTemplateView(m_topBG, kit::Color::whiteColor());

    m_timeImage = KTPostCardParts::addClock(m_topBG);

    m_timeLabel = KTPostCardParts::addTimeLabel(m_topBG);

    m_bar = KTPostCardParts::addActionBar(m_topBG);
}

void KTMessageTableCell::setMessageItem(const KTMessageTableItemPtr& item)
{
    m_messageItem = item;
    if (!item)
        return;
    const KTMessageTableCellMetrics v = measure(*item);
    setCellInfoWithMessageItem(*item, v.contentHeight, v.nickNameWidth, v.webViewHeight, v.webLinkHeight,
                               v.photoTotalHeight, v.appPush);
}

void KTMessageTableCell::setCellInfoWithMessageItem(const KTMessageTableItem& item, double contentHeight,
                                                    double nickNameWidth, double webViewHeight,
                                                    double webLinkHeight, double photoTotalHeight,
                                                    bool appPush)
{
    const double m = M();
    const double w = W();
    const double a = contentWidth();
    const double s = gridSide();

    // 1. Background and card: the card's bottom edge is the row's bottom edge.
    KTMessageTableCellMetrics v{contentHeight, nickNameWidth,    webViewHeight,
                                webLinkHeight, photoTotalHeight, appPush};
    m_cellBg->setFrame(QRectF(0, 0, w, rowHeight(v)));
    m_topBG->setFrame(QRectF(7 * m, 7 * m, w - 2 * (7 * m), SZKestrum::height(m_cellBg) - 7 * m));

    // 2. Row kind.
    const QList<QWidget*> postOnly{m_headImage,  m_userName,       m_sexAndAge,    m_officiaLabel,
                                   m_attention,  m_attachments[0], m_bar.divider1, m_bar.divider2,
                                   m_bar.line,   m_comeFrom,       m_bar.comment,  m_bar.like,
                                   m_bar.collect};
    for (QWidget* view : postOnly)
        view->setHidden(appPush);
    m_advert->setHidden(!appPush);
    if (appPush) {
        if (photoTotalHeight > 0) {
            m_advert->setFrame(QRectF(kInset, kInset, a, photoTotalHeight));
            kit::WebCache::setImageWithURL(
                m_advert, imageURL(KTPostCardParts::photoURL(item.attachment()->at(0), a)),
                kit::Image::named(QStringLiteral("LoadingDefault")), kImageOptions);
        } else {
            m_advert->setFrame(QRectF(kInset, 0, a, 0));
            kit::WebCache::cancelCurrentImageLoad(m_advert);
        }
    }

    // 3. Card corners: a post's own page rounds only the top ones.
    m_topBG->setMaskPath(cardPath(m_topBG->bounds(), !item.isShowTotalText()));

    // 4. Author row (hidden in a promotion row).
    layoutAuthorRow(item, nickNameWidth);

    // 5. Photos.
    layoutPhotos(item, photoTotalHeight);
    // Grid photos over a promotion banner would cover it: the banner shows the first photo.
    for (int i = 1; i < 9; ++i)
        m_attachments[i]->setHidden(appPush);

    // 6. Text.
    const double y0 = kInset + 40 * m + 7 * m;
    m_contentText->setFrame(QRectF(kInset, (appPush ? 16 : y0) + photoTotalHeight, a, contentHeight));
    m_contentText->setText(item.content());

    // 7. Web link row.
    m_webLink->setFrame(QRectF(kInset, bottom(m_contentText), s, webLinkHeight));
    m_webLink->setHidden(!(webLinkHeight > 0) || appPush);
    if (webLinkHeight > 0)
        m_webLink->setTitle(QStringLiteral("网络链接"));

    // 8. Template page: a page loaded for an earlier record stays, at height 0.
    m_webView->setFrame(QRectF(kInset, bottom(m_webLink), std::floor(a), webViewHeight));
    if (webViewHeight > 0) {
        const QUrl url = templateURL(item);
        if (url.isEmpty()) {
            // A refused address shows an empty page, not the page of an earlier record.
            m_templateURL.clear();
            m_webView->releaseWebView();
        } else if (url != m_templateURL) {
            // A reused cell showing the same page again does not reload it.
            m_templateURL = url;
            m_webView->loadRequest(url);
        }
    }
    m_webView->setHidden(appPush);

    // 9. Time row. A promotion row has none: it would lie below the row's bottom edge.
    m_timeImage->setFrame(QRectF(4, bottom(m_webView) + 10, 20, 20));
    m_timeLabel->setFrame(QRectF(right(m_timeImage), bottom(m_webView), 2 * s, kTimeLabelHeight));
    m_timeLabel->setText(item.isShowTotalText() ? item.commentAddTime() : item.addTime());
    m_timeImage->setHidden(appPush);
    m_timeLabel->setHidden(appPush);

    // 10. Action bar.
    KTPostCardParts::layoutActionBar(m_bar, bottom(m_timeLabel), w - 2 * (7 * m), m);
    KTPostCardParts::showCounts(m_bar, item);
}

void KTMessageTableCell::layoutAuthorRow(const KTMessageTableItem& item, double nickNameWidth)
{
    const double m = M();
    const double a = contentWidth();

    m_headImage->setFrame(QRectF(kInset, kInset, 40 * m, 40 * m));
    kit::WebCache::setBackgroundImageWithURL(m_headImage, imageURL(item.avatorUrl()), kit::ControlStateNormal,
                                             kit::Image::named(QStringLiteral("DefaultHeadImage")),
                                             kImageOptions);
    const double head = SZKestrum::height(m_headImage);

    m_userName->setFrame(QRectF(right(m_headImage) + 7 * m, kInset, nickNameWidth, head / 2));
    m_userName->setTitle(item.nickName());

    const double badgeY = kInset + (head / 2 - kSexAndAgeHeight) / 2;
    const bool official = item.userID() == QLatin1String(kKTSuperUUID);
    // The row kind showed these in a post row; from here on they are only hidden again.
    if (official)
        m_sexAndAge->setHidden(true);
    if (!item.isTop())
        m_officiaLabel->setHidden(true);
    if (!official)
        m_sexAndAge->setFrame(QRectF(right(m_userName) + 7 * m, badgeY, kSexAndAgeWidth, kSexAndAgeHeight));
    if (item.isTop()) {
        const double after = official ? right(m_userName) : right(m_sexAndAge);
        m_officiaLabel->setFrame(QRectF(after + 7 * m, badgeY, kSexAndAgeWidth, kSexAndAgeHeight));
    }

    if (!m_sexAndAge->isHidden()) {
        if (item.sex() == QLatin1String("1")) {
            m_sexAndAge->setBackgroundColor(KTStyle::blue());
            m_sexAndAge->setImage(kit::Image::named(QStringLiteral("HotMessageMan")));
        } else if (item.sex() == QLatin1String("2")) {
            m_sexAndAge->setBackgroundColor(KTStyle::pink());
            m_sexAndAge->setImage(kit::Image::named(QStringLiteral("HotMessageFemale")));
        } else {
            m_sexAndAge->setBackgroundColor(KTStyle::lightOrange());
            m_sexAndAge->setImage(kit::Image::named(QStringLiteral("HotMessageSecret")));
        }
        m_sexAndAge->setTitle(item.age().size() > 2 ? item.age() : QLatin1Char(' ') + item.age());
    }

    m_attention->setFrame(QRectF(W() - 2 * (7 * m) - kInset - kAttentionWidth,
                                 kInset + (head - kAttentionHeight) / 2, kAttentionWidth, kAttentionHeight));
    const QString& status = item.attentionStatus();
    if (status == QLatin1String("-1")) {
        m_attention->setHidden(true);
    } else if (status == QLatin1String("1") || status == QLatin1String("3")) {
        m_attention->setTitle(QStringLiteral("已关注"));
        m_attention->setHidden(true);
    } else {
        m_attention->setTitle(QStringLiteral("＋关注"));
    }

    if (item.comefrom().size() > 1) {
        const QString topic = QStringLiteral("來自 ＃") + item.comefrom();
        const double width = KTUtility::singleLineWidthWithString(topic, KTStyle::captionFont(),
                                                                  a - 40 * m - 2 * (7 * m) - kAttentionWidth);
        m_comeFrom->setFrame(QRectF(right(m_headImage) + 7 * m, bottom(m_userName), width, head / 2));
        m_comeFrom->setTitle(topic);
        kit::AttributedText styled(topic);
        styled.addColor(0, 2, kit::Color::lightGray());
        styled.addColor(2, int(topic.size()) - 2, KTStyle::blue());
        m_comeFrom->setAttributedTitle(styled);
    } else {
        m_comeFrom->setHidden(true);
    }

    // Without a topic line the nickname and badges sit centred on the avatar.
    if (m_comeFrom->isHidden()) {
        SZKestrum::setTop(m_userName, kInset + head / 4);
        if (!m_sexAndAge->isHidden())
            SZKestrum::setTop(m_sexAndAge, badgeY + head / 4);
        if (!m_officiaLabel->isHidden())
            SZKestrum::setTop(m_officiaLabel, badgeY + head / 4);
    }
}

void KTMessageTableCell::layoutPhotos(const KTMessageTableItem& item, double photoTotalHeight)
{
    const double m = M();
    const double a = contentWidth();
    KTPostCardParts::layoutPhotos(
        m_attachments, item.attachment().value_or(QJsonArray()),
        {QPointF(kInset, kInset + 40 * m + 7 * m), a, photoTotalHeight > 0 ? photoTotalHeight - kInset : 0,
         gridSide(), kSpaceBetweenImages});
}
