/*
 * Runs the input bar of a conversation: a strip with a text field or a hold-to-talk button, and
 * below it room for the keyboard or a panel. The constructor makes the backgrounds and watches the
 * keyboard; the controls are built when the bar first gets a parent. Taps, typing and keyboard
 * moves end in two resizing methods, one for the strip's height and one for the room below, which
 * keep the bar's bottom edge in place and report the new height to the delegate. While a recording
 * runs m_timer is set, and the release handlers rely on that.
 */
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXMessageToolBar.h"
#include "PrivateChat/SubClass/ChatView/KTChatViewResources.h"

#include "Common/KTStyle.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "PrivateChat/Common/KTAudioPlaySound.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXChatBarMoreView.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXRecordView.h"
#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SystemAlert.h"

#include <QEvent>
#include <cmath>

namespace {
constexpr double kMinInputHeight = 36;
// Counted in UTF-16 units, as QString::size() does, so an emoji outside the basic plane takes two.
constexpr int kTextLimit = 200;

constexpr double kToolButtonSide = 36;
// The panel heights are read back from the panels' frames in willShowBottomView, which opens that
// much room below the strip.
constexpr double kMorePanelHeight = 80;
constexpr double kFacePanelHeight = 200;

void playCue(const QString& name)
{
    KTAudioPlaySound sound;
    sound.initSystemSoundWithName(name, kKTAudioSoundType).play();
}
}  // namespace

// The frame is set before setupConfigure because the background and the strip take their size from
// bounds().
DXMessageToolBar::DXMessageToolBar(const QRectF& frame, QWidget* parent) : kit::View(parent)
{
    KTChatViewResources::load();
    DXMessageToolBar::setFrame(frame);
    setupConfigure();
}

DXMessageToolBar::~DXMessageToolBar()
{
    // The observers' callbacks capture this, so they must be gone before the object is.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_timer)
        m_timer->invalidate();
    // The text view is a child and outlives this destructor's body; without this it could still
    // call back into a toolbar half destroyed.
    if (m_inputTextView)
        m_inputTextView->setDelegate(nullptr);
    // The overlay and the panels leave the toolbar's tree while they are not shown; those
    // the toolbar made are still its own.
    for (const QPointer<kit::View>& own : m_ownViews)
        if (own && !own->parentWidget())
            delete own;
}

// The height never falls below the strip's base height; a smaller frame is enlarged downwards, its
// top staying put.
void DXMessageToolBar::setFrame(const QRectF& frame)
{
    QRectF f = frame;
    if (f.height() < kStripHeight)
        f.setHeight(kStripHeight);
    kit::View::setFrame(f);
}

// False without a delegate, so after a true result the caller may use delegate() without another
// null check.
bool DXMessageToolBar::responds(DXMessageToolBarDelegate::Method method) const
{
    DXMessageToolBarDelegate* d = delegate();
    return d && d->respondsTo(method);
}

// Prepares what must exist before the toolbar has a parent: the resizing methods and the keyboard
// observer need m_toolbarView, while the buttons and the text field wait for setupSubviews.
void DXMessageToolBar::setupConfigure()
{
    m_version = kit::DeviceInfo::systemVersionNumber();
    m_maxTextInputViewHeight = kMaxInputHeight;
    m_activityButtomView = nullptr;
    m_isShowButtomView = false;

    m_backgroundImageView = new kit::ImageView(bounds(), this);
    m_backgroundImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_backgroundImageView->setBackgroundColor(Qt::transparent);
    m_backgroundImageView->setImage(
        kit::Image::named(QStringLiteral("messageToolbarBg")).stretchableImage(0, 10));

    m_toolbarView = new kit::View(QRectF(0, 0, bounds().width(), kStripHeight), this);
    m_toolbarView->setBackgroundColor(Qt::transparent);
    m_toolbarBackgroundImageView = new kit::ImageView(m_toolbarView->bounds(), m_toolbarView);
    m_toolbarBackgroundImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_toolbarBackgroundImageView->setBackgroundColor(Qt::transparent);

    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::UIKeyboardWillChangeFrameNotification,
                       [this](const kit::Notification& n) { keyboardWillChangeFrame(n); });
}

bool DXMessageToolBar::event(QEvent* event)
{
    // Qt sends ParentChange once the new parent is in place, so parentWidget() is already the new
    // one, or null after a removal.
    if (event->type() == QEvent::ParentChange)
        willMoveToSuperview(parentWidget());
    return kit::View::event(event);
}

void DXMessageToolBar::willMoveToSuperview(QWidget* newSuperview)
{
    // Built once: a removal does not count, and moving to another parent later keeps the existing
    // controls.
    if (newSuperview && !m_built)
        setupSubviews();
}

void DXMessageToolBar::setupSubviews()
{
    m_built = true;
    const double w = bounds().width();
    // Each switch shows a keyboard image while selected. Its tag picks the branch in buttonAction:
    // 0 for voice, 1 for faces, 2 for more.
    auto makeSwitch = [this](double x, int tag, const char* normal, const char* highlighted, int mask) {
        auto* button = kit::Button::buttonWithType(kit::Button::Custom);
        button->setFrame(QRectF(x, 5, kToolButtonSide, kToolButtonSide));
        button->setAutoresizingMask(mask);
        button->setImage(kit::Image::named(QString::fromLatin1(normal)));
        if (highlighted)
            button->setImage(kit::Image::named(QString::fromLatin1(highlighted)),
                             kit::ControlStateHighlighted);
        button->setImage(kit::Image::named(QStringLiteral("ease_chat_keyboard")), kit::ControlStateSelected);
        button->setTag(tag);
        button->addTarget(this, &DXMessageToolBar::buttonAction, kit::ControlEventTouchUpInside);
        return button;
    };
    m_styleChangeButton = makeSwitch(5, 0, "ease_chat_record", nullptr, FlexibleTopMargin);
    m_moreButton = makeSwitch(w - 41, 2, "ease_chat_more", "ease_chat_more_selected",
                              FlexibleLeftMargin | FlexibleTopMargin);
    m_faceButton = makeSwitch(w - 82, 1, "ease_chat_face", "ease_chat_face_selected",
                              FlexibleLeftMargin | FlexibleTopMargin);

    // With a width of 320 the field covers 45 to 232, the face button starts at 238 and the more
    // button at 279.
    m_inputTextView = new XHMessageTextView(QRectF(45, 5, w - 133, kMinInputHeight));
    m_inputTextView->setObjectName(QStringLiteral("inputTextView"));
    m_inputTextView->setAutoresizingMask(FlexibleHeight);
    m_inputTextView->setBackgroundColor(Qt::transparent);
    m_inputTextView->setBorderColor(KTStyle::chatInputRing());
    m_inputTextView->setBorderWidth(0.65);
    m_inputTextView->setCornerRadius(18);
    m_inputTextView->setClipsToBounds(true);
    m_inputTextView->setScrollEnabled(true);
    m_inputTextView->setReturnKeyType(kit::TextView::ReturnKeySend);
    m_inputTextView->setEnablesReturnKeyAutomatically(true);
    m_inputTextView->setDelegate(this);
    // Registered for this text view as the sender. It enforces the length limit, while the
    // delegate call textViewDidChange takes care of the height.
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextViewTextDidChangeNotification,
        [this](const kit::Notification&) { textViewEditChanged(); }, m_inputTextView);

    // Takes exactly the text field's place; showRecordButton shows one and hides the other.
    m_recordButton = kit::Button::buttonWithType(kit::Button::Custom);
    m_recordButton->setFrame(QRectF(45, 5, w - 133, kMinInputHeight));
    m_recordButton->setCornerRadius(18);
    m_recordButton->setClipsToBounds(true);
    m_recordButton->setBorderWidth(1);
    m_recordButton->setBorderColor(KTStyle::chatRecordRing());
    m_recordButton->titleLabel()->setFont(KTStyle::chatButtonFont());
    m_recordButton->setTitleColor(kit::Color::darkGray());
    m_recordButton->setTitle(kit::localized(QStringLiteral("按住说话")));
    m_recordButton->setTitle(kit::localized(QStringLiteral("松开发送")), kit::ControlStateHighlighted);
    m_recordButton->setHidden(true);
    // Touch down starts a recording; a release inside finishes it and a release outside cancels
    // it. Dragging out and back in only updates the overlay and the delegate, so the recording
    // goes on.
    m_recordButton->addTarget(this, &DXMessageToolBar::recordButtonTouchDown, kit::ControlEventTouchDown);
    m_recordButton->addTarget(this, &DXMessageToolBar::recordButtonTouchUpInside,
                              kit::ControlEventTouchUpInside);
    m_recordButton->addTarget(this, &DXMessageToolBar::recordButtonTouchUpOutside,
                              kit::ControlEventTouchUpOutside);
    m_recordButton->addTarget(this, &DXMessageToolBar::recordDragOutside, kit::ControlEventTouchDragExit);
    m_recordButton->addTarget(this, &DXMessageToolBar::recordDragInside, kit::ControlEventTouchDragEnter);

    for (kit::View* control :
         {static_cast<kit::View*>(m_styleChangeButton), static_cast<kit::View*>(m_moreButton),
          static_cast<kit::View*>(m_faceButton), static_cast<kit::View*>(m_inputTextView),
          static_cast<kit::View*>(m_recordButton)})
        m_toolbarView->addSubview(control);

    // A panel that is already set is kept and stays out of m_ownViews, so the destructor deletes
    // only views made here. The same holds for the face panel and the overlay below.
    if (!m_moreView) {
        auto* more = new DXChatBarMoreView(QRectF(0, kStripHeight, w, kMorePanelHeight), 1);
        more->setBackgroundColor(KTStyle::chatPanelGrey());
        more->setAutoresizingMask(FlexibleTopMargin);
        m_moreView = more;
        m_ownViews.append(m_moreView);
    }
    if (!m_faceView) {
        auto* face = new DXFaceView(QRectF(0, kStripHeight, w, kFacePanelHeight));
        face->setDelegate(this);
        face->setBackgroundColor(KTStyle::chatPanelGrey());
        face->setAutoresizingMask(FlexibleTopMargin);
        m_faceView = face;
        m_ownViews.append(m_faceView);
    }
    if (!m_recordView) {
        m_recordView = new DXRecordView(QRectF(90, 120, 140, 170));
        m_ownViews.append(m_recordView);
    }

    // The starting point for willShowInputTextViewToHeight, which moves the frame by the
    // difference from this value.
    m_previousTextViewContentHeight = getTextViewContentH(m_inputTextView);
}

// Covers just the strip, while setBackgroundImage fills the whole toolbar behind it, the room for
// a panel included.
void DXMessageToolBar::setToolbarBackgroundImage(const kit::Image& image)
{
    m_toolbarBackgroundImage = image;
    m_toolbarBackgroundImageView->setImage(image);
}

void DXMessageToolBar::setBackgroundImage(const kit::Image& image)
{
    m_backgroundImage = image;
    m_backgroundImageView->setImage(image);
}

// Made hidden on first use, as a child of the toolbar.
kit::View* DXMessageToolBar::faileTextView()
{
    if (!m_faileTextView) {
        m_faileTextView = new kit::View(this);
        m_faileTextView->setBackgroundColor(Qt::transparent);
        m_faileTextView->hide();
    }
    return m_faileTextView;
}

// Made on first use and owned by the toolbar, so callers must not delete it.
KTAudioPlaySound* DXMessageToolBar::audioPlaySound()
{
    if (!m_audioPlaySound)
        m_audioPlaySound = std::make_unique<KTAudioPlaySound>();
    return m_audioPlaySound.get();
}

// --- layout ---------------------------------------------------------------------------

double DXMessageToolBar::getTextViewContentH(kit::TextView* textView) const
{
    // Measured at the field's present width and rounded up to whole points; null gives 0, which
    // the caller's clamp raises to the minimum.
    return textView ? std::ceil(textView->sizeThatFits(textView->frame().size()).height()) : 0;
}

void DXMessageToolBar::willShowInputTextViewToHeight(double toHeight)
{
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires, even if the configured maximum is under 36.
    toHeight = std::clamp(toHeight, kMinInputHeight, std::max(kMinInputHeight, m_maxTextInputViewHeight));
    if (toHeight == m_previousTextViewContentHeight)
        return;
    // Growing from 36 to 55 gives d = 19: the top edge moves up by 19 while the bottom stays, and
    // the strip becomes 19 taller. A negative d shrinks both the same way.
    const double d = toHeight - m_previousTextViewContentHeight;
    QRectF f = frame();
    f.setTop(f.top() - d);
    setFrame(f);
    QRectF strip = m_toolbarView->frame();
    strip.setHeight(strip.height() + d);
    m_toolbarView->setFrame(strip);
    m_previousTextViewContentHeight = toHeight;
    // Reported after both frames are set, so the delegate can lay out the list against the final
    // height.
    if (responds(DXMessageToolBarDelegate::DidChangeFrameToHeight))
        delegate()->didChangeFrameToHeight(frame().height());
}

void DXMessageToolBar::willShowBottomHeight(double bottomHeight)
{
    const QRectF old = frame();
    // The bottom edge stays where it is. A bar at y 400 with a strip 60 high ends at 460; an
    // 80-point panel makes it 140 high at y 320, which still ends at 460.
    const double h = m_toolbarView->frame().height() + bottomHeight;
    const QRectF f(old.x(), old.y() + old.height() - h, old.width(), h);
    // Nothing is below the strip and nothing is asked for, so the delegate is not told of a change
    // that did not happen.
    if (bottomHeight == 0 && old.height() == m_toolbarView->frame().height())
        return;
    m_isShowButtomView = bottomHeight != 0;
    setFrame(f);
    if (responds(DXMessageToolBarDelegate::DidChangeFrameToHeight))
        delegate()->didChangeFrameToHeight(h);
}

// Swaps the view below the strip; null closes it. The two panels replace each other here, and
// m_activityButtomView remembers the one in place.
void DXMessageToolBar::willShowBottomView(kit::View* bottomView)
{
    if (bottomView)
        bottomView->setBackgroundColor(Qt::white);
    // Must come before the swap: otherwise the removal further down would take off the very view
    // just added.
    if (bottomView == m_activityButtomView)
        return;
    willShowBottomHeight(bottomView ? bottomView->frame().height() : 0);
    if (bottomView) {
        QRectF f = bottomView->frame();
        // Placed right under the strip at its current height, which may have grown with several
        // lines of text.
        f.moveTop(m_toolbarView->frame().bottom());
        bottomView->setFrame(f);
        addSubview(bottomView);
        bottomView->show();
    }
    // The old panel loses its parent here, which is why the destructor has to look for parentless
    // views in m_ownViews.
    if (m_activityButtomView)
        m_activityButtomView->removeFromSuperview();
    m_activityButtomView = bottomView;
}

void DXMessageToolBar::willShowKeyboardFromFrame(const QRectF& beginFrame, const QRectF& toFrame)
{
    const double screenHeight = kit::Screen::mainScreen().bounds().height();
    // A keyboard that starts at the screen's bottom edge is rising. It takes the panel's room, so
    // the panel is removed and forgotten; otherwise a later request for the same panel would
    // return early.
    if (beginFrame.y() == screenHeight) {
        willShowBottomHeight(toFrame.height());
        if (m_activityButtomView)
            m_activityButtomView->removeFromSuperview();
        m_activityButtomView = nullptr;
    } else if (toFrame.y() == screenHeight) {
        willShowBottomHeight(0);
    } else {
        // The keyboard stays up but changes its frame, for example for another input method, so
        // only the room below follows.
        willShowBottomHeight(toFrame.height());
    }
}

void DXMessageToolBar::keyboardWillChangeFrame(const kit::Notification& notification)
{
    const QRectF end = notification.userInfo.value(kit::UIKeyboardFrameEndUserInfoKey).toRectF();
    const QRectF begin = notification.userInfo.value(kit::UIKeyboardFrameBeginUserInfoKey).toRectF();
    const double duration =
        notification.userInfo.value(kit::UIKeyboardAnimationDurationUserInfoKey).toDouble();
    const int curve = notification.userInfo.value(kit::UIKeyboardAnimationCurveUserInfoKey).toInt();
    // The toolbar moves with the keyboard's own duration and curve; the shift by 16 puts the curve
    // into the option bits that hold it. The block captures locals by reference, so it has to run
    // before this method returns.
    kit::animate(
        duration, [&] { willShowKeyboardFromFrame(begin, end); }, {}, 0,
        (curve << 16) | kit::AnimationOptionBeginFromCurrentState);
}

// --- modes ----------------------------------------------------------------------------

void DXMessageToolBar::showRecordButton(bool show)
{
    kit::animate(0.2, [&] {
        m_recordButton->setHidden(!show);
        m_inputTextView->setHidden(show);
    });
}

void DXMessageToolBar::buttonAction(kit::Button* sender)
{
    // The three switches and the text field are null until setupSubviews has run.
    if (!sender || !m_built)
        return;
    // Toggled first, so everything below acts on the new state: selected means the mode was just
    // opened.
    sender->setSelected(!sender->isSelected());
    const bool selected = sender->isSelected();
    switch (sender->tag()) {
        case 2:
        case 1: {
            // Tags 2 and 1 share this branch; opening one panel switches the other's button off.
            kit::Button* other = sender->tag() == 2 ? m_faceButton : m_moreButton;
            kit::View* panel = sender->tag() == 2 ? m_moreView : m_faceView;
            if (selected) {
                other->setSelected(false);
                // In record mode the keyboard is already down, so only that button is reset.
                // Otherwise the keyboard is dismissed before the panel takes its place.
                if (m_styleChangeButton->isSelected())
                    m_styleChangeButton->setSelected(false);
                else
                    m_inputTextView->resignFirstResponder();
                willShowBottomView(panel);
                showRecordButton(false);
            } else if (sender->tag() == 2) {
                // A second tap on the more button goes back to typing; as the keyboard rises,
                // willShowKeyboardFromFrame takes the panel off.
                m_styleChangeButton->setSelected(false);
                m_inputTextView->becomeFirstResponder();
            } else if (!m_styleChangeButton->isSelected()) {
                m_inputTextView->becomeFirstResponder();
            } else {
                willShowBottomView(nullptr);
            }
            break;
        }
        case 0:
            if (selected) {
                // Voice mode closes a panel and drops the typed text. The explicit
                // textViewDidChange brings the strip back to its one-line height and tells the
                // delegate about the empty text.
                m_faceButton->setSelected(false);
                m_moreButton->setSelected(false);
                willShowBottomView(nullptr);
                m_inputTextView->setText(QString());
                textViewDidChange(m_inputTextView);
                m_inputTextView->resignFirstResponder();
            } else {
                m_inputTextView->becomeFirstResponder();
            }
            // Runs in both directions: leaving voice mode brings the text field back in the
            // button's place.
            showRecordButton(selected);
            if (responds(DXMessageToolBarDelegate::DidStyleChangeToRecord))
                delegate()->didStyleChangeToRecord(selected);
            break;
        default:
            break;
    }
}

// Besides the keyboard this closes an open panel and resets its button. Voice mode is kept, since
// the style button is not touched.
bool DXMessageToolBar::endEditing(bool force)
{
    const bool result = kit::View::endEditing(force);
    if (m_built) {
        m_faceButton->setSelected(false);
        m_moreButton->setSelected(false);
    }
    willShowBottomView(nullptr);
    return result;
}

// --- text -----------------------------------------------------------------------------

bool DXMessageToolBar::textViewShouldBeginEditing(kit::TextView*)
{
    if (responds(DXMessageToolBarDelegate::InputTextViewWillBeginEditing))
        delegate()->inputTextViewWillBeginEditing(m_inputTextView);
    m_faceButton->setSelected(false);
    m_styleChangeButton->setSelected(false);
    m_moreButton->setSelected(false);
    return true;
}

void DXMessageToolBar::textViewDidBeginEditing(kit::TextView*)
{
    if (responds(DXMessageToolBarDelegate::InputTextViewDidBeginEditing))
        delegate()->inputTextViewDidBeginEditing(m_inputTextView);
}

void DXMessageToolBar::textViewDidChange(kit::TextView*)
{
    if (responds(DXMessageToolBarDelegate::InputTextViewDidChange))
        delegate()->inputTextViewDidChange(m_inputTextView);
    // The delegate hears of the text first and of a changed height after that.
    willShowInputTextViewToHeight(getTextViewContentH(m_inputTextView));
}

void DXMessageToolBar::cutToLimit()
{
    // The limit counts UTF-16 units; a cut through an emoji keeps 199 instead.
    m_inputTextView->setText(kit::Strings::cut(m_inputTextView->text(), kTextLimit));
}

void DXMessageToolBar::sendText(const QString& text)
{
    // Calls the delegate unchecked, so callers must test responds(DidSendText) first. The field is
    // emptied after the text was handed over, and the strip returns to one line.
    delegate()->didSendText(text);
    m_inputTextView->setText(QString());
    willShowInputTextViewToHeight(getTextViewContentH(m_inputTextView));
}

bool DXMessageToolBar::shouldChangeTextInRange(kit::TextView*, kit::TextRange, const QString& text)
{
    // Only a lone line break counts as the return key; inserted text that has one among other
    // characters goes in unchanged.
    if (text != QLatin1String("\n"))
        return true;
    // The return key sends; its line break never goes into the text.
    onClickSendMessageSet();
    return false;
}

// The return key and the send button both end here. Blank text brings an alert and is cleared; up
// to 200 units are sent as typed, outer spaces included; longer text is only cut, so 205 units
// become 200 and a second press sends them.
void DXMessageToolBar::onClickSendMessageSet()
{
    const QString current = m_inputTextView->text();
    if (current.trimmed().isEmpty()) {
        (new kit::SystemAlert(QString(), QStringLiteral("发送消息不能为空!"), nullptr, QStringLiteral("确定"),
                              {}))
            ->show();
        m_inputTextView->setText(QString());
    } else if (current.size() <= kTextLimit) {
        // If the delegate does not take texts, the field keeps what was typed.
        if (responds(DXMessageToolBarDelegate::DidSendText))
            sendText(current);
    } else {
        cutToLimit();
    }
}

void DXMessageToolBar::sendButtonActive(kit::Button*)
{
    onClickSendMessageSet();
}

void DXMessageToolBar::textViewEditChanged()
{
    // While an input method composes (pinyin, say) the text is not final: it is cut once
    // the composition is committed.
    if (m_inputTextView->hasMarkedText())
        return;
    if (m_inputTextView->text().size() > kTextLimit)
        cutToLimit();
}

void DXMessageToolBar::selectedFacialView(const QString& str, bool isDelete)
{
    QString text = m_inputTextView->text();
    if (text.size() >= kTextLimit)
        return;
    // An empty string counts as a delete as well.
    if (isDelete || str.isEmpty()) {
        auto* face = qobject_cast<DXFaceView*>(m_faceView);
        // Two units go when they form a face of the panel or a surrogate pair, otherwise one: a
        // letter followed by such an emoji is three units long and becomes one.
        if (text.size() >= 2 && face && face->stringIsFace(text.right(2)))
            text.chop(2);
        else if (text.size() >= 2 && text.back().isLowSurrogate() &&
                 text.at(text.size() - 2).isHighSurrogate())
            text.chop(2);  // an emoji that is not the panel's still goes whole
        else if (!text.isEmpty())
            text.chop(1);
    } else {
        text += str;
    }
    m_inputTextView->setText(text);
    // Called by hand after setText so that the delegate and the strip's height follow the new
    // text.
    textViewDidChange(m_inputTextView);
}

// Unlike onClickSendMessageSet, an empty field is passed over without an alert.
void DXMessageToolBar::sendFace()
{
    const QString current = m_inputTextView->text();
    if (current.size() > kTextLimit) {
        cutToLimit();
    } else if (!current.isEmpty() && responds(DXMessageToolBarDelegate::DidSendText)) {
        sendText(current);
    }
}

// --- hold to talk ---------------------------------------------------------------------

void DXMessageToolBar::recordButtonTouchDown()
{
    // The cue, the overlay and the delegate come first, then the counters start from zero, so each
    // press gets its full time.
    playCue(kKTAudioSoundBegin);
    if (auto* record = qobject_cast<DXRecordView*>(m_recordView))
        record->recordButtonTouchDown();
    if (responds(DXMessageToolBarDelegate::DidStartRecordingVoiceAction))
        delegate()->didStartRecordingVoiceAction(m_recordView);
    m_tempStr = 0;
    m_tenCountDown = 10;
    // A timer left from an earlier press is stopped, or two would advance the same counters.
    if (m_timer)
        m_timer->invalidate();
    m_timer = kit::Timer::scheduled(
        1.0, true, [this] { setVoiceTick(); }, this);
}

// Runs once a second. The first 49 ticks only count; ticks 50 to 59 take m_tenCountDown from 10 to
// 0, and tick 60 finds it at 0 and finishes the recording as a release would.
void DXMessageToolBar::setVoiceTick()
{
    m_tempStr += 1;
    if (m_tempStr < 50)
        return;
    if (m_tenCountDown <= 0)
        recordButtonTouchUpInside();
    else
        m_tenCountDown -= 1;
}

void DXMessageToolBar::recordButtonTouchUpInside()
{
    // After the 60-second finish the touch still down ends without effect.
    if (!m_timer)
        return;
    // The overlay and the delegate are told before timerDel, which takes the overlay off the
    // screen and clears the timer, so a second release returns at the check above.
    playCue(kKTAudioSoundEnd);
    if (auto* record = qobject_cast<DXRecordView*>(m_recordView))
        record->recordButtonTouchUpInside();
    if (responds(DXMessageToolBarDelegate::DidFinishRecoingVoiceAction))
        delegate()->didFinishRecoingVoiceAction(m_recordView);
    timerDel();
}

// Cancels instead of finishing: no end cue plays, and the delegate gets the cancel call. A
// recording already ended by the time limit is ignored.
void DXMessageToolBar::recordButtonTouchUpOutside()
{
    if (!m_timer)
        return;
    if (responds(DXMessageToolBarDelegate::DidCancelRecordingVoiceAction))
        delegate()->didCancelRecordingVoiceAction(m_recordView);
    if (auto* record = qobject_cast<DXRecordView*>(m_recordView))
        record->recordButtonTouchUpOutside();
    timerDel();
}

void DXMessageToolBar::recordDragOutside()
{
    if (auto* record = qobject_cast<DXRecordView*>(m_recordView))
        record->recordButtonDragOutside();
    if (responds(DXMessageToolBarDelegate::DidDragOutsideAction))
        delegate()->didDragOutsideAction(m_recordView);
}

void DXMessageToolBar::recordDragInside()
{
    if (auto* record = qobject_cast<DXRecordView*>(m_recordView))
        record->recordButtonDragInside();
    if (responds(DXMessageToolBarDelegate::DidDragInsideAction))
        delegate()->didDragInsideAction(m_recordView);
}

// Ends the press without a cue and without telling the delegate, so a caller has to deal with the
// recorded sound itself. It has no timer check and may run when nothing is being recorded.
void DXMessageToolBar::cancelTouchRecord()
{
    if (auto* record = qobject_cast<DXRecordView*>(m_recordView))
        record->recordButtonTouchUpInside();
    timerDel();
}

void DXMessageToolBar::timerDel()
{
    // The overlay may not be on any view, so its parent is checked first. Once removed it is kept
    // for the next press.
    if (m_recordView && m_recordView->parentWidget())
        m_recordView->removeFromSuperview();
    if (m_timer)
        m_timer->invalidate();
    // A null timer is what tells the release handlers that no recording is running.
    m_timer.reset();
}
