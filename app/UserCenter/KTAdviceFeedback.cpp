/*
 * Collects a feedback text of up to 200 units and posts it to the server. The text view's own
 * content tells the states apart: while it equals kPlaceholder the box counts as empty, and
 * starting to edit, picking a topic and sending each test for that. Typing reaches
 * textViewEditChanged through a notification, which trims the text and updates the counter.
 * Sending disables the submit item; the item comes back after an empty text, a network error or a
 * refused reply, while success leaves the screen.
 */
#include "UserCenter/KTAdviceFeedback.h"

#include "Common/KTAlertView.h"
#include "Common/KTCommonResources.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTReply.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTContactRows.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextMetrics.h"

namespace {

using KTStyle::H;
using KTStyle::s;
using KTStyle::W;

// The counter's texts spell out 200 themselves, in wordCountLable and setCounter, so a new limit
// has to be changed there too.
constexpr int kMaxLength = 200;
// A topic button's tag is this base plus its index in buttonAry: 3202 is the third topic.
constexpr int kTopicTagBase = 3200;

}  // namespace

KTAdviceFeedback::KTAdviceFeedback(QObject* parent) : KTViewController(parent) {}

// The observer's closure holds a bare this, so it must be removed before the object goes. The
// background can exist without a parent, since its getter may be called before initSubview adds it
// to the view; nothing else would delete it then.
KTAdviceFeedback::~KTAdviceFeedback()
{
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    KTDeleteUnparented(m_backGroundView);
}

QStringList KTAdviceFeedback::buttonAry()
{
    return {"怎么交费", "笔记本上不去", "网络太卡", "怎么代缴费", "网速太慢", "总是掉线"};
}

// Spaces, tabs and line breaks alone count as empty.
bool KTAdviceFeedback::isWholeEnptyWithString(const QString& text)
{
    return text.trimmed().isEmpty();
}

void KTAdviceFeedback::viewDidLoad()
{
    KTViewController::viewDidLoad();
    // Passing adviceFeedback() creates the text view here, before initSubview adds it, so its
    // first placeholder is set before the observer exists.
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextViewTextDidChangeNotification,
        [this](const kit::Notification&) { textViewEditChanged(); }, adviceFeedback());
    initSubview();
}

void KTAdviceFeedback::initSubview()
{
    setTitle(QStringLiteral("意见反馈"));
    KTCommonResources::load();
    m_submitItem = new kit::BarButtonItem(QStringLiteral("提交"), kit::BarButtonItem::StylePlain, this,
                                          &KTAdviceFeedback::sendSugetstionFeedback);
    navigationItem()->setRightBarButtonItem(m_submitItem);
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTAdviceFeedback::onClickLeftButtonItem));
    view()->addSubview(backGroundView());
    backGroundView()->addSubview(adviceFeedback());
    backGroundView()->addSubview(wordCountLable());
    backGroundView()->addSubview(adviceButtonBackGroundView());
    // The rows go into the view itself and not into the scrolling background, so they are added
    // after it to lie on top.
    const KTContactRows::Rows rows =
        KTContactRows::placeRows(view(), (W() - KTContactRows::rowWidth()) / 2,
                                 backGroundView()->frame().bottom() - 80 * s() - 40, 30 * s());
    m_phoneButtn = rows.phone;
    m_weChatButton = rows.weChat;
    m_severTimeButton = rows.serviceTime;
    m_phoneButtn->addTarget(this, &KTAdviceFeedback::onClickCallPhone, kit::ControlEventTouchUpInside);
    createButtonBackViewWithNumber(int(buttonAry().size()));
}

void KTAdviceFeedback::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- views ------------------------------------------------------------------------------

kit::ScrollView* KTAdviceFeedback::backGroundView()
{
    if (!m_backGroundView) {
        m_backGroundView = new kit::ScrollView(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_backGroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
        // A tap on the background ends editing through actionDo, which also brings the placeholder
        // back to an empty box.
        auto* tap = new kit::TapGestureRecognizer;
        tap->addTarget(this, &KTAdviceFeedback::actionDo);
        kit::addGestureRecognizer(m_backGroundView, tap);
    }
    return m_backGroundView;
}

kit::TextView* KTAdviceFeedback::adviceFeedback()
{
    if (!m_adviceFeedback) {
        m_adviceFeedback = new kit::TextView(QRectF(0, 10, W(), H() / 4));
        m_adviceFeedback->setFont(KTStyle::secondaryFont());
        m_adviceFeedback->setDelegate(this);
        m_adviceFeedback->setReturnKeyType(kit::TextView::ReturnKeySend);
        m_adviceFeedback->setEnablesReturnKeyAutomatically(true);
        showPlaceholder();
    }
    return m_adviceFeedback;
}

kit::Label* KTAdviceFeedback::wordCountLable()
{
    if (!m_wordCountLable) {
        m_wordCountLable = new kit::Label(QRectF(10, adviceFeedback()->frame().bottom(), W() - 20, 40));
        m_wordCountLable->setTextAlignment(kit::TextAlignment::Right);
        m_wordCountLable->setFont(KTStyle::secondaryFont());
        m_wordCountLable->setTextColor(kit::Color::gray());
        m_wordCountLable->setText(QStringLiteral("0/200"));
    }
    return m_wordCountLable;
}

kit::View* KTAdviceFeedback::adviceButtonBackGroundView()
{
    if (!m_adviceButtonBackGroundView) {
        m_adviceButtonBackGroundView =
            new kit::View(QRectF(0, wordCountLable()->frame().bottom(), W(), 80 * s()));
        m_adviceButtonBackGroundView->setBackgroundColor(kit::Color::clear());
    }
    return m_adviceButtonBackGroundView;
}

// Replaces the container's first height with one that follows the number of rows. Six topics make
// (6 + 2) / 3 = 2 rows and a height of 24 + 60 = 84 scaled points; the second row starts at 42 and
// ends at 72.
void KTAdviceFeedback::createButtonBackViewWithNumber(int count)
{
    const int rows = (count + 2) / 3;
    adviceButtonBackGroundView()->setFrame(
        QRectF(0, wordCountLable()->frame().bottom(), W(), 24 * s() + rows * 30 * s()));
    const QStringList topics = buttonAry();
    double tempRight = 0;
    for (int i = 0; i < count && i < topics.size(); ++i) {
        // A button is 20 scaled points wide per character and starts 8 after the one before it;
        // each third button starts a new row at 10. The first row's topics of 4, 6 and 4
        // characters span 10 to 90, 98 to 218 and 226 to 306.
        const double left = i % 3 == 0 ? 10 * s() : tempRight + 8 * s();
        auto* button =
            new kit::Button(QRectF(left, (i / 3) * 42 * s(), topics.at(i).size() * 20 * s(), 30 * s()));
        tempRight = button->frame().right();
        button->setMasksToBounds(true);
        button->setCornerRadius(7 * s());
        button->setBorderWidth(0.5);
        button->setBorderColor(kit::Color::gray());
        button->setTitle(topics.at(i));
        button->setTitleColor(kit::Color::darkGray());
        button->titleLabel()->setFont(KTStyle::detailFont());
        button->addTarget(this, &KTAdviceFeedback::onTypeOfClickbutton, kit::ControlEventTouchUpInside);
        button->setTag(kTopicTagBase + i);
        adviceButtonBackGroundView()->addSubview(button);
    }
}

// --- the text ---------------------------------------------------------------------------

void KTAdviceFeedback::showPlaceholder()
{
    // The text view has one style for its whole text: the placeholder is its own text in grey.
    m_adviceFeedback->setText(kPlaceholder);
    // adviceFeedback calls this while it is still building the view, which works because the
    // member is set by then. textViewDidBeginEditing undoes the grey and the font.
    m_adviceFeedback->setTextColor(kit::Color::gray());
    m_adviceFeedback->setFont(KTStyle::feedbackFont());
}

// Lengths are UTF-16 units, so a character outside the basic plane counts as two. The cast makes
// the argument match %lu.
void KTAdviceFeedback::setCounter(qsizetype length)
{
    wordCountLable()->setText(kit::Strings::format("%lu/200", static_cast<unsigned long>(length)));
}

// Ends editing first and only then looks at the text, so a box left empty goes back to the
// placeholder. Topic taps and sending both start here and can rely on that.
void KTAdviceFeedback::actionDo()
{
    view()->endEditing(true);
    adviceFeedback()->resignFirstResponder();
    if (adviceFeedback()->text().isEmpty())
        showPlaceholder();
}

void KTAdviceFeedback::textViewDidBeginEditing(kit::TextView* textView)
{
    // Text already written is left alone; only the placeholder gives way, and the typing colour
    // and font return with it.
    if (textView->text() == kPlaceholder) {
        textView->setText(QString());
        textView->setTextColor(kit::Color::black());
        textView->setFont(KTStyle::secondaryFont());
    }
}

// Enforces the limit after the change, so pasted text is covered as well: 205 units become 200, or
// 199 if the cut would fall inside a pair. Should setting the text report another change, that
// pass finds it within the limit and only updates the counter.
void KTAdviceFeedback::textViewEditChanged()
{
    kit::TextView* box = adviceFeedback();
    // A composition is counted once it is committed.
    if (box->hasMarkedText())
        return;
    const QString text = box->text();
    if (text.size() <= kMaxLength) {
        setCounter(text.size());
        return;
    }
    // A cut that would split a surrogate pair keeps one unit less; the counter says so.
    box->setText(kit::Strings::cut(text, kMaxLength));
    setCounter(box->text().size());
}

bool KTAdviceFeedback::shouldChangeTextInRange(kit::TextView* textView, kit::TextRange, const QString& text)
{
    // The return key serves as the send key, so its line break is refused after sending. A longer
    // text that merely contains a line break does not match and goes on to the keyboard test.
    if (text == u"\n") {
        sendSugetstionFeedback();
        return false;
    }
    // Nothing from the emoji keyboard, deleting included.
    return textView->textInputMode().primaryLanguage != u"emoji";
}

// Appends the topic to the message between two # signs. The request's type is always "1", so the
// picked topic reaches the server only as part of the text.
void KTAdviceFeedback::onTypeOfClickbutton(kit::Button* button)
{
    actionDo();
    m_typeNumber = button->tag() - kTopicTagBase;
    KT_LOG(QStringLiteral("typeNumber = %1").arg(m_typeNumber));
    const QStringList topics = buttonAry();
    // The number comes from a tag, so it is checked before it is used as an index.
    if (m_typeNumber < 0 || m_typeNumber >= topics.size())
        return;
    kit::TextView* box = adviceFeedback();
    if (box->text() == kPlaceholder)
        box->setText(QString());
    const QString topic = topics.at(m_typeNumber);
    // The 2 is for the # signs. A four-character topic needs 6 units: at 194 it fits and fills the
    // box to 200, at 195 only 5 are left and the text stays as it is. Topics are thus added whole
    // or not at all.
    if (kMaxLength - box->text().size() < topic.size() + 2) {
        box->resignFirstResponder();
        return;
    }
    box->setText(box->text() + u'#' + topic + u'#');
    // The counter is set here directly and does not wait for a change notification.
    setCounter(box->text().size());
}

void KTAdviceFeedback::onClickCallPhone()
{
    KTContactRows::callHotLine();
}

// --- sending ----------------------------------------------------------------------------

void KTAdviceFeedback::showNotice(const QString& text, std::function<void()> then)
{
    KTScreenFeedback::showNotice(backGroundView(), backGroundView()->bounds(), text, 2, std::move(then));
}

// The item is disabled first so that a second tap on it cannot post the text again while a request
// is out. Each way out must therefore enable it again or leave the screen.
void KTAdviceFeedback::sendSugetstionFeedback()
{
    m_submitItem->setEnabled(false);
    actionDo();
    adviceFeedback()->resignFirstResponder();
    const QString text = adviceFeedback()->text();
    // The notice's follow-up may run after this screen has gone, so it holds the item weakly and
    // does not touch this.
    QPointer<kit::BarButtonItem> item(m_submitItem);
    // Trimming is only for the test: the text is sent with its spaces and line breaks as typed.
    if (text == kPlaceholder || isWholeEnptyWithString(text)) {
        showNotice(QStringLiteral("反馈意见不能为空"), [item] {
            if (item)
                item->setEnabled(true);
        });
        return;
    }
    auto finish = KTScreenFeedback::startLoading(this, QStringLiteral("正在提交"));
    KTHotMessageInterface::shareInterface().postAdviceFeedbookType(
        QStringLiteral("1"), text,
        [this, finish](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("提交建议===") + kit::describe(reply));
            // The loading display is ended before the reply is handled, so that it does not
            // overlap the notice shown next.
            finish();
            feedbackAnswered(reply);
        },
        [this, finish](const kit::HttpError&) {
            finish();
            m_submitItem->setEnabled(true);
            KTScreenFeedback::showNetworkToast(backGroundView());
        },
        this);
}

// Takes replies that arrived, whatever their status; network errors go to the other handler. The
// notices' follow-ups run later, so they check through self that the screen still exists.
void KTAdviceFeedback::feedbackAnswered(const QJsonValue& reply)
{
    if (!reply.isObject()) {
        // Nothing to say about it: the item comes back so the user can try again.
        m_submitItem->setEnabled(true);
        return;
    }
    const KTReply answer = KTReply::status(reply);
    QPointer<KTAdviceFeedback> self(this);
    if (answer.isSuccess()) {
        // The item stays disabled here: the screen is popped once the notice is done, and enabling
        // it would invite a second post.
        showNotice(QStringLiteral("您的反馈信息已提交，谢谢您的宝贵意见！"), [self] {
            if (self && self->navigationController())
                self->navigationController()->popViewControllerAnimated(true);
        });
        return;
    }
    // A reply without a status code is looked up as code 0. The item is enabled only after the
    // notice.
    showNotice(appInterfaceHttpStatus(answer.code().value_or(0)), [self] {
        if (self && self->m_submitItem)
            self->m_submitItem->setEnabled(true);
    });
}
