/*
 * Shows a topic's introduction: a frosted banner with its name and counts, a strip of members'
 * avatars, and a follow button. Each view is built by its getter on first use, so setTopicInfo can
 * fill the page before or after viewDidLoad puts the views together. Filling with a topic also
 * stores its id and follow state and asks for the members, whose answer shows or hides the strip.
 * The follow button flips the stored state at once and sends the change through KTTopicFollows;
 * the back button pops the page and hands the final state to the dismiss block.
 */
#include "UserTopic/KTTopicIntroduce.h"

#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "UserTopic/KTTopicFollows.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTPostLayout.h"
#include "UserTopic/KTTopicResources.h"
#include "UserTopic/KTUserJoinTopic.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/image/ImageEffects.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

#include <cmath>

using SZKestrum::bottom;
using SZKestrum::right;

namespace {

// In points, never scaled.
constexpr double kKTTopicIntroduceHotPostAndLikeWidth = 80;

using KTPostLayout::kImageOptions;

using KTStyle::H;
using KTStyle::W;

// The label is made without a parent; initSubViews later gives it to the banner.
kit::Label* whiteLabel(const QRectF& frame, const QFont& font, kit::TextAlignment alignment)
{
    auto* label = new kit::Label(frame);
    label->setFont(font);
    label->setTextColor(kit::Color::whiteColor());
    label->setBackgroundColor(kit::Color::clear());
    label->setTextAlignment(alignment);
    return label;
}

// The banner's frosted look.
kit::Image frosted(const kit::Image& image)
{
    return kit::ImageEffects::blur(image, 10, KTStyle::topicBannerFrost(), 0.8);
}

}  // namespace

KTTopicIntroduce::KTTopicIntroduce(QObject* parent) : KTViewController(parent)
{
    // Done in the constructor because the getters ask for images by name and may run before the
    // view loads.
    KTTopicResources::load();
}

KTTopicIntroduce::~KTTopicIntroduce() = default;

void KTTopicIntroduce::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
}

void KTTopicIntroduce::setNavigationBar()
{
    setTitle(QStringLiteral("话题介绍"));
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTTopicIntroduce::onClickLeftButtonItem));
}

// The order of adding is the stacking order. In the strip the clear button comes last, so it lies
// over the text and the arrow and takes their taps. Frames don't depend on this order, since a
// getter that needs a neighbour's edge calls that neighbour's getter, which builds it.
void KTTopicIntroduce::initSubViews()
{
    view()->addSubview(topicInfoBG());
    topicInfoBG()->addSubview(topicSubjectImage());
    topicSubjectImage()->addSubview(topicImage());
    topicSubjectImage()->addSubview(topicName());
    topicSubjectImage()->addSubview(postCount());
    topicSubjectImage()->addSubview(likeCount());
    topicSubjectImage()->addSubview(topicSubName());
    topicInfoBG()->addSubview(topicJoinBG());
    topicJoinBG()->addSubview(JoinHere());
    topicJoinBG()->addSubview(joinArrow());
    topicJoinBG()->addSubview(joinTopicButton());
    topicInfoBG()->addSubview(attentionButton());
}

// ---------------------------------------------------------------------------------------
// The views, each built on first use

kit::View* KTTopicIntroduce::topicInfoBG()
{
    if (!m_topicInfoBG) {
        m_topicInfoBG = new kit::View(QRectF(0, 0, W(), H() - 64));
        m_topicInfoBG->setBackgroundColor(kit::Color::groupTableViewBackground());
        m_topicInfoBG->setObjectName(QStringLiteral("topicInfoBG"));
    }
    return m_topicInfoBG;
}

kit::ImageView* KTTopicIntroduce::topicSubjectImage()
{
    if (!m_topicSubjectImage) {
        m_topicSubjectImage = new kit::ImageView(QRectF(0, 0, W(), 170 * KTStyle::s()));
        m_topicSubjectImage->setContentMode(kit::ContentMode::ScaleAspectFill);
        m_topicSubjectImage->setClipsToBounds(true);
        m_topicSubjectImage->setObjectName(QStringLiteral("topicSubjectImage"));
    }
    return m_topicSubjectImage;
}

kit::ImageView* KTTopicIntroduce::topicImage()
{
    if (!m_topicImage) {
        const double s = KTStyle::s();
        m_topicImage = new kit::ImageView(QRectF(10 * s, 30 * s, 50 * s, 50 * s));
        m_topicImage->setContentMode(kit::ContentMode::ScaleAspectFill);
        m_topicImage->setClipsToBounds(true);
    }
    return m_topicImage;
}

kit::Label* KTTopicIntroduce::topicName()
{
    if (!m_topicName) {
        const double s = KTStyle::s();
        // Starts 10·s right of the picture, at 70·s, and ends 10·s short of the right edge: with a
        // width of 320 and a scale of 1 it runs from 70 to 310. The name and the counts under it
        // take 45·s of height, within the picture's 50·s.
        m_topicName = whiteLabel(
            QRectF(right(topicImage()) + 10 * s, SZKestrum::top(topicImage()), W() - 30 * s - 50 * s, 25 * s),
            KTStyle::bodyFont(), kit::TextAlignment::Left);
        m_topicName->setObjectName(QStringLiteral("topicName"));
    }
    return m_topicName;
}

kit::Label* KTTopicIntroduce::postCount()
{
    if (!m_postCount) {
        const double s = KTStyle::s();
        m_postCount = whiteLabel(QRectF(right(topicImage()) + 10 * s, bottom(topicName()),
                                        kKTTopicIntroduceHotPostAndLikeWidth, 20 * s),
                                 KTStyle::detailFont(), kit::TextAlignment::Left);
    }
    return m_postCount;
}

kit::Label* KTTopicIntroduce::likeCount()
{
    if (!m_likeCount) {
        // Placed by the post count's right edge. Both counts are 80 points wide at any scale, so
        // this one begins at 70·s + 80.
        m_likeCount = whiteLabel(QRectF(right(postCount()), bottom(topicName()),
                                        kKTTopicIntroduceHotPostAndLikeWidth, 20 * KTStyle::s()),
                                 KTStyle::detailFont(), kit::TextAlignment::Center);
    }
    return m_likeCount;
}

kit::Label* KTTopicIntroduce::topicSubName()
{
    if (!m_topicSubName) {
        const double s = KTStyle::s();
        // Starts at 100·s with a height of 0, so nothing shows until setTopicInfo measures the
        // text and sets the real height.
        m_topicSubName = whiteLabel(QRectF(10 * s, bottom(topicImage()) + 20 * s, W() - 20 * s, 0),
                                    KTStyle::detailFont(), kit::TextAlignment::Left);
        m_topicSubName->setNumberOfLines(0);
        m_topicSubName->setLineBreakMode(kit::LineBreakMode::TruncatingTail);
    }
    return m_topicSubName;
}

kit::View* KTTopicIntroduce::topicJoinBG()
{
    if (!m_topicJoinBG) {
        m_topicJoinBG = new kit::View(QRectF(0, bottom(topicSubjectImage()), W(), 60 * KTStyle::s()));
        m_topicJoinBG->setBackgroundColor(kit::Color::whiteColor());
        // Hidden until settingJoinHereInfo has at least one member to show; a failed request
        // leaves it as it was.
        m_topicJoinBG->setHidden(true);
        m_topicJoinBG->setObjectName(QStringLiteral("topicJoinBG"));
    }
    return m_topicJoinBG;
}

kit::Label* KTTopicIntroduce::JoinHere()
{
    if (!m_JoinHere) {
        const double s = KTStyle::s();
        // Ends at 30·s + 70, which is where settingJoinHereInfo puts the first avatar. Changing
        // this width means changing that start and the sum in joinStripCapacity.
        m_JoinHere = new kit::Label(QRectF(10 * s, 0, 20 * s + 70, 60 * s));
        m_JoinHere->setFont(KTStyle::boldSecondaryFont());
        m_JoinHere->setTextColor(kit::Color::darkGray());
        m_JoinHere->setBackgroundColor(kit::Color::clear());
        m_JoinHere->setTextAlignment(kit::TextAlignment::Left);
        m_JoinHere->setText(QStringLiteral("TA们在这里"));
    }
    return m_JoinHere;
}

kit::ImageView* KTTopicIntroduce::joinArrow()
{
    if (!m_joinArrow) {
        const double s = KTStyle::s();
        // Spans from 25·s to 10·s short of the right edge. joinStripCapacity keeps the avatars to
        // the left of it.
        m_joinArrow = new kit::ImageView(QRectF(W() - 10 * s - 15 * s, 0, 15 * s, 60 * s));
        m_joinArrow->setImage(kit::Image::named(QStringLiteral("EditMyInfoRightArrow")));
        m_joinArrow->setContentMode(kit::ContentMode::Right);
    }
    return m_joinArrow;
}

kit::Button* KTTopicIntroduce::joinTopicButton()
{
    if (!m_joinTopicButton) {
        m_joinTopicButton = new kit::Button(QRectF(0, 0, W(), 60 * KTStyle::s()));
        m_joinTopicButton->setBackgroundColor(kit::Color::clear());
        m_joinTopicButton->addTarget(this, &KTTopicIntroduce::onClickJoinTopic,
                                     kit::ControlEventTouchUpInside);
        m_joinTopicButton->setObjectName(QStringLiteral("joinTopicButton"));
    }
    return m_joinTopicButton;
}

kit::Button* KTTopicIntroduce::attentionButton()
{
    if (!m_attentionButton) {
        const double s = KTStyle::s();
        // It keeps its place under the strip's area whether or not the strip shows.
        m_attentionButton = new kit::Button(QRectF(10 * s, 170 * s + 60 * s + 40 * s, W() - 20 * s, 40 * s));
        m_attentionButton->setBackgroundColor(kit::Color::clear());
        m_attentionButton->setCornerRadius(10 * s);
        m_attentionButton->setMasksToBounds(true);
        m_attentionButton->setBorderWidth(1);
        m_attentionButton->setBorderColor(KTStyle::green());
        m_attentionButton->titleLabel()->setFont(KTStyle::fieldFont());
        // The title for a topic not followed; setTopicInfo replaces it when the topic's state is
        // known.
        m_attentionButton->setTitle(QStringLiteral("关注话题"), kit::ControlStateNormal);
        m_attentionButton->setTitleColor(KTStyle::green());
        m_attentionButton->addTarget(this, &KTTopicIntroduce::onClickAttentionTopic,
                                     kit::ControlEventTouchUpInside);
        m_attentionButton->setObjectName(QStringLiteral("attentionButton"));
    }
    return m_attentionButton;
}

// Finds the avatars by exclusion: every image view directly in the strip except the arrow. Another
// image view added straight to the strip would count as an avatar and be deleted at the next fill.
// Before the strip is built the list is empty, and the call does not build it.
QList<kit::ImageView*> KTTopicIntroduce::joinAvatars() const
{
    QList<kit::ImageView*> avatars;
    if (!m_topicJoinBG)
        return avatars;
    for (kit::ImageView* view : m_topicJoinBG->findChildren<kit::ImageView*>(Qt::FindDirectChildrenOnly))
        if (view != m_joinArrow)
            avatars << view;
    return avatars;
}

// ---------------------------------------------------------------------------------------
// Filling

void KTTopicIntroduce::showBanner(const QString& address)
{
    // Empty until the picture comes; then the picture, or the placeholder, frosted.
    QPointer<kit::ImageView> banner = topicSubjectImage();
    const kit::Image placeholder = kit::Image::named(QStringLiteral("LoadingDefault"));
    // A null address is how setTopicInfo says there is no topic, so the placeholder is shown at
    // once. An address that is empty but not null still goes to the loader.
    if (address.isNull()) {
        banner->setImage(frosted(placeholder));
        return;
    }
    // The picture is asked for at twice the screen's width. The empty image passed here keeps a
    // sharp placeholder from showing before the frosted result. The download can outlast the page,
    // hence the QPointer check in the callback.
    kit::WebCache::setImageWithURL(
        banner, QUrl(kit::ImageLoader::sizedURL(address, 2 * W())), kit::Image(), kImageOptions,
        [banner, placeholder](const kit::Image& image, const QString&, const QUrl&) {
            if (banner)
                banner->setImage(frosted(image.isNull() ? placeholder : image));
        });
}

void KTTopicIntroduce::setTopicInfo(const std::optional<QJsonObject>& info)
{
    m_topicInfo = info;
    const double s = KTStyle::s();
    // Reads through the optional without a check, so it may be called only where info holds a
    // value; each use below is guarded by that.
    auto text = [&info](const char* key) { return kit::describe(info->value(QLatin1String(key))); };
    const kit::Image placeholder = kit::Image::named(QStringLiteral("LoadingDefault"));
    showBanner(info ? text("imgtopicbg") : QString());
    if (info)
        kit::WebCache::setImageWithURL(topicImage(),
                                       QUrl(kit::ImageLoader::sizedURL(text("imgurl"), 2 * 50 * s)),
                                       placeholder, kImageOptions);
    else
        topicImage()->setImage(placeholder);
    // Without a topic the name is blank and the counts keep their captions alone. With one, a name
    // of "abc" reads "#abc#" and a postnum of 12 reads "热贴 12".
    topicName()->setText(info ? QStringLiteral("#") + text("name") + QStringLiteral("#") : QString());
    postCount()->setText(info ? QStringLiteral("热贴 ") + text("postnum") : QStringLiteral("热贴"));
    likeCount()->setText(info ? QStringLiteral("人气 ") + text("looknum") : QStringLiteral("人气"));

    const QString introduction =
        info ? QStringLiteral("话题介绍:") + text("subname") : QStringLiteral("话题介绍");
    // Measured a size over the label's own detailFont.
    const QFont measured = KTStyle::secondaryFont();
    // The height is set from the same string that is shown next. The width measured must stay
    // equal to the label's own, W() - 20·s, or the lines would break in other places than the
    // height allows for.
    SZKestrum::setHeight(topicSubName(),
                         KTUtility::textHeightString(introduction, measured, W() - 20 * s, false, 60 * s));
    topicSubName()->setText(introduction);

    // With no topic the stored id and follow state keep their earlier values, and no members are
    // asked for.
    if (!info)
        return;
    // Kept for later: the follow request and the members' page both use this id, not the
    // dictionary.
    m_topicID = text("topic_id");
    getTopicJoinListWithID(m_topicID);
    // "99" means followed. The flag and the title are set together, because the next tap decides
    // its direction from the flag while the user goes by the title.
    m_isAttention = text("isattention") == u"99";
    attentionButton()->setTitle(m_isAttention ? QStringLiteral("取消关注") : QStringLiteral("关注话题"),
                                kit::ControlStateNormal);
}

// Asks for the topic's members and fills the strip from the answer. A refusal shows the server's
// message, a network failure shows a toast, and an answer that is not a dictionary is dropped
// silently. The page may close first, so each callback checks self before using it.
void KTTopicIntroduce::getTopicJoinListWithID(const QString& topicID)
{
    QPointer<KTTopicIntroduce> self(this);
    KTHotMessageInterface::shareInterface().getTopicJoinsWithID(
        topicID, QStringLiteral("1"),
        [self](const QJsonValue& reply) {
            const KTReply answer = KTReply::status(reply);
            if (!self || !answer.isDictionary())
                return;
            if (answer.isSuccess()) {
                self->settingJoinHereInfo(answer.payload().toArray());
                return;
            }
            auto* notice = new KTAlertView(self->topicInfoBG()->bounds(), answer.message(), 1);
            notice->show(self->topicInfoBG(), [] {});
        },
        [self](const kit::HttpError&) {
            if (self)
                kit::Toast::show(self->topicInfoBG(), QStringLiteral("网络不太顺畅哦~"));
        },
        this);
}

// Counts how many avatars fit between the caption and the arrow. Each takes 25·s plus a gap of
// 10·s, and the extra 10·s in the room is there because the last one needs no gap after it. With a
// width of 320 and a scale of 1 the room is 205, and 205 / 35 rounds down to 5: the fifth ends at
// 265, before the arrow at 295, while a sixth would end at 300 and overlap it.
int KTTopicIntroduce::joinStripCapacity()
{
    const double s = KTStyle::s();
    const double room = std::floor(W() - (20 * s + 70) - 20 * s - 15 * s + 10 * s);
    return int(std::floor(room / (10 * s + 25 * s)));
}

void KTTopicIntroduce::settingJoinHereInfo(const QJsonArray& joins)
{
    // No members hides the whole strip and returns early; avatars from an earlier fill stay in it
    // unseen until the next list that has members deletes them.
    if (joins.isEmpty()) {
        topicJoinBG()->setHidden(true);
        return;
    }
    topicJoinBG()->setHidden(false);
    // Earlier avatars go first, or a second fill would stack new ones on top of them. joinAvatars
    // returns a separate list, so deleting the views while walking it is sound.
    for (kit::ImageView* old : joinAvatars())
        delete old;
    const double s = KTStyle::s();
    // Members beyond the strip's capacity are left out; 8 members with room for 5 show the first
    // 5.
    const int shown = std::min(int(joins.size()), joinStripCapacity());
    for (int i = 0; i < shown; ++i) {
        // At a scale of 1 the avatars start at 100, 135, 170 and so on, and sit 17.5 from the top
        // of the 60-point strip. The corner radius below is half the side, which makes each a
        // circle.
        auto* avatar = new kit::ImageView(
            QRectF(10 * s + 70 + 20 * s + i * (25 * s + 10 * s), (60 * s - 25 * s) / 2, 25 * s, 25 * s),
            topicJoinBG());
        avatar->setCornerRadius(12.5 * s);
        avatar->setMasksToBounds(true);
        kit::WebCache::setImageWithURL(avatar, QUrl(kit::describe(joins.at(i).toObject().value("avatar"))),
                                       kit::Image::named(QStringLiteral("DefaultHeadImage")), kImageOptions);
        topicJoinBG()->addSubview(avatar);
    }
    // The strip's button stays over the avatars.
    joinTopicButton()->raise();
}

// ---------------------------------------------------------------------------------------
// Actions

void KTTopicIntroduce::onClickAttentionTopic(kit::Button* sender)
{
    // The new state is worked out once and used for the title, the flag and the request. They
    // change before any answer, so a quick second tap sends the opposite operation. A null sender
    // skips the title alone.
    const bool following = !m_isAttention;
    if (sender)
        sender->setTitle(following ? QStringLiteral("取消关注") : QStringLiteral("关注话题"),
                         kit::ControlStateNormal);
    m_isAttention = following;
    attentionTopicWithOperate(following ? QStringLiteral("add") : QStringLiteral("cancel"));
}

void KTTopicIntroduce::attentionTopicWithOperate(const QString& operate)
{
    // Sent through KTTopicFollows, not straight to the interface, so that the request is counted
    // and whoever waits in whenAnswered is held until it is answered.
    KTTopicFollows::send(m_topicID, operate);
}

void KTTopicIntroduce::onClickLeftButtonItem()
{
    // Pops first: the block may refresh the page under it.
    std::function<void(bool)> block = m_dismissBlock;
    // The block and the flag are copied to locals because popping may release this page; after the
    // pop no member is read. The block gets the follow state as it stands now, whether or not it
    // changed here.
    const bool following = m_isAttention;
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
    if (block)
        block(following);
}

void KTTopicIntroduce::onClickJoinTopic(kit::Button*)
{
    auto* joins = new KTUserJoinTopic;
    joins->setTopicID(m_topicID);
    // With no navigation controller nothing would take over the new screen, so it has to be
    // released here.
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(joins, true);
    else
        kit::releaseController(joins);
}
