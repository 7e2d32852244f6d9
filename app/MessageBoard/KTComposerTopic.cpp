/*
 * Holds the composer's topic as a name, an id and a template address, and shows it in a row that
 * switches between the recommended topic and the chosen one. A tap first tells the host to put the
 * keyboard away; a choice then sets the three strings, loads the form if the address has one, and
 * asks the host for a new layout. The views are made on first use and take their place from the
 * host's row position. When the post goes out, the form's script answer races a timeout, and a
 * request number keeps late answers out.
 */
#include "MessageBoard/KTComposerTopic.h"

#include "Common/KTHotMessageInterface.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTComposerHost.h"
#include "MessageBoard/KTSelectHotTopic.h"
#include "Post/KTTopicTemplate.h"
#include "kit/core/Clock.h"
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

using KTStyle::W;

// "推荐话题:" or "参与话题:" in light grey, then the topic's "#name" in topic blue.
kit::AttributedText topicText(const QString& label, const QString& name, bool withName)
{
    // Without a name the text is the label alone. With the name "A" the five characters of the
    // label are grey and the two of "#A", from position 5, are blue.
    kit::AttributedText text(withName ? QStringLiteral("%1#%2").arg(label, name) : label);
    text.addColor(0, int(label.size()), kit::Color::lightGray());
    if (withName)
        text.addColor(int(label.size()), text.length() - int(label.size()), KTStyle::blue());
    return text;
}

const QString kRecommended = QStringLiteral("推荐话题:");
const QString kJoined = QStringLiteral("参与话题:");

}  // namespace

KTComposerTopic::KTComposerTopic(KTComposerHost& host, QObject* parent) : QObject(parent), m_host(host) {}

void KTComposerTopic::changed()
{
    m_host.composerContentChanged();
}

// ---------------------------------------------------------------------------------------
// Views

void KTComposerTopic::addViews(kit::View* block)
{
    // Views added later lie on top. The white recommended row takes the same place as the chosen
    // topic's row and covers it until layout() hides it.
    block->addSubview(deleteJoinTopic());
    block->addSubview(joinTopicWeb());
    block->addSubview(joinTopic());
    block->addSubview(recommendedView());
    recommendedView()->addSubview(recommentedTitle());
    recommendedView()->addSubview(recommentedMore());
}

kit::Button* KTComposerTopic::deleteJoinTopic()
{
    if (!m_deleteJoinTopic) {
        m_deleteJoinTopic = new kit::Button(
            QRectF(W() - 30 - 8 * kit::Screen::s(), m_host.composerTopicRowTop() + 3, 30, 35));
        m_deleteJoinTopic->setBackgroundColor(kit::Color::clear());
        // Stays hidden until layout() finds a topic name, since there is nothing to delete before
        // that.
        m_deleteJoinTopic->setHidden(true);
        m_deleteJoinTopic->setContentVerticalAlignment(kit::ContentVerticalAlignment::Top);
        m_deleteJoinTopic->setImage(kit::Image::named(QStringLiteral("DeleteSelectedTopic")));
        m_deleteJoinTopic->addTarget(this, &KTComposerTopic::onClickDeleteTopic,
                                     kit::ControlEventTouchUpInside);
        m_deleteJoinTopic->setObjectName(QStringLiteral("deleteJoinTopic"));
    }
    return m_deleteJoinTopic;
}

kit::WebView* KTComposerTopic::joinTopicWeb()
{
    if (!m_joinTopicWeb) {
        m_joinTopicWeb = kit::WebViewFactory::create();
        // The form starts with no height under the topic row; layout() opens it to the height that
        // the address asks for.
        m_joinTopicWeb->setFrame(QRectF(0, SZKestrum::bottom(joinTopic()), W(), 0));
        m_joinTopicWeb->setBackgroundColor(kit::Color::clear());
        m_joinTopicWeb->scrollView()->setBounces(false);
        m_joinTopicWeb->scrollView()->setScrollsToTop(false);
        m_joinTopicWeb->setScalesPageToFit(true);
        // The delegate is set before the load below, so that a page that fails is noted in
        // m_formFailed.
        m_joinTopicWeb->setDelegate(this);
        m_joinTopicWeb->setObjectName(QStringLiteral("joinTopicWeb"));
        // Loads the form of a topic that was set before the screen opened, as setShowTemplateURL()
        // just stores the address. The member is already set here, so the joinTopicWeb() call
        // inside loadForm() finds this view and does not start over.
        if (KTTopicTemplate::isInUse(m_showTemplateURL))
            loadForm(m_showTemplateURL);
    }
    return m_joinTopicWeb;
}

kit::Label* KTComposerTopic::joinTopic()
{
    if (!m_joinTopic) {
        m_joinTopic = new kit::Label(
            QRectF(8 * kit::Screen::s(), m_host.composerTopicRowTop(), W() - 16 * kit::Screen::s(), 35));
        m_joinTopic->setFont(KTStyle::bodyFont());
        m_joinTopic->setTextAlignment(kit::TextAlignment::Left);
        m_joinTopic->setTextColor(KTStyle::blue());
        // The label stands without a name here; layout() fills in the chosen topic.
        m_joinTopic->setAttributedText(topicText(kJoined, {}, false));
        m_joinTopic->setObjectName(QStringLiteral("joinTopic"));
    }
    return m_joinTopic;
}

kit::View* KTComposerTopic::recommendedView()
{
    if (!m_recommendedView) {
        m_recommendedView = new kit::View(QRectF(0, m_host.composerTopicRowTop(), W(), 35));
        m_recommendedView->setBackgroundColor(kit::Color::whiteColor());
        m_recommendedView->setObjectName(QStringLiteral("recommendedView"));
    }
    return m_recommendedView;
}

kit::Button* KTComposerTopic::recommentedTitle()
{
    if (!m_recommentedTitle) {
        const double s = kit::Screen::s();
        m_recommentedTitle = new kit::Button(QRectF(8 * s, 0, W() - 80 * s, 35));
        m_recommentedTitle->setBackgroundColor(kit::Color::clear());
        m_recommentedTitle->titleLabel()->setFont(KTStyle::bodyFont());
        m_recommentedTitle->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        m_recommentedTitle->setAttributedTitle(topicText(kRecommended, {}, false));
        m_recommentedTitle->addTarget(this, &KTComposerTopic::onClickRecommentedTopic,
                                      kit::ControlEventTouchUpInside);
        m_recommentedTitle->setObjectName(QStringLiteral("recommentedTitle"));
    }
    return m_recommentedTitle;
}

kit::Button* KTComposerTopic::recommentedMore()
{
    if (!m_recommentedMore) {
        const double s = kit::Screen::s();
        // The title ends at W - 72s and this button starts at W - 88s, so they overlap by 16s.
        // addViews() adds this one later, which puts it on top there.
        m_recommentedMore = new kit::Button(QRectF(W() - 88 * s, 0, 88 * s, 35));
        m_recommentedMore->setBackgroundColor(kit::Color::clear());
        m_recommentedMore->setTitle(QStringLiteral("更多话题"));
        m_recommentedMore->setTitleColor(kit::Color::darkGray());
        m_recommentedMore->titleLabel()->setFont(KTStyle::bodyFont());
        m_recommentedMore->setImage(kit::Image::named(QStringLiteral("EditMyInfoRightArrow")));
        m_recommentedMore->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
        // The arrow stands right of the title.
        m_recommentedMore->setImageEdgeInsets({0, 70 * s, 0, 0});
        m_recommentedMore->setTitleEdgeInsets({0, -10 * s, 0, 15 * s});
        m_recommentedMore->addTarget(this, &KTComposerTopic::onClickMoreTopic,
                                     kit::ControlEventTouchUpInside);
        m_recommentedMore->setObjectName(QStringLiteral("recommentedMore"));
    }
    return m_recommentedMore;
}

double KTComposerTopic::formHeight() const
{
    // An address without "wheight" or "width" gives no form: height 0.
    return KTTopicTemplate::formHeight(m_showTemplateURL);
}

void KTComposerTopic::layout()
{
    // A topic without a form gives height 0, which closes the web view without removing it.
    SZKestrum::setHeight(joinTopicWeb(), formHeight());
    // The name decides whether a topic is chosen. An id or an address without a name still shows
    // the recommended row.
    const bool chosen = !m_topicName.isEmpty();
    joinTopic()->setAttributedText(topicText(kJoined, m_topicName, chosen));
    deleteJoinTopic()->setHidden(!chosen);
    recommendedView()->setHidden(chosen);
}

// ---------------------------------------------------------------------------------------
// The topic

void KTComposerTopic::loadForm(const QString& address)
{
    // A new page starts with a clean record; a failure left from the last form would make
    // asksForm() refuse this one.
    m_formFailed = false;
    joinTopicWeb()->loadRequest(QUrl(address));
}

void KTComposerTopic::settingSelectedTopicInfo()
{
    // On entry 0 whatever the setters stored is dropped and the host is not called. On entry 1 the
    // topic stays and the host lays the row out with it. Other values change nothing.
    if (m_releaseFrom == 0) {
        m_showTemplateURL = QString("");
        m_topicId = QString("");
        m_topicName = QString("");
        return;
    }
    if (m_releaseFrom == 1)
        changed();
}

void KTComposerTopic::getRecommendedTopic()
{
    // The first topic of the list is offered. A reply that is no success, an empty list or a
    // failed request leaves the row as it is, without a message to the user. The pointer is
    // guarded because the composer may close before the reply comes.
    QPointer<KTComposerTopic> self(this);
    KTHotMessageInterface::shareInterface().getRecommendedTopicWithUserid(
        QString(""), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
        [self](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("getRecommendedTopicWithOrder ->") + kit::describe(reply));
            const KTReply answer = KTReply::status(reply);
            if (!self || !answer.isSuccess())
                return;
            const QJsonValue list = answer.payload();
            // Only a topic that is a dictionary can be offered.
            if (!list.isArray() || list.toArray().isEmpty() || !list.toArray().first().isObject())
                return;
            self->settingWantSayBgWithDict(list.toArray().first().toObject());
        },
        [](const kit::HttpError&) {}, this);
}

void KTComposerTopic::settingWantSayBgWithDict(const QJsonObject& topic)
{
    // On a topic's page the title is left alone, but the topic is stored below all the same, so
    // that onClickDeleteTopic() can offer it later.
    if (m_releaseFrom == 0)
        recommentedTitle()->setAttributedTitle(
            topicText(kRecommended, kit::describe(topic.value(QStringLiteral("name"))), true));
    m_recommentedDic = topic;
    // The flag tells a stored topic from none at all, which an empty dictionary could not.
    m_hasRecommentedDic = true;
}

void KTComposerTopic::onClickMoreTopic()
{
    m_host.composerWillChoose();
    auto* chooser = new KTSelectHotTopic;
    // The chooser may answer after the composer is gone; the guarded pointer then drops the
    // answer.
    QPointer<KTComposerTopic> self(this);
    chooser->setDismissBlock([self](const QString& name, const QString& id, const QString& address) {
        if (self)
            self->chooseTopic(name, id, address);
    });
    // A chooser that cannot be pushed has no owner, so it is deleted here.
    if (kit::NavigationController* nav = m_host.composerScreen()->navigationController())
        nav->pushViewController(chooser, true);
    else
        delete chooser;
}

void KTComposerTopic::chooseTopic(const QString& name, const QString& id, const QString& address)
{
    m_topicName = name;
    m_topicId = id;
    m_showTemplateURL = address;
    // If the new address has no form, the page of an earlier topic stays in the web view. It does
    // no harm to the post, because asksForm() goes by the stored address and not by the loaded
    // page.
    if (KTTopicTemplate::isInUse(address))
        loadForm(address);
    changed();
}

void KTComposerTopic::onClickRecommentedTopic()
{
    m_host.composerWillChoose();
    // A tap before the recommendation has arrived puts the keyboard away and does nothing else.
    if (!m_hasRecommentedDic)
        return;
    // The recommendation itself is kept when it is taken, so that deleting the topic can bring it
    // back.
    m_topicName = kit::describe(m_recommentedDic.value(QStringLiteral("name")));
    m_topicId = kit::describe(m_recommentedDic.value(QStringLiteral("topic_id")));
    m_showTemplateURL = kit::describe(m_recommentedDic.value(QStringLiteral("show_template")));
    if (KTTopicTemplate::isInUse(m_showTemplateURL))
        loadForm(m_showTemplateURL);
    if (!m_topicName.isEmpty())
        changed();
}

void KTComposerTopic::onClickDeleteTopic()
{
    m_host.composerWillChoose();
    m_showTemplateURL = QString("");
    m_topicName = QString("");
    m_topicId = QString("");
    // The recommended row returns with its stored topic, or with the label alone if none has
    // arrived. On a topic's page this is the first time that the name is shown.
    recommentedTitle()->setAttributedTitle(topicText(
        kRecommended, kit::describe(m_recommentedDic.value(QStringLiteral("name"))), m_hasRecommentedDic));
    changed();
}

// ---------------------------------------------------------------------------------------
// The form's answers

bool KTComposerTopic::asksForm() const
{
    // A page that is still loading counts as a form too, because just a reported failure rules it
    // out. If it cannot answer yet, the timeout in askFormData() lets the post go on.
    return KTTopicTemplate::isInUse(m_showTemplateURL) && !m_formFailed;
}

void KTComposerTopic::askFormData(std::function<void(const QString&)> done)
{
    // The form's answer comes later; without one in time the post goes without its data.
    m_waitingForm = true;
    m_formDone = std::move(done);
    // Each request has its own number. If request 1 is answered after one second and request 2
    // starts after two, the timer of request 1 fires at three seconds, finds number 2 and is
    // ignored. A second call while the first still waits replaces its `done`, which then does not
    // run.
    const int request = ++m_formRequest;
    QPointer<KTComposerTopic> self(this);
    joinTopicWeb()->evaluateScript(
        QStringLiteral("senddata();"),
        [self, request](const QString& answer) {
            if (self)
                self->formAnswered(request, answer);
        },
        this);
    // The script and the timer both end in formAnswered(), and the first to arrive wins. The timer
    // gives an empty answer.
    kit::after(this, kFormAnswerTimeout, [self, request] {
        if (self)
            self->formAnswered(request, QString(""));
    });
}

void KTComposerTopic::formAnswered(int request, const QString& answer)
{
    // Turns away the loser of the race as well as anything that belongs to an earlier request.
    if (!m_waitingForm || request != m_formRequest)
        return;
    m_waitingForm = false;
    KT_LOG(QStringLiteral("senddata->") + answer);
    // The member is emptied before the call, so `done` may start a new askFormData() without its
    // callback being wiped afterwards.
    if (auto done = std::exchange(m_formDone, {}))
        done(answer);
}

void KTComposerTopic::askFormKeyboard(std::function<void()> editing)
{
    // Without a form there is no page to ask, and `editing` is not called.
    if (!KTTopicTemplate::isInUse(m_showTemplateURL))
        return;
    // The form says whether one of its fields is being edited; its answer comes later.
    joinTopicWeb()->evaluateScript(
        QStringLiteral("getkeyboard();"),
        [editing = std::move(editing)](const QString& answer) {
            KT_LOG(QStringLiteral("getkeyboard->") + answer);
            if (answer == u"OK" || answer == u"NO")
                editing();
        },
        this);
}
