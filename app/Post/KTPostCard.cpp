#include "Post/KTPostCard.h"

#include "Common/KTBoardResources.h"
#include "Common/KTServerValues.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTTopicTemplate.h"
#include "Post/KTPostActions.h"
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

#include <QPainterPath>
#include <algorithm>
#include <cmath>

using SZKestrum::bottom;
using SZKestrum::right;
using Shape = KTPostCard::Shape;

namespace {

// Retry an address that failed before, and send the shared cookies.
constexpr int kImageOptions = kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies;
constexpr double kBand = KTPostCard::kBand;
// The time row under the template: a clock and the time; a Release card keeps only a few
// empty points of it.
constexpr double kTimeLabelHeight = 40;
constexpr double kReleaseTimeHeight = 5;

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

double S()
{
    return KTPostCard::screenScale();
}

// Where the author row starts and how far its parts stand apart.
double authorInset(Shape shape)
{
    return shape == Shape::Board ? kBand : 10 * S();
}

double authorGap(Shape shape)
{
    return shape == Shape::Board ? 7 * S() : 10 * S();
}

// The top of the photos (the text under them): under the author row, or under the date
// and the topic line.
double bodyTop(Shape shape, double comeFromHeight)
{
    const double s = S();
    switch (shape) {
        case Shape::Board:
            return kBand + 40 * s + 7 * s;
        case Shape::Topic:
            return 10 * s + 40 * s + kBand;
        case Shape::Release:
            // Without a topic line an 8-point gap parts the date from what follows.
            return 30 + 10 * s + comeFromHeight + (comeFromHeight > 0 ? 0 : kBand);
    }
    return 0;
}

double releaseCardHeight(const KTPostCard::Metrics& v)
{
    return bodyTop(Shape::Release, v.comeFromHeight) + v.photoTotalHeight + v.contentHeight +
           v.webLinkHeight + v.webViewHeight + kReleaseTimeHeight;
}

// A rectangle with rounded corners; the bottom ones only when `allFour`.
QPainterPath cardPath(const QRectF& r, bool allFour)
{
    constexpr double radius = 10;
    QPainterPath path;
    if (allFour) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

kit::Button* addButton(kit::View* parent)
{
    auto* button = new kit::Button(QRectF(), parent);
    parent->addSubview(button);
    return button;
}

kit::View* addLine(kit::View* parent)
{
    auto* line = new kit::View(QRectF(), parent);
    line->setBackgroundColor(kit::Color::groupTableViewBackground());
    parent->addSubview(line);
    return line;
}

// A comment, like or favourite count: grey detail text beside a centred icon.
kit::Button* addCountButton(kit::View* parent)
{
    kit::Button* button = addButton(parent);
    button->setBackgroundColor(kit::Color::clear());
    button->imageView()->setContentMode(kit::ContentMode::Center);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    button->titleLabel()->setFont(KTStyle::detailFont());
    button->setTitleColor(kit::Color::lightGray());
    return button;
}

// The topic a post came from: "來自 ＃<topic>", the first two characters grey, the rest blue.
void showTopic(kit::Button* button, const QString& topic)
{
    button->setTitle(topic);
    kit::AttributedText styled(topic);
    styled.addColor(0, 2, kit::Color::lightGray());
    styled.addColor(2, int(topic.size()) - 2, KTStyle::blue());
    button->setAttributedTitle(styled);
}

// The photo block's height: one photo as wide as the text and as high as its proportions
// (a tall one square), two or three in a row, four to six in two, more in three.
double photoBlockHeight(const KTMessageTableItem& item, double width, double side)
{
    const int n = item.attachmentCount();
    double height = 0;
    if (n == 1) {
        const QSizeF size = KTServerValues::photoSize(item.attachment()->at(0));
        double w = size.width();
        double h = size.height();
        if (w <= 0 || h <= 0)
            w = h = 0;
        height = h > w ? width : (w != 0 ? width * h / w : 0);
    } else if (n == 2 || n == 3) {
        height = side;
    } else if (n >= 4 && n <= 6) {
        height = 2 * side + KTPostCard::kSpaceBetweenImages;
    } else if (n >= 7) {
        height = 3 * side + 2 * KTPostCard::kSpaceBetweenImages;
    }
    return height > 0 ? height + kBand : 0;
}

}  // namespace

double KTPostCard::screenScale()
{
    return W() / 320.0;
}

double KTPostCard::contentWidth(Shape shape)
{
    if (shape == Shape::Board)
        return W() - 2 * (7 * S()) - 2 * kBand;
    return W() - 20 * S();
}

double KTPostCard::gridSide(Shape shape)
{
    return (contentWidth(shape) - 2 * kSpaceBetweenImages) / 3;
}

KTPostCard::Metrics KTPostCard::measure(Shape shape, const KTMessageTableItem& item)
{
    const double s = S();
    const double width = contentWidth(shape);
    Metrics out;
    out.contentHeight = KTUtility::textHeightString(item.content(), KTStyle::secondaryFont(), width,
                                                    item.isShowTotalText(), 75 * s);
    if (shape == Shape::Board)
        out.nickNameWidth = KTUtility::singleLineWidthWithString(
            item.nickName(), KTStyle::bodyFont(),
            width - 40 * s - 2 * (7 * s) - kSexAndAgeWidth - kAttentionWidth);
    else if (shape == Shape::Topic)
        out.nickNameWidth =
            KTUtility::singleLineWidthWithString(item.nickName(), KTStyle::bodyFont(), W() - 80 * s - 95);
    out.webViewHeight = KTTopicTemplate::displayHeight(item.showTemplateURL());
    out.webLinkHeight = item.url().size() > 10 ? kWebLinkHeight : 0;
    out.photoTotalHeight = photoBlockHeight(item, width, gridSide(shape));
    if (shape == Shape::Release)
        out.comeFromHeight = item.comefrom().size() > 1 ? kWebLinkHeight : 0;
    if (shape == Shape::Board)
        out.appPush = item.iosAdvertURL().size() > 1;
    return out;
}

double KTPostCard::rowHeight(Shape shape, const Metrics& v)
{
    const double s = S();
    const double body = v.contentHeight + v.webLinkHeight + v.webViewHeight + v.photoTotalHeight;
    switch (shape) {
        case Shape::Board:
            if (v.appPush)
                return 7 * s + v.contentHeight + v.photoTotalHeight + 24;
            return 7 * s + (40 * s + 7 * s + kBand) + body + kTimeLabelHeight + 40 * s + 1;
        case Shape::Topic:
            return kBand + 10 * s + 40 * s + kBand + body + kTimeLabelHeight + 1 + 40 * s;
        case Shape::Release:
            return releaseCardHeight(v) + 1 + 40 * s + kBand;
    }
    return 0;
}

QString KTPostCard::photoURL(const QJsonValue& photo, double displayedWidth)
{
    return kit::ImageLoader::sizedURL(kit::describe(photo.toObject().value(QLatin1String("filepath"))),
                                      2 * displayedWidth);
}

QUrl KTPostCard::templateURL(const KTMessageTableItem& item)
{
    return KTTopicTemplate::displayURL(item.showTemplateURL(), item.extend());
}

// ---------------------------------------------------------------------------------------
// The parts

KTPostCard::KTPostCard(Shape shape, QWidget* parent) : kit::View(QRectF(), parent), m_shape(shape)
{
    KTBoardResources::load();
    setBackgroundColor(shape == Shape::Release ? kit::Color::whiteColor()
                                               : kit::Color::groupTableViewBackground());
    m_topBG = new kit::View(QRectF(), this);
    m_topBG->setBackgroundColor(kit::Color::whiteColor());
    addSubview(m_topBG);

    if (shape != Shape::Release)
        addAuthorRow();
    if (shape != Shape::Topic) {
        m_comeFrom = addButton(m_topBG);
        m_comeFrom->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        m_comeFrom->titleLabel()->setFont(KTStyle::captionFont());
        m_comeFrom->setBackgroundColor(kit::Color::clear());
        m_comeFrom->addTarget(this, &KTPostCard::onClickComeFrom, kit::ControlEventTouchUpInside);
    }

    for (kit::Button*& photo : m_attachments) {
        photo = addButton(m_topBG);
        photo->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
        photo->imageView()->setClipsToBounds(true);
        photo->addTarget(this, &KTPostCard::onClickPhoto, kit::ControlEventTouchUpInside);
    }

    m_contentText = new kit::Label(QRectF(), m_topBG);
    m_contentText->setTextAlignment(kit::TextAlignment::Left);
    m_contentText->setTextColor(kit::Color::darkGray());
    m_contentText->setFont(KTStyle::secondaryFont());
    m_contentText->setNumberOfLines(0);
    m_contentText->setLineBreakMode(kit::LineBreakMode::TruncatingTail);
    m_topBG->addSubview(m_contentText);

    m_webLink = addButton(m_topBG);
    m_webLink->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    m_webLink->imageView()->setContentMode(kit::ContentMode::Center);
    m_webLink->titleLabel()->setFont(KTStyle::secondaryFont());
    m_webLink->setImage(kit::Image::named(QStringLiteral("HotMessageWebLink")));
    m_webLink->setImageEdgeInsets(kit::EdgeInsets{0, 65, 0, 0});
    m_webLink->setTitleEdgeInsets(kit::EdgeInsets{0, -18, 0, 0});
    m_webLink->setTitleColor(KTStyle::blue());
    m_webLink->addTarget(this, &KTPostCard::onClickWebLink, kit::ControlEventTouchUpInside);

    // The page a template drew; it takes no touches, so taps reach the card.
    m_webView = new kit::InlineWebView(QRectF(), m_topBG);
    m_webView->setBackgroundColor(shape == Shape::Board ? kit::Color::whiteColor() : kit::Color::clear());
    m_webView->setUserInteractionEnabled(false);
    m_topBG->addSubview(m_webView);

    m_timeImage = new kit::ImageView(QRectF(), m_topBG);
    if (shape == Shape::Release) {
        m_timeImage->setContentMode(kit::ContentMode::Left);
    } else {
        m_timeImage->setContentMode(kit::ContentMode::Center);
        m_timeImage->setImage(kit::Image::named(QStringLiteral("HotMessageClock")));
    }
    m_topBG->addSubview(m_timeImage);

    m_timeLabel = new kit::Label(QRectF(), m_topBG);
    m_timeLabel->setTextAlignment(kit::TextAlignment::Left);
    m_timeLabel->setTextColor(kit::Color::lightGray());
    m_timeLabel->setFont(KTStyle::captionFont());
    m_topBG->addSubview(m_timeLabel);

    addBar(shape == Shape::Release ? static_cast<kit::View*>(this) : m_topBG);
    if (shape == Shape::Release)
        m_spaceBetweenCell = addLine(this);
}

void KTPostCard::addAuthorRow()
{
    m_headImage = addButton(m_topBG);
    m_headImage->setCornerRadius(20 * S());
    m_headImage->setMasksToBounds(true);

    m_userName = addButton(m_topBG);
    m_userName->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    m_userName->titleLabel()->setFont(KTStyle::bodyFont());
    m_userName->setTitleColor(kit::Color::black());

    m_sexAndAge = addButton(m_topBG);
    m_sexAndAge->setMasksToBounds(true);
    m_sexAndAge->setCornerRadius(3);
    m_sexAndAge->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    m_sexAndAge->titleLabel()->setFont(KTStyle::smallButtonFont());
    m_sexAndAge->setTitleColor(kit::Color::whiteColor());

    for (kit::Button* author : {m_headImage, m_userName, m_sexAndAge})
        author->addTarget(this, &KTPostCard::onClickAuthor, kit::ControlEventTouchUpInside);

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

    // The rounded green "follow" button beside the author.
    m_attention = addButton(m_topBG);
    m_attention->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    m_attention->titleLabel()->setFont(KTStyle::secondaryFont());
    m_attention->setMasksToBounds(true);
    m_attention->setCornerRadius(8);
    m_attention->setBorderWidth(1);
    m_attention->setBorderColor(KTStyle::green());
    m_attention->setTitleColor(KTStyle::green());
    m_attention->addTarget(this, &KTPostCard::onClickAttention, kit::ControlEventTouchUpInside);
}

void KTPostCard::addBar(kit::View* parent)
{
    m_line = addLine(parent);
    m_comment = addCountButton(parent);
    m_divider1 = addLine(parent);
    m_like = addCountButton(parent);
    m_divider2 = addLine(parent);
    m_collect = addCountButton(parent);
    m_comment->addTarget(this, &KTPostCard::onClickComment, kit::ControlEventTouchUpInside);
    m_like->addTarget(this, &KTPostCard::onClickLike, kit::ControlEventTouchUpInside);
    m_collect->addTarget(this, &KTPostCard::onClickCollect, kit::ControlEventTouchUpInside);
}

// ---------------------------------------------------------------------------------------
// Layout

void KTPostCard::setPost(const KTMessageTableItemPtr& post, const Metrics& v)
{
    m_post = post;
    if (!post)
        return;
    const KTMessageTableItem& item = *post;
    const double s = S();
    const double w = W();
    const double width = contentWidth(m_shape);
    const double side = gridSide(m_shape);
    const bool appPush = v.appPush;

    // The background, and the card on it: the card's bottom edge is the row's.
    setFrame(QRectF(0, 0, w, rowHeight(m_shape, v)));
    const double height = SZKestrum::height(this);
    if (m_shape == Shape::Board)
        m_topBG->setFrame(QRectF(7 * s, 7 * s, w - 2 * (7 * s), height - 7 * s));
    else if (m_shape == Shape::Topic)
        m_topBG->setFrame(QRectF(0, kBand, w, height - kBand));  // the band is the grey gap between posts
    else
        m_topBG->setFrame(QRectF(10 * s, 0, width, releaseCardHeight(v)));
    // A post's own page rounds only the top corners of the board's card.
    if (m_shape == Shape::Board)
        m_topBG->setMaskPath(cardPath(m_topBG->bounds(), !item.isShowTotalText()));

    if (m_shape == Shape::Release) {
        layoutTopicLine(item, v.comeFromHeight);
    } else {
        // A promotion row is a banner: the author row and the bar are hidden.
        for (QWidget* view : std::initializer_list<QWidget*>{
                 m_headImage, m_userName, m_sexAndAge, m_officiaLabel, m_attention, m_attachments[0],
                 m_divider1, m_divider2, m_line, m_comment, m_like, m_collect})
            view->setHidden(appPush);
        if (m_comeFrom)
            m_comeFrom->setHidden(appPush);
        layoutAuthorRow(item, v.nickNameWidth);
    }

    const double top = bodyTop(m_shape, v.comeFromHeight);
    const double textX = m_shape == Shape::Board ? kBand : m_shape == Shape::Topic ? 10 * s : 0;
    const double linkX = m_shape == Shape::Release ? 0 : kBand;
    layoutPhotos(item.attachment().value_or(QJsonArray()), QPointF(textX, top), v.photoTotalHeight);
    // Grid photos over a promotion banner would cover it: the banner shows the first photo.
    for (int i = 1; i < 9; ++i)
        m_attachments[i]->setHidden(appPush);

    m_contentText->setFrame(QRectF(textX, (appPush ? 16 : top) + v.photoTotalHeight, width, v.contentHeight));
    m_contentText->setText(item.content());

    m_webLink->setFrame(QRectF(linkX, bottom(m_contentText), side, v.webLinkHeight));
    m_webLink->setHidden(!(v.webLinkHeight > 0) || appPush);
    if (v.webLinkHeight > 0)
        m_webLink->setTitle(QStringLiteral("网络链接"));

    layoutTemplate(item, linkX, m_shape == Shape::Release ? width : std::floor(width), v.webViewHeight);
    m_webView->setHidden(appPush);

    // The time row. A promotion row has none: it would lie below the row's bottom edge.
    const double time = m_shape == Shape::Release ? kReleaseTimeHeight : kTimeLabelHeight;
    const int quarter = int(time) / 4;
    const int half = int(time) / 2;
    m_timeImage->setFrame(QRectF(linkX / 2, bottom(m_webView) + quarter, half, half));
    m_timeLabel->setFrame(
        QRectF(right(m_timeImage), bottom(m_webView), m_shape == Shape::Board ? 2 * side : side, time));
    // The Release time strip stays empty: it only keeps its few points under the card.
    if (m_shape != Shape::Release)
        m_timeLabel->setText(item.isShowTotalText() ? item.commentAddTime() : item.addTime());
    m_timeImage->setHidden(appPush);
    m_timeLabel->setHidden(appPush);

    layoutBar(bottom(m_timeLabel), m_shape == Shape::Board ? w - 2 * (7 * s) : w);
    if (m_spaceBetweenCell)
        m_spaceBetweenCell->setFrame(QRectF(0, bottom(m_comment), w, kBand));
    showCounts(item);
}

void KTPostCard::layoutAuthorRow(const KTMessageTableItem& item, double nickNameWidth)
{
    const double s = S();
    const double inset = authorInset(m_shape);
    const double gap = authorGap(m_shape);
    const bool board = m_shape == Shape::Board;

    m_headImage->setFrame(QRectF(inset, inset, 40 * s, 40 * s));
    kit::WebCache::setBackgroundImageWithURL(m_headImage, QUrl(item.avatorUrl()), kit::ControlStateNormal,
                                             kit::Image::named(QStringLiteral("DefaultHeadImage")),
                                             kImageOptions);
    const double head = SZKestrum::height(m_headImage);

    // On the board the nickname takes the upper half, over the topic line.
    const double nameHeight = board ? head / 2 : head;
    m_userName->setFrame(QRectF(right(m_headImage) + gap, inset, nickNameWidth, nameHeight));
    m_userName->setTitle(item.nickName());

    const double badgeY = inset + (nameHeight - kSexAndAgeHeight) / 2;
    const bool official = board && item.userID() == QLatin1String(kKTSuperUUID);
    // The row kind showed these; from here on they are only hidden again.
    if (official)
        m_sexAndAge->setHidden(true);
    if (!item.isTop())
        m_officiaLabel->setHidden(true);
    if (!official)
        m_sexAndAge->setFrame(QRectF(right(m_userName) + gap, badgeY, kSexAndAgeWidth, kSexAndAgeHeight));
    if (item.isTop()) {
        const double after = official ? right(m_userName) : right(m_sexAndAge);
        m_officiaLabel->setFrame(QRectF(after + gap, badgeY, kSexAndAgeWidth, kSexAndAgeHeight));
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

    const double right = board ? W() - 2 * (7 * s) - kBand : W() - 10 * s;
    m_attention->setFrame(QRectF(right - kAttentionWidth, inset + (head - kAttentionHeight) / 2,
                                 kAttentionWidth, kAttentionHeight));
    const QString& status = item.attentionStatus();
    if (status == QLatin1String("-1")) {
        m_attention->setHidden(true);
    } else if (status == QLatin1String("1") || status == QLatin1String("3")) {
        m_attention->setTitle(QStringLiteral("已关注"));
        m_attention->setHidden(true);
    } else {
        m_attention->setTitle(QStringLiteral("＋关注"));
    }
    if (!board)
        return;

    if (item.comefrom().size() > 1) {
        const QString topic = QStringLiteral("來自 ＃") + item.comefrom();
        const double width = KTUtility::singleLineWidthWithString(
            topic, KTStyle::captionFont(), contentWidth(m_shape) - 40 * s - 2 * (7 * s) - kAttentionWidth);
        m_comeFrom->setFrame(
            QRectF(SZKestrum::right(m_headImage) + gap, bottom(m_userName), width, head / 2));
        showTopic(m_comeFrom, topic);
    } else {
        m_comeFrom->setHidden(true);
    }
    // Without a topic line the nickname and badges sit centred on the avatar.
    if (m_comeFrom->isHidden()) {
        SZKestrum::setTop(m_userName, inset + head / 4);
        if (!m_sexAndAge->isHidden())
            SZKestrum::setTop(m_sexAndAge, badgeY + head / 4);
        if (!m_officiaLabel->isHidden())
            SZKestrum::setTop(m_officiaLabel, badgeY + head / 4);
    }
}

void KTPostCard::layoutTopicLine(const KTMessageTableItem& item, double height)
{
    m_comeFrom->setHidden(!(height > 0));
    if (!(height > 0))
        return;
    const QString topic = QStringLiteral("來自 ＃") + item.comefrom();
    const double width =
        KTUtility::singleLineWidthWithString(topic, KTStyle::captionFont(), contentWidth(m_shape));
    // Under the date the cell draws.
    m_comeFrom->setFrame(QRectF(0, 10 * S() + 30, width, height));
    showTopic(m_comeFrom, topic);
}

void KTPostCard::layoutPhotos(const QJsonArray& attachment, const QPointF& origin, double photoTotalHeight)
{
    const double side = gridSide(m_shape);
    const auto show = [](kit::Button* button, const QJsonValue& photo, double displayedWidth) {
        kit::WebCache::setImageWithURL(button, QUrl(photoURL(photo, displayedWidth)), kit::ControlStateNormal,
                                       kit::Image::named(QStringLiteral("LoadingDefault")), kImageOptions);
    };
    const int n = int(attachment.size());
    for (kit::Button* photo : m_attachments)
        photo->setFrame(QRectF());
    if (n == 1) {
        // One photo stands alone, as wide as the text.
        const double width = contentWidth(m_shape);
        const double height = photoTotalHeight > 0 ? photoTotalHeight - kBand : 0;
        m_attachments[0]->setFrame(QRectF(origin, QSizeF(width, std::max(0.0, height))));
        show(m_attachments[0], attachment.at(0), width);
        for (int i = 1; i < int(m_attachments.size()); ++i)
            kit::WebCache::cancelCurrentImageLoad(m_attachments[i]);
        return;
    }
    // Four stand in two rows of two, any other number in rows of three, nine at most.
    const int columns = n == 4 ? 2 : 3;
    const int shown = std::min<int>(n, int(m_attachments.size()));
    const double step = side + kSpaceBetweenImages;
    for (int i = 0; i < int(m_attachments.size()); ++i) {
        kit::Button* photo = m_attachments[i];
        if (i >= shown) {
            kit::WebCache::cancelCurrentImageLoad(photo);
            continue;
        }
        photo->setFrame(
            QRectF(origin + QPointF((i % columns) * step, (i / columns) * step), QSizeF(side, side)));
        show(photo, attachment.at(i), side);
    }
}

void KTPostCard::layoutTemplate(const KTMessageTableItem& item, double x, double width, double height)
{
    // A page loaded for an earlier record stays, at height 0.
    m_webView->setFrame(QRectF(x, bottom(m_webLink), width, height));
    if (!(height > 0))
        return;
    const QUrl url = templateURL(item);
    if (url.isEmpty()) {
        // A refused address shows an empty page, not the page of an earlier record.
        m_templateURL.clear();
        m_webView->releaseWebView();
    } else if (url != m_templateURL || m_shape == Shape::Release) {
        // A reused card showing the same page again does not reload it; a user's own posts
        // load it each time, so a page that failed once is tried again.
        m_templateURL = url;
        m_webView->loadRequest(url);
    }
}

// The comment/like/favourite bar under a hairline at `y`, across `width`: three equal
// buttons 40 × s high with short dividers between them.
void KTPostCard::layoutBar(double y, double width)
{
    const double s = S();
    m_line->setFrame(QRectF(0, y, width, 1));
    const double buttonWidth = (width - 2) / 3;
    const double barY = bottom(m_line);
    const double dividerY = barY + (40 * s - 25 * s) / 2;
    m_comment->setFrame(QRectF(0, barY, buttonWidth, 40 * s));
    m_divider1->setFrame(QRectF(right(m_comment), dividerY, 1, 25 * s));
    m_like->setFrame(QRectF(right(m_divider1), barY, buttonWidth, 40 * s));
    m_divider2->setFrame(QRectF(right(m_like), dividerY, 1, 25 * s));
    m_collect->setFrame(QRectF(right(m_divider2), barY, buttonWidth, 40 * s));
}

// The counts, with the like and favourite icons filled when the user gave them ("99").
void KTPostCard::showCounts(const KTMessageTableItem& item)
{
    const auto given = [](const QString& flag) { return flag == QLatin1String("99"); };
    m_comment->setTitle(QLatin1Char(' ') + item.commentCount());
    m_like->setTitle(QLatin1Char(' ') + item.likeCount());
    m_collect->setTitle(QLatin1Char(' ') + item.collectcount());
    m_comment->setImage(kit::Image::named(QStringLiteral("HotMessageNoDiscuss")));
    m_like->setImage(kit::Image::named(given(item.isLike()) ? QStringLiteral("HotMessageSupport")
                                                            : QStringLiteral("HotMessageNoSupport")));
    m_collect->setImage(kit::Image::named(given(item.isCollect()) ? QStringLiteral("HotMessageCollect")
                                                                  : QStringLiteral("HotMessageNoCollect")));
}

// ---------------------------------------------------------------------------------------
// Taps: the record the card shows now, handed to the actions

void KTPostCard::setActions(KTPostActions* actions)
{
    m_actions = actions;
}

KTPostActions* KTPostCard::actions() const
{
    return static_cast<KTPostActions*>(m_actions.data());
}

void KTPostCard::onClickAuthor()
{
    if (KTPostActions* a = actions())
        a->openAuthor(m_post);
}

void KTPostCard::onClickComeFrom()
{
    if (KTPostActions* a = actions())
        a->openTopic(m_post);
}

void KTPostCard::onClickAttention()
{
    if (KTPostActions* a = actions())
        a->follow(m_post);
}

void KTPostCard::onClickPhoto(kit::Button* sender)
{
    const auto it = std::find(m_attachments.cbegin(), m_attachments.cend(), sender);
    if (KTPostActions* a = actions(); a && it != m_attachments.cend())
        a->openPhoto(m_post, int(it - m_attachments.cbegin()));
}

void KTPostCard::onClickWebLink()
{
    if (KTPostActions* a = actions())
        a->openWebLink(m_post);
}

void KTPostCard::onClickComment()
{
    if (KTPostActions* a = actions())
        a->comment(m_post);
}

void KTPostCard::onClickLike(kit::Button* sender)
{
    if (KTPostActions* a = actions())
        a->like(m_post, sender);
}

void KTPostCard::onClickCollect(kit::Button* sender)
{
    if (KTPostActions* a = actions())
        a->collect(m_post, sender);
}
