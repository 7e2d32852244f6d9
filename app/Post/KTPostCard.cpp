#include "Post/KTPostCard.h"

#include "Common/KTBoardResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTPostActions.h"
#include "Post/KTTopicTemplate.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/web/InlineWebView.h"

#include <QPainterPath>
#include <cmath>

using namespace KTPostLayout;
using SZKestrum::bottom;
using SZKestrum::right;
using Shape = KTPostCard::Shape;

namespace {

// The time row under the template: a clock and the time; a Release card keeps only a few
// empty points of it.
constexpr double kTimeLabelHeight = 40;
constexpr double kReleaseTimeHeight = 5;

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

}  // namespace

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
        out.nickNameWidth = KTUtility::singleLineWidthWithString(item.nickName(), KTStyle::bodyFont(),
                                                                 KTStyle::W() - 80 * s - 95);
    out.webViewHeight = KTTopicTemplate::displayHeight(item.showTemplateURL());
    out.webLinkHeight = item.url().size() > 10 ? kWebLinkHeight : 0;
    out.photoTotalHeight = KTPostPhotoGrid::blockHeight(item, width, gridSide(shape));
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

QUrl KTPostCard::templateURL(const KTMessageTableItem& item)
{
    return KTTopicTemplate::displayURL(item.showTemplateURL(), item.extend());
}

// ---------------------------------------------------------------------------------------
// The parts, built in the order they stack

KTPostCard::KTPostCard(Shape shape, QWidget* parent) : kit::View(QRectF(), parent), m_shape(shape)
{
    KTBoardResources::load();
    setBackgroundColor(shape == Shape::Release ? kit::Color::whiteColor()
                                               : kit::Color::groupTableViewBackground());
    m_topBG = new kit::View(QRectF(), this);
    m_topBG->setBackgroundColor(kit::Color::whiteColor());
    addSubview(m_topBG);

    if (shape != Shape::Release)
        m_author = std::make_unique<KTPostAuthorRow>(shape, m_topBG);
    if (shape != Shape::Topic) {
        m_comeFrom = addButton(m_topBG);
        m_comeFrom->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        m_comeFrom->titleLabel()->setFont(KTStyle::captionFont());
        m_comeFrom->setBackgroundColor(kit::Color::clear());
    }
    m_photos = std::make_unique<KTPostPhotoGrid>(m_topBG);
    addBody();
    m_bar = std::make_unique<KTPostBar>(shape == Shape::Release ? static_cast<kit::View*>(this) : m_topBG);
    if (shape == Shape::Release)
        m_spaceBetweenCell = addLine(this);
    wireTaps();
}

// The text, the web link, the template page and the time row.
void KTPostCard::addBody()
{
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

    // The page a template drew; it takes no touches, so taps reach the card.
    m_webView = new kit::InlineWebView(QRectF(), m_topBG);
    m_webView->setBackgroundColor(m_shape == Shape::Board ? kit::Color::whiteColor() : kit::Color::clear());
    m_webView->setUserInteractionEnabled(false);
    m_topBG->addSubview(m_webView);

    m_timeImage = new kit::ImageView(QRectF(), m_topBG);
    if (m_shape == Shape::Release) {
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
    const double w = KTStyle::W();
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
        m_author->setHidden(appPush);
        attachments()[0]->setHidden(appPush);
        m_bar->setHidden(appPush);
        if (m_comeFrom)
            m_comeFrom->setHidden(appPush);
        m_author->layout(item, v.nickNameWidth, m_comeFrom);
    }

    const double top = bodyTop(m_shape, v.comeFromHeight);
    const double textX = m_shape == Shape::Board ? kBand : m_shape == Shape::Topic ? 10 * s : 0;
    const double linkX = m_shape == Shape::Release ? 0 : kBand;
    m_photos->layout(item.attachment().value_or(QJsonArray()), QPointF(textX, top), width, side,
                     v.photoTotalHeight);
    // Grid photos over a promotion banner would cover it: the banner shows the first photo.
    for (int i = 1; i < 9; ++i)
        attachments()[i]->setHidden(appPush);

    m_contentText->setFrame(QRectF(textX, (appPush ? 16 : top) + v.photoTotalHeight, width, v.contentHeight));
    m_contentText->setText(item.content());

    m_webLink->setFrame(QRectF(linkX, bottom(m_contentText), side, v.webLinkHeight));
    m_webLink->setHidden(!(v.webLinkHeight > 0) || appPush);
    if (v.webLinkHeight > 0)
        m_webLink->setTitle(QStringLiteral("网络链接"));

    layoutTemplate(item, linkX, m_shape == Shape::Release ? width : std::floor(width), v.webViewHeight);
    m_webView->setHidden(appPush);

    layoutTime(item, linkX, side);
    m_timeImage->setHidden(appPush);
    m_timeLabel->setHidden(appPush);

    m_bar->layout(bottom(m_timeLabel), m_shape == Shape::Board ? w - 2 * (7 * s) : w);
    if (m_spaceBetweenCell)
        m_spaceBetweenCell->setFrame(QRectF(0, bottom(m_bar->comment()), w, kBand));
    m_bar->showCounts(item);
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

// The time row. A promotion row has none: it would lie below the row's bottom edge.
void KTPostCard::layoutTime(const KTMessageTableItem& item, double x, double side)
{
    const double time = m_shape == Shape::Release ? kReleaseTimeHeight : kTimeLabelHeight;
    const int quarter = int(time) / 4;
    const int half = int(time) / 2;
    m_timeImage->setFrame(QRectF(x / 2, bottom(m_webView) + quarter, half, half));
    m_timeLabel->setFrame(
        QRectF(right(m_timeImage), bottom(m_webView), m_shape == Shape::Board ? 2 * side : side, time));
    // The Release time strip stays empty: it only keeps its few points under the card.
    if (m_shape != Shape::Release)
        m_timeLabel->setText(item.isShowTotalText() ? item.commentAddTime() : item.addTime());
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

// Each tap acts on the record the card shows when it comes.
void KTPostCard::wireTaps()
{
    const auto act = [this](void (KTPostActions::*action)(KTMessageTableItemPtr)) {
        return [this, action] {
            if (KTPostActions* a = actions())
                (a->*action)(m_post);
        };
    };
    const auto mark = [this](void (KTPostActions::*action)(KTMessageTableItemPtr, kit::Button*),
                             kit::Button* button) {
        return [this, action, button] {
            if (KTPostActions* a = actions())
                (a->*action)(m_post, button);
        };
    };
    const auto onTap = [this](kit::Button* button, std::function<void()> fn) {
        button->addAction(
            this, [fn](kit::Control*) { fn(); }, kit::ControlEventTouchUpInside);
    };
    if (m_author) {
        connect(m_author.get(), &KTPostAuthorRow::authorTapped, this, act(&KTPostActions::openAuthor));
        connect(m_author.get(), &KTPostAuthorRow::followTapped, this, act(&KTPostActions::follow));
    }
    if (m_comeFrom)
        onTap(m_comeFrom, act(&KTPostActions::openTopic));
    connect(m_photos.get(), &KTPostPhotoGrid::photoTapped, this, [this](int index) {
        if (KTPostActions* a = actions())
            a->openPhoto(m_post, index);
    });
    onTap(m_webLink, act(&KTPostActions::openWebLink));
    connect(m_bar.get(), &KTPostBar::commentTapped, this, act(&KTPostActions::comment));
    connect(m_bar.get(), &KTPostBar::likeTapped, this, mark(&KTPostActions::like, m_bar->like()));
    connect(m_bar.get(), &KTPostBar::collectTapped, this, mark(&KTPostActions::collect, m_bar->collect()));
}
