#include "MessageBoard/KTUserReleaseTableCell.h"

#include "Common/KTBoardResources.h"
#include "Common/KTServerValues.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTTopicTemplate.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/AttributedText.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/web/InlineWebView.h"

#include <algorithm>

using SZKestrum::bottom;
using SZKestrum::right;

namespace {

// Retry an address that failed before, and send the shared cookies.
constexpr int kImageOptions = kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies;

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

}  // namespace

double KTUserReleaseTableCell::screenScale()
{
    return W() / 320.0;
}

double KTUserReleaseTableCell::contentWidth()
{
    return W() - 20 * screenScale();
}

double KTUserReleaseTableCell::gridSide()
{
    return (contentWidth() - 2 * kSpaceBetweenImages) / 3;
}

KTUserReleaseCellMetrics KTUserReleaseTableCell::measure(const KTMessageTableItem& item)
{
    const double cw = contentWidth();
    const double side = gridSide();
    KTUserReleaseCellMetrics out;
    out.contentHeight = KTUtility::textHeightString(item.content(), KTStyle::secondaryFont(), cw,
                                                    item.isShowTotalText(), 75 * screenScale());
    out.webViewHeight = KTTopicTemplate::displayHeight(item.showTemplateURL());
    out.webLinkHeight = item.url().size() > 10 ? kWebLinkHeight : 0;

    const int n = item.attachmentCount();
    double photos = 0;
    if (n == 1) {
        const QSizeF size = KTServerValues::photoSize(item.attachment()->at(0));
        double w = size.width();
        double h = size.height();
        if (w <= 0 || h <= 0)
            w = h = 0;
        photos = h > w ? cw : (w != 0 ? cw * h / w : 0);
    } else if (n == 2 || n == 3) {
        photos = side;
    } else if (n >= 4 && n <= 6) {
        photos = 2 * side + kSpaceBetweenImages;
    } else if (n >= 7) {
        photos = 3 * side + 2 * kSpaceBetweenImages;
    }
    if (photos > 0)
        photos += kCellBGCutTopBG;
    out.photoTotalHeight = photos;
    out.comeFromHeight = item.comefrom().size() > 1 ? kWebLinkHeight : 0;
    return out;
}

double KTUserReleaseTableCell::cardHeight(const KTUserReleaseCellMetrics& v)
{
    // Without a topic line an 8-point gap parts the date from what follows.
    const double gap = v.comeFromHeight > 0 ? 0 : kCellBGCutTopBG;
    return 30 + 10 * screenScale() + v.comeFromHeight + gap + v.photoTotalHeight + v.contentHeight +
           v.webLinkHeight + v.webViewHeight + kTimeLabelHeight;
}

double KTUserReleaseTableCell::rowHeight(const KTUserReleaseCellMetrics& v)
{
    return cardHeight(v) + 1 + 40 * screenScale() + kCellBGCutTopBG;
}

double KTUserReleaseTableCell::heightForMessageItem(const KTMessageTableItem& item)
{
    return rowHeight(measure(item));
}

KTUserReleaseTableCell::KTUserReleaseTableCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyleBlue);
    setBackgroundColor(kit::Color::clear());
    initSubViews();
}

void KTUserReleaseTableCell::initSubViews()
{
    KTBoardResources::load();

    m_cellBg = new kit::View(QRectF(), this);
    m_cellBg->setBackgroundColor(kit::Color::whiteColor());
    addSubview(m_cellBg);

    m_topBG = new kit::View(QRectF(), m_cellBg);
    m_topBG->setBackgroundColor(kit::Color::whiteColor());
    m_cellBg->addSubview(m_topBG);

    m_dateLabel = new kit::Label(QRectF(), m_topBG);
    m_dateLabel->setFont(KTStyle::headlineFont());
    m_dateLabel->setTextColor(kit::Color::black());
    m_dateLabel->setTextAlignment(kit::TextAlignment::Left);
    m_dateLabel->setBackgroundColor(kit::Color::clear());
    m_topBG->addSubview(m_dateLabel);

    m_comeFrom = KTPostCardParts::addTopicButton(m_topBG);

    KTPostCardParts::addPhotos(m_attachments, m_topBG);

    m_contentText = KTPostCardParts::addContentLabel(m_topBG);

    m_webLink = KTPostCardParts::addWebLinkButton(m_topBG);

    // The filled-in form, read-only.
    m_webView = KTPostCardParts::addTemplateView(m_topBG, kit::Color::clear());

    m_timeImage = new kit::ImageView(QRectF(), m_topBG);
    m_timeImage->setContentMode(kit::ContentMode::Left);
    m_topBG->addSubview(m_timeImage);

    m_timeLabel = KTPostCardParts::addTimeLabel(m_topBG);

    m_bar = KTPostCardParts::addActionBar(m_cellBg);
    m_spaceBetweenCell = KTPostCardParts::addLine(m_cellBg);
}

void KTUserReleaseTableCell::setMessageItem(const KTUserReleaseItemPtr& item)
{
    m_messageItem = item;
    if (!item)
        return;
    const KTUserReleaseCellMetrics v = measure(*item);
    setCellInfoWithMessageItem(*item, v.comeFromHeight, v.contentHeight, v.webViewHeight, v.webLinkHeight,
                               v.photoTotalHeight);
}

void KTUserReleaseTableCell::setCellInfoWithMessageItem(const KTUserReleaseItem& item, double comeFromHeight,
                                                        double contentHeight, double webViewHeight,
                                                        double webLinkHeight, double photoTotalHeight)
{
    const double s = screenScale();
    const double w = W();
    const double cw = contentWidth();
    const double side = gridSide();
    const KTUserReleaseCellMetrics v{comeFromHeight, contentHeight, webViewHeight, webLinkHeight,
                                     photoTotalHeight};
    const double gap = comeFromHeight > 0 ? 0 : kCellBGCutTopBG;
    const double y0 = 30 + 10 * s + comeFromHeight + gap;

    m_cellBg->setFrame(QRectF(0, 0, w, rowHeight(v)));
    m_topBG->setFrame(QRectF(10 * s, 0, cw, cardHeight(v)));

    // The date: the day large, the month and "月" small.
    m_dateLabel->setFrame(QRectF(0, 10 * s, cw, 30));
    kit::AttributedText date(item.releaseDate());
    date.addFont(0, 2, KTStyle::headlineFont());
    date.addFont(2, date.length() - 2, KTStyle::captionFont());
    date.addColor(0, date.length(), kit::Color::black());
    m_dateLabel->setAttributedText(date);

    m_comeFrom->setHidden(!(comeFromHeight > 0));
    if (comeFromHeight > 0) {
        const QString topic = QStringLiteral("來自 ＃") + item.comefrom();
        const double width = KTUtility::singleLineWidthWithString(topic, KTStyle::captionFont(), cw);
        m_comeFrom->setFrame(QRectF(0, bottom(m_dateLabel), width, comeFromHeight));
        m_comeFrom->setTitle(topic);
        kit::AttributedText styled(topic);
        styled.addColor(0, 2, kit::Color::lightGray());
        styled.addColor(2, int(topic.size()) - 2, KTStyle::blue());
        m_comeFrom->setAttributedTitle(styled);
    }

    layoutPhotos(item, y0, photoTotalHeight);

    m_contentText->setFrame(QRectF(0, y0 + photoTotalHeight, cw, contentHeight));
    m_contentText->setText(item.content());

    m_webLink->setFrame(QRectF(0, bottom(m_contentText), side, webLinkHeight));
    m_webLink->setHidden(!(webLinkHeight > 0));
    if (webLinkHeight > 0)
        m_webLink->setTitle(QStringLiteral("网络链接"));

    // A page loaded for an earlier post stays behind a zero height.
    m_webView->setFrame(QRectF(0, bottom(m_webLink), cw, webViewHeight));
    if (webViewHeight > 0) {
        const QUrl url = KTTopicTemplate::displayURL(item.showTemplateURL(), item.extend());
        if (url.isEmpty()) {
            // A refused address shows an empty page, not the page of an earlier post.
            m_webView->releaseWebView();
        } else {
            // Loaded each time the cell shows the post, the same form too: a page that failed
            // once is tried again.
            m_webView->loadRequest(url);
        }
    }

    // The time strip stays empty: it only keeps its few points under the card.
    const int quarter = int(kTimeLabelHeight) / 4;
    const int half = int(kTimeLabelHeight) / 2;
    m_timeImage->setFrame(QRectF(0, bottom(m_webView) + quarter, half, half));
    m_timeLabel->setFrame(QRectF(right(m_timeImage), bottom(m_webView), side, kTimeLabelHeight));

    KTPostCardParts::layoutActionBar(m_bar, bottom(m_topBG), w, s);
    m_spaceBetweenCell->setFrame(QRectF(0, bottom(m_bar.comment), w, kCellBGCutTopBG));

    KTPostCardParts::showCounts(m_bar, item);
}

void KTUserReleaseTableCell::layoutPhotos(const KTUserReleaseItem& item, double y0, double photoTotalHeight)
{
    // A single photo is as wide as the text.
    KTPostCardParts::layoutPhotos(
        m_attachments, item.attachment().value_or(QJsonArray()),
        {QPointF(0, y0), contentWidth(), photoTotalHeight > 0 ? photoTotalHeight - kCellBGCutTopBG : 0,
         gridSide(), kSpaceBetweenImages});
}
