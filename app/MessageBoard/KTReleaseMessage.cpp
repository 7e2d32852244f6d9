/*
 * Runs the post composer from its first layout to the server's answer. Views are built on first
 * use by their accessors, so a call such as wantSayBg() may create what it returns. Typing updates
 * the counter and a separate notification cuts overlong text; keyboard notifications scroll the
 * page and change its content height. Sending goes from onClickRightButtonItem, through the
 * topic's form if it has one, to upload, and ends in published or uploadFailed, which both call
 * finishUpload first. m_loadingView, m_published and the topic's waiting state together keep a
 * second send from starting.
 */
#include "MessageBoard/KTReleaseMessage.h"

#include "Common/KTAnimationView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTComposerResources.h"
#include "MessageBoard/KTReleasePublisher.h"
#include "Post/KTTopicTemplate.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"

namespace {

// KTAlertView_withButtonIndex has no branch for this tag, so closing the dialog merely removes it.
constexpr int kKTAlertViewTagWithEmptyContent = 8000;
// Counted in QString units, which are UTF-16: an emoji outside the basic plane takes two of the
// 200.
constexpr int kPostMaxLength = 200;

using KTStyle::H;
using KTStyle::W;

// What the text block keeps in view: the text box and the bar on the keyboard.
double reservedHeight()
{
    // Equal to the height of the text block without a form, so a change here belongs in
    // wantSayBg() and updateWantSayBgFrame() too. At a scale of 1 it is 115.
    return 80 * kit::Screen::s() + 35;
}

const QString kNetworkFailed = QStringLiteral("网络连接失败,请重试！");

// The composer's scroll view. Tearing a window down takes the keyboard from the text box
// while this view's subviews are being destroyed; the view says when its teardown begins,
// so the keyboard handlers leave it alone from then on.
class ReleaseContentView : public kit::ScrollView {
public:
    // The flag is shared with the screen, so it can still be written and read whichever of the two
    // goes first.
    ReleaseContentView(const QRectF& frame, std::shared_ptr<bool> gone)
        : kit::ScrollView(frame), m_gone(std::move(gone))
    {
    }
    // A derived destructor's body runs before the base destructors, so the flag is already true
    // when they start.
    ~ReleaseContentView() override { *m_gone = true; }

private:
    std::shared_ptr<bool> m_gone;
};

}  // namespace

// The photo and topic objects exist from construction on, because the setters in the header
// forward to them and may be called before the view is loaded.
KTReleaseMessage::KTReleaseMessage(QObject* parent)
    : KTViewController(parent),
      m_photos(new KTComposerPhotos(*this, this)),
      m_topic(new KTComposerTopic(*this, this))
{
    KTComposerResources::load();
}

KTReleaseMessage::~KTReleaseMessage()
{
    // Done first, so that no text or keyboard notification reaches a screen that is already losing
    // its views.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    // Still set when the screen goes away during an upload. The QPointer is null if the view was
    // destroyed elsewhere, so it is not deleted twice.
    if (m_loadingView) {
        m_loadingView->stopAnimation();
        delete m_loadingView;
    }
    // The bar on the keyboard belongs to no view tree until the keyboard shows it.
    if (m_keyBoardTopView && !m_keyBoardTopView->parentWidget())
        delete m_keyBoardTopView;
}

// ---------------------------------------------------------------------------------------
// Building the screen

void KTReleaseMessage::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
    m_topic->settingSelectedTopicInfo();
    m_topic->getRecommendedTopic();
    auto& center = kit::NotificationCenter::defaultCenter();
    // Two paths follow the text: the delegate's textViewDidChange keeps the counter, while this
    // notification enforces the limit.
    center.addObserver(
        this, kit::UITextViewTextDidChangeNotification,
        [this](const kit::Notification&) { textViewEditChanged(); }, wantToSay());
    center.addObserver(this, kit::UIKeyboardWillShowNotification,
                       [this](const kit::Notification& n) { keyboardWillShow(n); });
    center.addObserver(this, kit::UIKeyboardWillHideNotification,
                       [this](const kit::Notification& n) { keyboardWillHide(n); });
}

void KTReleaseMessage::setNavigationBar()
{
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTReleaseMessage::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(
        new kit::BarButtonItem(QStringLiteral("发送"), kit::BarButtonItem::StylePlain, this,
                               &KTReleaseMessage::onClickRightButtonItem));
    setTitle(QStringLiteral("发布"));
}

void KTReleaseMessage::initSubViews()
{
    view()->addSubview(viewBg());
    for (int slot = 1; slot <= KTComposerPhotos::kMaxPhotos; ++slot)
        viewBg()->addSubview(imageButton(slot));
    // The photo slots come first because wantSayBg() takes its top from the bottom of slot 1.
    viewBg()->addSubview(wantSayBg());
    wantSayBg()->addSubview(wantToSay());
    m_topic->addViews(wantSayBg());
}

// After the old scroll view is destroyed the QPointer is null, and a call here would build a new
// one and set the flag back to false. Code that may run during teardown therefore has to test
// gone() before it calls this.
kit::ScrollView* KTReleaseMessage::viewBg()
{
    if (!m_viewBg) {
        *m_gone = false;
        // The same H() - 64 is used as the visible height when the keyboard code works out its
        // room, so these places must change together.
        m_viewBg = new ReleaseContentView(QRectF(0, 0, W(), H() - 64), m_gone);
        m_viewBg->setBackgroundColor(kit::Color::whiteColor());
        m_viewBg->setShowsVerticalScrollIndicator(false);
        m_viewBg->setContentSize(QSizeF(W(), H() - 64));
        m_viewBg->setObjectName(QStringLiteral("viewBg"));
        auto* tap = new kit::TapGestureRecognizer;
        tap->addTarget(this, &KTReleaseMessage::keyboardHide);
        kit::addGestureRecognizer(m_viewBg, tap);
    }
    return m_viewBg;
}

kit::View* KTReleaseMessage::wantSayBg()
{
    if (!m_wantSayBg) {
        // A first frame for one row of photos and no form. updateWantSayBgFrame() replaces it once
        // the photos or the topic change.
        m_wantSayBg = new kit::View(QRectF(0, SZKestrum::bottom(imageButton(1)) + 8 * kit::Screen::s(), W(),
                                           80 * kit::Screen::s() + 35));
        m_wantSayBg->setBackgroundColor(kit::Color::clear());
        m_wantSayBg->setObjectName(QStringLiteral("wantSayBg"));
    }
    return m_wantSayBg;
}

// Measured inside wantSayBg, the parent of the text box: the topic row starts right under the
// text.
double KTReleaseMessage::composerTopicRowTop()
{
    return SZKestrum::bottom(wantToSay());
}

// Places the block below the last row of photos and then fits the page to it. With a scale of 1, a
// last row ending at 200 and a form 50 high, the block starts at 208, is 165 high and the content
// ends at 373. The frame is set before the content size, which is read from its bottom.
void KTReleaseMessage::updateWantSayBgFrame()
{
    const double base = 80 * kit::Screen::s() + 35;
    wantSayBg()->setFrame(QRectF(0, SZKestrum::bottom(m_photos->lastRowButton()) + 8 * kit::Screen::s(), W(),
                                 base + m_topic->formHeight()));
    m_topic->layout();
    viewBg()->setContentSize(QSizeF(W(), SZKestrum::bottom(wantSayBg())));
}

KTCommentTextView* KTReleaseMessage::wantToSay()
{
    if (!m_wantToSay) {
        const double s = kit::Screen::s();
        // The box takes 80 scaled units of the block's height and leaves the fixed 35 below it for
        // the topic row.
        m_wantToSay = new KTCommentTextView(QRectF(8 * s, 0, W() - 16 * s, 80 * s));
        m_wantToSay->setFont(KTStyle::bodyFont());
        m_wantToSay->setTextColor(kit::Color::black());
        m_wantToSay->setTintColor(KTStyle::green());
        m_wantToSay->setBorderWidth(1);
        m_wantToSay->setBorderColor(KTStyle::textBoxBorderGrey());
        m_wantToSay->setPlaceHolder(QStringLiteral("亲,说点什么吧......(最多200个字)"));
        m_wantToSay->setReturnKeyType(kit::TextView::ReturnKeyDone);
        m_wantToSay->setEnablesReturnKeyAutomatically(true);
        m_wantToSay->setAutocorrectionEnabled(false);
        // Through the delegate the box reports the start of editing, each change for the counter,
        // and the return key that closes the keyboard.
        m_wantToSay->setDelegate(this);
        m_wantToSay->setInputAccessoryView(keyBoardTopView());
        m_wantToSay->setObjectName(QStringLiteral("wantToSay"));
    }
    return m_wantToSay;
}

kit::View* KTReleaseMessage::keyBoardTopView()
{
    if (!m_keyBoardTopView) {
        m_keyBoardTopView = new kit::View(QRectF(0, 0, W(), 35));
        m_keyBoardTopView->setBackgroundColor(kit::Color::groupTableViewBackground());
        m_keyBoardTopView->setObjectName(QStringLiteral("keyBoardTopView"));
        m_keyBoardTopView->addSubview(recordWordNumber());
    }
    return m_keyBoardTopView;
}

kit::Label* KTReleaseMessage::recordWordNumber()
{
    if (!m_recordWordNumber) {
        // Ends 8 scaled units before the right edge: at a width of 320 and a scale of 1 it runs
        // from 232 to 312.
        m_recordWordNumber = new kit::Label(QRectF(W() - 80 - 8 * kit::Screen::s(), 0, 80, 35));
        m_recordWordNumber->setFont(KTStyle::secondaryFont());
        m_recordWordNumber->setTextAlignment(kit::TextAlignment::Right);
        m_recordWordNumber->setTextColor(kit::Color::gray());
        m_recordWordNumber->setText(QStringLiteral("0/200"));
        m_recordWordNumber->setObjectName(QStringLiteral("recordWordNumber"));
    }
    return m_recordWordNumber;
}

// ---------------------------------------------------------------------------------------
// Text and counter

void KTReleaseMessage::updateCounter(qsizetype length)
{
    // Stops at the limit, since the text can be longer for a while during a composition: 199 gives
    // "199/200", while 200 and 230 both give "200/200".
    recordWordNumber()->setText(length < kPostMaxLength ? QStringLiteral("%1/200").arg(length)
                                                        : QStringLiteral("200/200"));
}

void KTReleaseMessage::textViewDidChange(kit::TextView*)
{
    updateCounter(wantToSay()->text().size());
}

// Cuts the text back to the limit. With 199 letters followed by a two-unit emoji the size is 201;
// the cut may not split the emoji, so 199 units stay and the counter is set to 199. After a cut to
// exactly 200 no update is needed, because updateCounter shows "200/200" for longer text as well.
void KTReleaseMessage::textViewEditChanged()
{
    KTCommentTextView* box = wantToSay();
    // A Chinese composition is cut only once it is committed.
    if (kit::primaryInputLanguage() == u"zh-Hans" && box->hasMarkedText())
        return;
    if (box->text().size() <= kPostMaxLength)
        return;
    box->setText(kit::Strings::cut(box->text(), kPostMaxLength));
    // A cut that would have split an emoji keeps one unit less, and says so.
    if (box->text().size() < kPostMaxLength)
        updateCounter(box->text().size());
}

// Only a change that is exactly one line break counts as the Done key and is kept out of the text.
// Pasted text with line breaks among other characters passes unchanged.
bool KTReleaseMessage::shouldChangeTextInRange(kit::TextView*, kit::TextRange, const QString& text)
{
    if (text != u"\n")
        return true;
    keyboardHide();
    return false;
}

// ---------------------------------------------------------------------------------------
// The keyboard

void KTReleaseMessage::scrollTo(double y, double duration)
{
    // The block holds a QPointer rather than the bare pointer, so it does nothing if the scroll
    // view has gone by the time it runs.
    QPointer<kit::ScrollView> scroll = viewBg();
    kit::animate(duration, [scroll, y] {
        if (scroll)
            scroll->setContentOffset(QPointF(0, y));
    });
}

void KTReleaseMessage::textViewDidBeginEditing(kit::TextView*)
{
    // The space left under the block once the keyboard is up; a negative value is the distance to
    // scroll. With H() 568, the block at 300, a scale of 1 and a keyboard of 253: 504 - 300 - 115
    // - 253 = -164, so the page scrolls to 164. m_keyboardHeight is 0 after the keyboard has been
    // hidden.
    const double room = (H() - 64) - wantSayBg()->frame().top() - reservedHeight() - m_keyboardHeight;
    if (room < 0)
        scrollTo(-room, 0.3);
}

void KTReleaseMessage::keyboardWillShow(const kit::Notification& notification)
{
    if (gone())
        return;
    // Stored before anything else, because both callbacks below and textViewDidBeginEditing read
    // it.
    m_keyboardHeight = notification.userInfo.value(kit::UIKeyboardHeightKey).toDouble();
    const double duration = notification.userInfo.value(kit::UIKeyboardDurationKey).toDouble();
    QPointer<KTReleaseMessage> self(this);
    // The text box scrolls for itself in textViewDidBeginEditing; this callback does it for the
    // form. It subtracts 90 more, so the numbers that give 164 there give 254 here. The screen may
    // be gone when the answer comes, hence the second test.
    m_topic->askFormKeyboard([self] {
        if (!self || self->gone())
            return;
        const double room =
            (H() - 64) - self->wantSayBg()->frame().top() - reservedHeight() - self->m_keyboardHeight - 90;
        if (room < 0)
            self->scrollTo(-room, 0.3);
    });
    // Nothing is animated here: the call is used for its completion, which adds the keyboard's
    // height to the content so that the whole block can be scrolled above it.
    kit::animate(
        duration, [] {},
        [self](bool) {
            if (!self || self->gone())
                return;
            const QRectF block = self->wantSayBg()->frame();
            self->viewBg()->setContentSize(QSizeF(W(), block.bottom() + self->m_keyboardHeight));
        });
}

void KTReleaseMessage::keyboardWillHide(const kit::Notification& notification)
{
    if (gone())
        return;
    // Reset at once, so a later start of editing does not count a keyboard that has left.
    m_keyboardHeight = 0;
    const double duration = notification.userInfo.value(kit::UIKeyboardDurationKey).toDouble();
    scrollTo(0, duration);
    QPointer<KTReleaseMessage> self(this);
    // The extra content height is taken away in the completion, not now, while the page is still
    // scrolling back to the top.
    kit::animate(
        duration, [] {},
        [self](bool) {
            if (self && !self->gone())
                self->viewBg()->setContentSize(QSizeF(W(), self->wantSayBg()->frame().bottom()));
        });
}

// The keyboard may belong to the text box or to a field in the form's web view, so both are told
// to give it up. The page returns to the top even when neither had it.
void KTReleaseMessage::keyboardHide()
{
    wantToSay()->resignFirstResponder();
    kit::Keyboard::shared().endEditing(joinTopicWeb(), true);
    scrollTo(0, 0.3);
}

// ---------------------------------------------------------------------------------------
// Cancel and publish

void KTReleaseMessage::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
    selectPhotoArray().clear();
}

// The block is handed on to the notice; published() uses it to leave the screen, while the other
// callers pass none.
void KTReleaseMessage::showNotice(const QString& text, int alertType, std::function<void()> block)
{
    auto* notice = new KTAlertView(viewBg()->bounds(), text, alertType);
    notice->show(viewBg(), std::move(block));
}

void KTReleaseMessage::onClickRightButtonItem()
{
    // One publish at a time: the form is still being asked for its data, the post is on its
    // way, or it is out and the page only waits for its notice to close.
    if (isWaitingForForm() || isUploading() || m_published)
        return;
    keyboardHide();
    // A photo or some text is enough. The text is not trimmed, so blanks alone count as content.
    if (selectPhotoArray().isEmpty() && wantToSay()->text().isEmpty()) {
        auto* dialog = new KTAlertView(QStringLiteral("温馨提示"), QStringLiteral("我知道了"), QString(""),
                                       QStringLiteral("你还什么都没有填写呢"));
        dialog->setTag(kKTAlertViewTagWithEmptyContent);
        dialog->setDelegate(this);
        dialog->show();
        return;
    }
    // Without a form the upload starts at once with an empty `extend`; otherwise formAnswered
    // continues when the form has replied.
    if (!m_topic->asksForm()) {
        upload(QString(""));
        return;
    }
    m_topic->askFormData([this](const QString& answer) { formAnswered(answer); });
}

// A refusal by the form shows its message and starts no upload.
void KTReleaseMessage::formAnswered(const QString& answer)
{
    const KTTopicTemplate::SendData data = KTTopicTemplate::readSendData(answer);
    if (data.refused) {
        showNotice(data.message, 2);
        return;
    }
    upload(data.extend);
}

void KTReleaseMessage::upload(const QString& extend)
{
    // From here on isUploading() is true and further presses on the send button are ignored, so
    // every way out has to pass through finishUpload().
    m_loadingView = KTAnimationView::animationViewWithText(QStringLiteral("正在上传"));
    m_loadingView->startAnimation();
    setStatusBarNetworkActivity(true);
    const QString content = wantToSay()->text();
    const auto photos =
        KTReleasePublisher::preparePhotos(selectPhotoArray(), kit::Screen::mainScreen().currentModeWidth());
    // Only a photo that cannot be encoded ends here. A post without photos yields an empty list,
    // which still counts as a value and goes on.
    if (!photos) {
        uploadFailed();
        return;
    }
    QPointer<KTReleaseMessage> self(this);
    KTHotMessageInterface::shareInterface().submitPostWithAttachment(
        *photos, extend, topicId().isNull() ? QString("") : topicId(), content,
        [self](const QJsonValue& reply) {
            if (self)
                self->published(reply);
        },
        [self](const kit::HttpError&) {
            if (self)
                self->uploadFailed();
        },
        this);
}

// The pointer is cleared immediately although the view is deleted later by the event loop, so
// isUploading() is false as soon as this returns.
void KTReleaseMessage::finishUpload()
{
    setStatusBarNetworkActivity(false);
    if (m_loadingView) {
        m_loadingView->stopAnimation();
        m_loadingView->deleteLater();
        m_loadingView = nullptr;
    }
}

// Reached from a photo that cannot be encoded as well as from an HTTP error. Text and photos are
// kept, so the author can send again.
void KTReleaseMessage::uploadFailed()
{
    finishUpload();
    showNotice(kNetworkFailed, 2);
}

void KTReleaseMessage::published(const QJsonValue& reply)
{
    finishUpload();
    KT_LOG(QStringLiteral("submitPost->") + kit::describe(reply));
    const KTReleasePublisher::Answer answer = KTReleasePublisher::readAnswer(reply);
    switch (answer.outcome) {
        case KTReleasePublisher::Outcome::Published: {
            // The loading view is gone by now, so this flag alone blocks another send while the
            // notice is open. It is not reset.
            m_published = true;
            QPointer<KTReleaseMessage> self(this);
            // Runs through the notice. The caller's block comes first, while this screen is still
            // on the navigation stack.
            showNotice(QStringLiteral("发送成功"), 0, [self] {
                if (!self)
                    return;
                if (self->m_dismissBlock)
                    self->m_dismissBlock();
                if (kit::NavigationController* nav = self->navigationController())
                    nav->popViewControllerAnimated(true);
                self->selectPhotoArray().clear();
            });
            break;
        }
        // Button 1 of this dialog sends again through KTAlertView_withButtonIndex. That works
        // because finishUpload() has already cleared the uploading state.
        case KTReleasePublisher::Outcome::Conflict: {
            auto* dialog =
                new KTAlertView(QStringLiteral("消息提示"), QStringLiteral("放弃"),
                                QStringLiteral("继续发布"), QStringLiteral("发布内容失败,请重试!"));
            dialog->setTag(kKTAlertViewTagWithReleaseFailer);
            dialog->setDelegate(this);
            dialog->show();
            break;
        }
        case KTReleasePublisher::Outcome::Refused:
            showNotice(answer.message, 0);
            break;
        case KTReleasePublisher::Outcome::Failed:
            showNotice(kNetworkFailed, 2);
            break;
    }
}

void KTReleaseMessage::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    // Read before the view is removed, so the alert is not touched afterwards.
    const int tag = alertView->tag();
    alertView->removeFromSuperview();
    // Goes back to the start of sending instead of to upload(), so the checks run again and a form
    // is asked for its data anew.
    if (tag == kKTAlertViewTagWithReleaseFailer && buttonIndex == 1)
        onClickRightButtonItem();
}
