/*
 * Lays out a topic's banner, title strip, follow button and description row, and fills them from
 * the topic's dictionary. The views are built once in the constructor with fixed frames;
 * setTopicInfo then changes their contents and whether the follow button shows. Taps are passed to
 * the delegate as event numbers, and no request for a follow is sent from here.
 */
#include "UserTopic/KTTopicDetailHeader.h"

#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTPostLayout.h"
#include "UserTopic/KTTopicResources.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

// In points, never scaled.
constexpr double kKTTopicDetailHeaderAttentionWidth = 70;
// The button is placed 7 points below the top of the 40-point title strip, which leaves 8 under it
// and so nearly centres it.
constexpr double kKTTopicDetailHeaderAttentionHeight = 25;

using KTPostLayout::kImageOptions;

using KTStyle::W;

}  // namespace

// The banner scales with the screen and the description row stays 40 points: a scale of 1 gives
// 210, and 1.5 gives 295. initSubViews uses the same 170 and 40, so the two must change together.
double KTTopicDetailHeader::headerHeight()
{
    return 170 * KTStyle::s() + 40;
}

KTTopicDetailHeader::KTTopicDetailHeader(const QRectF&, QWidget* parent)
    : kit::View(QRectF(0, 0, W(), headerHeight()), parent)
{
    setBackgroundColor(kit::Color::whiteColor());
    initSubViews();
}

KTTopicDetailHeader::~KTTopicDetailHeader() = default;

void KTTopicDetailHeader::initSubViews()
{
    KTTopicResources::load();
    const double w = W();
    const double s = KTStyle::s();
    const double banner = 170 * s;

    m_topicBGImage = new kit::ImageView(QRectF(0, 0, w, banner), this);
    m_topicBGImage->setContentMode(kit::ContentMode::ScaleAspectFill);
    // An aspect-fill picture can be larger than its frame; without clipping it would spill over
    // the description row.
    m_topicBGImage->setClipsToBounds(true);
    addSubview(m_topicBGImage);

    auto* titleShadow = new kit::ImageView(QRectF(0, banner - 40, w, 40), this);
    titleShadow->setImage(kit::Image::named(QStringLiteral("TopicTitleShadow")).stretchableImage(10, 10));
    addSubview(titleShadow);

    // The width leaves room for the button and a 10·s margin on both sides. With a width of 320
    // and a scale of 1, the name runs from 10 to 240 and the button from 240 to 310.
    m_topicName = new kit::Label(
        QRectF(10 * s, banner - 40, w - 20 * s - kKTTopicDetailHeaderAttentionWidth, 40), this);
    m_topicName->setTextColor(kit::Color::whiteColor());
    m_topicName->setFont(KTStyle::bodyFont());
    m_topicName->setTextAlignment(kit::TextAlignment::Left);
    m_topicName->setBackgroundColor(kit::Color::clear());
    addSubview(m_topicName);

    m_attentionTopic =
        new kit::Button(QRectF(SZKestrum::right(m_topicName), SZKestrum::top(m_topicName) + 7,
                               kKTTopicDetailHeaderAttentionWidth, kKTTopicDetailHeaderAttentionHeight),
                        this);
    m_attentionTopic->setBackgroundColor(kit::Color::clear());
    m_attentionTopic->setCornerRadius(10);
    m_attentionTopic->setMasksToBounds(true);
    m_attentionTopic->setBorderColor(kit::Color::whiteColor());
    m_attentionTopic->setBorderWidth(1);
    m_attentionTopic->setTitle(QStringLiteral("关注话题"), kit::ControlStateNormal);
    m_attentionTopic->titleLabel()->setFont(KTStyle::detailFont());
    m_attentionTopic->setTitleColor(kit::Color::whiteColor());
    m_attentionTopic->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    // Hidden until setTopicInfo knows the follow state, so a topic already followed never flashes
    // the button.
    m_attentionTopic->setHidden(true);
    m_attentionTopic->addTarget(this, &KTTopicDetailHeader::onClickAttentionTopic,
                                kit::ControlEventTouchUpInside);
    m_attentionTopic->setObjectName(QStringLiteral("attentionTopic"));
    addSubview(m_attentionTopic);

    m_topicSubName = new kit::Label(QRectF(10 * s, banner, w - 30 * s, 40), this);
    m_topicSubName->setTextColor(KTStyle::topicSubtitleGrey());
    m_topicSubName->setBackgroundColor(kit::Color::whiteColor());
    m_topicSubName->setFont(KTStyle::secondaryFont());
    m_topicSubName->setTextAlignment(kit::TextAlignment::Left);
    addSubview(m_topicSubName);

    auto* entry = new kit::ImageView(QRectF(SZKestrum::right(m_topicSubName), banner, 20 * s, 40), this);
    entry->setImage(kit::Image::named(QStringLiteral("EditMyInfoRightArrow")));
    entry->setContentMode(kit::ContentMode::Left);
    addSubview(entry);

    // This clear button covers the whole description row. It is added after the label and the
    // arrow so that it lies over them and a tap anywhere on the row reaches it.
    m_topicDetail = new kit::Button(QRectF(0, banner, w, 40), this);
    m_topicDetail->setBackgroundColor(kit::Color::clear());
    m_topicDetail->addTarget(this, &KTTopicDetailHeader::onClickTopicInfo, kit::ControlEventTouchUpInside);
    m_topicDetail->setObjectName(QStringLiteral("topicDetail"));
    addSubview(m_topicDetail);
}

void KTTopicDetailHeader::setTopicInfo(const QJsonObject& info)
{
    m_topicInfo = info;
    auto text = [&info](const char* key) { return kit::describe(info.value(QLatin1String(key))); };
    kit::WebCache::setImageWithURL(m_topicBGImage,
                                   QUrl(kit::ImageLoader::sizedURL(text("imgtopicbg"), 2 * W())),
                                   kit::Image::named(QStringLiteral("LoadingDefault")), kImageOptions);
    m_topicName->setText(QStringLiteral("#") + text("name") + QStringLiteral("#"));
    m_topicSubName->setText(text("subname"));
    // "99" is the followed state; any other value shows the button. A new dictionary can therefore
    // bring back a button that a tap had hidden.
    m_attentionTopic->setHidden(text("isattention") == u"99");
}

void KTTopicDetailHeader::onClickAttentionTopic(kit::Button*)
{
    // Hidden before the delegate is told, so a second tap cannot send the follow twice. The
    // delegate is held weakly and may be gone, in which case the tap has no further effect.
    m_attentionTopic->setHidden(true);
    if (KTTopicDetailHeaderDelegate* d = m_delegate.get())
        d->KTTopicDetailHeader_withEvent(this, 0);
}

void KTTopicDetailHeader::onClickTopicInfo(kit::Button*)
{
    if (KTTopicDetailHeaderDelegate* d = m_delegate.get())
        d->KTTopicDetailHeader_withEvent(this, 1);
}
