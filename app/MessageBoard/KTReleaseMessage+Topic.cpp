// The composer's topic area: the text block under the photos with the topic row (the
// recommended topic and "更多话题", or the chosen topic with its delete button) and the
// topic's template form.
#include "Common/KTHotMessageInterface.h"
#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTSelectHotTopic.h"
#include "MessageBoard/KTTopicTemplate.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/AttributedText.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/web/WebViewFactory.h"

#include <QJsonArray>

namespace {

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

// "推荐话题:" or "参与话题:" in light grey, then the topic's "#name" in topic blue.
kit::AttributedText topicText(const QString& label, const QString& name, bool withName)
{
    // The two-argument arg fills both places in one pass, so a "%1" inside a topic's name stays as
    // it is. For a five-character label and the name "abc", grey covers 0 to 4 and blue the four
    // characters of "#abc". Without a name the "#" is left out too.
    kit::AttributedText text(withName ? QStringLiteral("%1#%2").arg(label, name) : label);
    text.addColor(0, int(label.size()), kit::Color::lightGray());
    if (withName)
        text.addColor(int(label.size()), text.length() - int(label.size()), KTStyle::blue());
    return text;
}

const QString kRecommended = QStringLiteral("推荐话题:");
const QString kJoined = QStringLiteral("参与话题:");

}  // namespace

// ---------------------------------------------------------------------------------------
// Views

kit::View* KTReleaseMessage::wantSayBg()
{
    // Made on first use, like the other views here, and placed under the first row of photos.
    // updateWantSayBgFrame moves it later and repeats the base height of 80s + 35, so the two
    // figures must change together.
    if (!m_wantSayBg) {
        m_wantSayBg = new kit::View(QRectF(0, SZKestrum::bottom(imageButton(1)) + 8 * kit::Screen::s(), W(),
                                           80 * kit::Screen::s() + 35));
        m_wantSayBg->setBackgroundColor(kit::Color::clear());
        m_wantSayBg->setObjectName(QStringLiteral("wantSayBg"));
    }
    return m_wantSayBg;
}

// The delete button stands at the right end of the topic row and starts hidden;
// updateWantSayBgFrame shows it only while a topic is chosen.
kit::Button* KTReleaseMessage::deleteJoinTopic()
{
    if (!m_deleteJoinTopic) {
        m_deleteJoinTopic = new kit::Button(
            QRectF(W() - 30 - 8 * kit::Screen::s(), SZKestrum::bottom(wantToSay()) + 3, 30, 35));
        m_deleteJoinTopic->setBackgroundColor(kit::Color::clear());
        m_deleteJoinTopic->setHidden(true);
        m_deleteJoinTopic->setContentVerticalAlignment(kit::ContentVerticalAlignment::Top);
        m_deleteJoinTopic->setImage(kit::Image::named(QStringLiteral("DeleteSelectedTopic")));
        m_deleteJoinTopic->addTarget(this, &KTReleaseMessage::onClickDeleteTopic,
                                     kit::ControlEventTouchUpInside);
        m_deleteJoinTopic->setObjectName(QStringLiteral("deleteJoinTopic"));
    }
    return m_deleteJoinTopic;
}

// The web view that shows a topic's form. It starts with no height and gets one from
// updateWantSayBgFrame.
kit::WebView* KTReleaseMessage::joinTopicWeb()
{
    if (!m_joinTopicWeb) {
        m_joinTopicWeb = kit::WebViewFactory::create();
        m_joinTopicWeb->setFrame(QRectF(0, SZKestrum::bottom(joinTopic()), W(), 0));
        m_joinTopicWeb->setBackgroundColor(kit::Color::clear());
        m_joinTopicWeb->scrollView()->setBounces(false);
        m_joinTopicWeb->scrollView()->setScrollsToTop(false);
        m_joinTopicWeb->setScalesPageToFit(true);
        m_joinTopicWeb->setDelegate(this);
        m_joinTopicWeb->setObjectName(QStringLiteral("joinTopicWeb"));
        // Covers a template address that was set before the view existed. loadForm calls
        // joinTopicWeb() again, so m_joinTopicWeb must already be assigned here, or the two would
        // call each other without end.
        if (KTTopicTemplate::isInUse(m_showTemplateURL))
            loadForm(m_showTemplateURL);
    }
    return m_joinTopicWeb;
}

// The chosen topic's label takes the same 35 high row under the text as recommendedView. It starts
// with the bare label text and gets the name in updateWantSayBgFrame.
kit::Label* KTReleaseMessage::joinTopic()
{
    if (!m_joinTopic) {
        m_joinTopic = new kit::Label(
            QRectF(8 * kit::Screen::s(), SZKestrum::bottom(wantToSay()), W() - 16 * kit::Screen::s(), 35));
        m_joinTopic->setFont(kit::Screen::font(16, 17));
        m_joinTopic->setTextAlignment(kit::TextAlignment::Left);
        m_joinTopic->setTextColor(KTStyle::blue());
        m_joinTopic->setAttributedText(topicText(kJoined, {}, false));
        m_joinTopic->setObjectName(QStringLiteral("joinTopic"));
    }
    return m_joinTopic;
}

// The row that offers a topic while none is chosen. It shares its place with joinTopic, so
// updateWantSayBgFrame hides it as soon as there is a chosen name.
kit::View* KTReleaseMessage::recommendedView()
{
    if (!m_recommendedView) {
        m_recommendedView = new kit::View(QRectF(0, SZKestrum::bottom(wantToSay()), W(), 35));
        m_recommendedView->setBackgroundColor(kit::Color::whiteColor());
        m_recommendedView->setObjectName(QStringLiteral("recommendedView"));
    }
    return m_recommendedView;
}

kit::Button* KTReleaseMessage::recommentedTitle()
{
    if (!m_recommentedTitle) {
        const double s = kit::Screen::s();
        m_recommentedTitle = new kit::Button(QRectF(8 * s, 0, W() - 80 * s, 35));
        m_recommentedTitle->setBackgroundColor(kit::Color::clear());
        m_recommentedTitle->titleLabel()->setFont(kit::Screen::font(16, 17));
        m_recommentedTitle->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        // Only the label shows until getRecommendedTopic brings a name; a tap before that picks
        // nothing.
        m_recommentedTitle->setAttributedTitle(topicText(kRecommended, {}, false));
        m_recommentedTitle->addTarget(this, &KTReleaseMessage::onClickRecommentedTopic,
                                      kit::ControlEventTouchUpInside);
        m_recommentedTitle->setObjectName(QStringLiteral("recommentedTitle"));
    }
    return m_recommentedTitle;
}

kit::Button* KTReleaseMessage::recommentedMore()
{
    if (!m_recommentedMore) {
        const double s = kit::Screen::s();
        m_recommentedMore = new kit::Button(QRectF(W() - 88 * s, 0, 88 * s, 35));
        m_recommentedMore->setBackgroundColor(kit::Color::clear());
        m_recommentedMore->setTitle(QStringLiteral("更多话题"));
        m_recommentedMore->setTitleColor(kit::Color::darkGray());
        m_recommentedMore->titleLabel()->setFont(kit::Screen::font(16, 17));
        m_recommentedMore->setImage(kit::Image::named(QStringLiteral("EditMyInfoRightArrow")));
        m_recommentedMore->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
        // The arrow stands right of the title.
        m_recommentedMore->setImageEdgeInsets({0, 70 * s, 0, 0});
        // The title gives way to the left to make room for the arrow, so these insets and the
        // image's belong together.
        m_recommentedMore->setTitleEdgeInsets({0, -10 * s, 0, 15 * s});
        m_recommentedMore->addTarget(this, &KTReleaseMessage::onClickMoreTopic,
                                     kit::ControlEventTouchUpInside);
        m_recommentedMore->setObjectName(QStringLiteral("recommentedMore"));
    }
    return m_recommentedMore;
}

// ---------------------------------------------------------------------------------------
// The topic

void KTReleaseMessage::loadForm(const QString& address)
{
    // Cleared before the request, so that a failure recorded for an earlier form does not stick to
    // this one.
    m_formFailed = false;
    joinTopicWeb()->loadRequest(QUrl(address));
}

void KTReleaseMessage::settingSelectedTopicInfo()
{
    // With 0 the composer starts without a topic, so all three topic fields are emptied. With 1
    // the fields are kept as they were set, and the layout is brought in line with them. Other
    // values change nothing.
    if (m_releaseFrom == 0) {
        m_showTemplateURL = QString("");
        m_topicId = QString("");
        m_topicName = QString("");
        return;
    }
    if (m_releaseFrom == 1)
        updateWantSayBgFrame();
}

void KTReleaseMessage::getRecommendedTopic()
{
    // The composer may be closed before the reply comes, so the callback holds it weakly and gives
    // up when it is gone. A failed request is ignored, and the row then keeps its bare label.
    QPointer<KTReleaseMessage> self(this);
    KTHotMessageInterface::shareInterface().getRecommendedTopicWithUserid(
        QString(""), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
        [self](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("getRecommendedTopicWithOrder ->") + kit::describe(reply));
            // The status is compared as text after describe, so it need not be a JSON string.
            if (!self || kit::describe(reply[QStringLiteral("status")]) != u"200")
                return;
            const QJsonValue list = reply[QStringLiteral("objlist")];
            // Only a topic that is a dictionary can be offered.
            if (!list.isArray() || list.toArray().isEmpty() || !list.toArray().first().isObject())
                return;
            self->settingWantSayBgWithDict(list.toArray().first().toObject());
        },
        [](const kit::HttpError&) {}, this);
}

void KTReleaseMessage::settingWantSayBgWithDict(const QJsonObject& topic)
{
    // The topic is remembered in every case, but its name is put on the row only when the composer
    // was opened without a topic. onClickRecommentedTopic and onClickDeleteTopic read the
    // remembered copy later.
    if (m_releaseFrom == 0)
        recommentedTitle()->setAttributedTitle(
            topicText(kRecommended, kit::describe(topic.value(QStringLiteral("name"))), true));
    m_recommentedDic = topic;
    m_hasRecommentedDic = true;
}

void KTReleaseMessage::updateWantSayBgFrame()
{
    // Brings the text block, the form and the topic row in line with m_photos, m_topicName and
    // m_showTemplateURL. It has to run after any of them changes.
    const qsizetype n = m_photos->size();
    // The anchor is the first slot of the last row in use, counting the add slot. With 3 photos
    // the add slot is 4, still in row one; with 4 it is slot 5, so the block moves under row two.
    // From 8 photos on the anchor is slot 9.
    kit::Button* anchor = imageButton(n <= 3 ? 1 : n <= 7 ? 5 : 9);
    const double base = 80 * kit::Screen::s() + 35;
    // An address without "wheight" or "width" gives no form: height 0.
    const double form = KTTopicTemplate::formHeight(m_showTemplateURL);
    // The block grows by exactly the form's height. With s at 1, 4 photos and no form, slot 5 ends
    // at 156, so the block starts at 164 and is 115 high.
    wantSayBg()->setFrame(QRectF(0, SZKestrum::bottom(anchor) + 8 * kit::Screen::s(), W(), base + form));
    SZKestrum::setHeight(joinTopicWeb(), form);

    // The name alone decides whether a topic counts as chosen; the id and the address are not
    // looked at.
    const bool chosen = !m_topicName.isEmpty();
    joinTopic()->setAttributedText(topicText(kJoined, m_topicName, chosen));
    deleteJoinTopic()->setHidden(!chosen);
    recommendedView()->setHidden(chosen);

    // Comes last because it reads the block's new bottom edge: 279 in the example above.
    viewBg()->setContentSize(QSizeF(W(), SZKestrum::bottom(wantSayBg())));
}

void KTReleaseMessage::onClickMoreTopic()
{
    keyboardHide();
    auto* chooser = new KTSelectHotTopic;
    QPointer<KTReleaseMessage> self(this);
    // The chooser reports the choice through this block, and chooseTopic does the rest. Without a
    // navigation controller nobody would take the chooser over, so it is deleted below.
    chooser->setDismissBlock([self](const QString& name, const QString& id, const QString& address) {
        if (self)
            self->chooseTopic(name, id, address);
    });
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(chooser, true);
    else
        delete chooser;
}

void KTReleaseMessage::chooseTopic(const QString& name, const QString& id, const QString& address)
{
    // The fields are set first because the calls below read them: joinTopicWeb looks at the
    // address when it is created, and updateWantSayBgFrame needs both the name and the address.
    m_topicName = name;
    m_topicId = id;
    m_showTemplateURL = address;
    if (KTTopicTemplate::isInUse(address))
        loadForm(address);
    updateWantSayBgFrame();
}

void KTReleaseMessage::onClickRecommentedTopic()
{
    keyboardHide();
    // Until a recommended topic has arrived, a tap only closes the keyboard.
    if (!m_hasRecommentedDic)
        return;
    m_topicName = kit::describe(m_recommentedDic.value(QStringLiteral("name")));
    m_topicId = kit::describe(m_recommentedDic.value(QStringLiteral("topic_id")));
    m_showTemplateURL = kit::describe(m_recommentedDic.value(QStringLiteral("show_template")));
    if (KTTopicTemplate::isInUse(m_showTemplateURL))
        loadForm(m_showTemplateURL);
    // An empty name would count as no topic, so the layout is left as it stands.
    if (!m_topicName.isEmpty())
        updateWantSayBgFrame();
}

void KTReleaseMessage::onClickDeleteTopic()
{
    keyboardHide();
    m_showTemplateURL = QString("");
    m_topicName = QString("");
    m_topicId = QString("");
    // Puts the recommended topic back on offer, even if a different one was chosen in between. If
    // none ever arrived, the flag is false and only the label is shown.
    recommentedTitle()->setAttributedTitle(topicText(
        kRecommended, kit::describe(m_recommentedDic.value(QStringLiteral("name"))), m_hasRecommentedDic));
    // Runs after the name is emptied, which is what hides the delete button and brings the
    // recommended row back.
    updateWantSayBgFrame();
}
