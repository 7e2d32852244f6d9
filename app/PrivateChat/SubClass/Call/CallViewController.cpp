/*
 * Runs one call screen from construction to dismissal. The constructor registers for call and
 * phone events, viewDidLoad() builds the controls and, for video, the KTCallVideo; from then on
 * callSessionStatusChanged() drives the state, sending a connected call to connected(), an ended
 * one to _close() and a failed one to an alert whose button closes the screen. The user's actions
 * address the call by m_sessionId, which stays valid after m_callSession is dropped. Closing
 * happens once, guarded by m_closed, and the dismissal itself waits for the next turn.
 */
#include "PrivateChat/SubClass/Call/CallViewController.h"

#include "Common/KTStyle.h"
#include "Common/UIViewController+HUD.h"
#include "PrivateChat/SubClass/Call/KTCallResources.h"
#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/device/CallCenter.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

#include <QCoreApplication>

namespace {

// Marks the failure alert, so that clickedButtonAtIndex() ends the call for that alert alone.
constexpr int kFailureAlertTag = 100;

QString callText(const char* key)
{
    return kit::localized(QString::fromLatin1(key));
}

kit::CallManager* callManager()
{
    return kit::Messaging::sharedInstance().callManager();
}

// The phone's call observer: one for the process, replaced by each new call screen.
QPointer<kit::CallCenter>& callCenterSlot()
{
    // The QPointer turns null if the application destroys the observer first, so the delete in the
    // constructor can't hit a dangling pointer.
    static QPointer<kit::CallCenter> slot;
    return slot;
}

// A null parent is allowed: the silence and speaker labels start without one and get it at the end
// of _setupSubviews().
kit::Label* makeLabel(const QRectF& frame, const QFont& font, QWidget* parent, const char* name)
{
    auto* label = new kit::Label(frame, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(kit::TextAlignment::Center);
    return label;
}

}  // namespace

// The chatter and the session id are copied out, empty for a null session, because m_callSession
// is reset on closing while the record and the end requests still need them.
CallViewController::CallViewController(const kit::CallSessionPtr& session, bool isIncoming)
    : m_callSession(session),
      m_isIncoming(isIncoming),
      m_chatter(session ? session->sessionChatter : QString()),
      m_sessionId(session ? session->sessionId : QString()),
      m_record(m_chatter)
{
    connect(&m_clock, &KTCallClock::ticked, this,
            [this](int seconds) { m_timeLabel->setText(KTCallClock::text(seconds)); });
    // The registration is undone in _close() and also in the destructor, which covers a screen
    // destroyed without having closed.
    if (kit::CallManager* manager = callManager()) {
        manager->removeDelegate(this);
        manager->addDelegate(this);
    }
    // The previous screen's observer goes before the new one is made, so a phone call is reported
    // to the newest screen only.
    delete callCenterSlot().data();
    auto* centre = new kit::CallCenter(QCoreApplication::instance());
    // The observer belongs to the application and can outlive this screen, so its handler holds a
    // guarded pointer and checks it before use.
    QPointer<CallViewController> self(this);
    centre->setCallEventHandler([self](kit::CallCenter::CallState state) {
        if (self && state == kit::CallCenter::CallState::Incoming)
            self->phoneCallIncoming();
    });
    callCenterSlot() = centre;
}

CallViewController::~CallViewController()
{
    // Nothing here relies on _close() having run: the video, the clock, the ring and the delegate
    // registration are each ended again.
    m_video.reset();
    m_clock.stop();
    m_audio.stopRing();
    if (kit::CallManager* manager = callManager())
        manager->removeDelegate(this);
}

void CallViewController::viewDidLoad()
{
    KTCallResources::load();
    // Must come before the rest, which uses the labels, the buttons and the frames of both control
    // areas.
    _setupSubviews();
    m_nameLabel->setText(m_chatter);
    if (m_callSession && m_callSession->type == kit::CallSessionType::Video) {
        // The two edges tell the video side where the controls end: the status label's bottom is
        // 20 + 20 = 40, and the action area's top is H - 180, or 300 on a 480 high screen.
        m_video = std::make_unique<KTCallVideo>(view(), callManager(), m_statusLabel->frame().bottom(),
                                                m_actionView->frame().top());
        m_video->startCapture();
        kit::addGestureRecognizer(view(), tapRecognizer());
        // Both areas were created before the video side received view(), so views added there
        // would lie over them; raising puts the controls back on top.
        m_topView->raise();
        m_actionView->raise();
        m_callSession->displayView = m_video->remoteView();
    }
    // An incoming call offers a choice, while an outgoing one can only be hung up; mute and
    // loudspeaker wait for connected().
    if (m_isIncoming) {
        m_statusLabel->setText(callText("call.waiting"));
        showActions({m_rejectButton, m_answerButton});
    } else {
        m_statusLabel->setText(callText("call.connecting"));
        showActions({m_hangupButton});
    }
}

void CallViewController::_setupSubviews()
{
    if (kit::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true);
    setEdgesForExtendedLayout(0);
    view()->setBackgroundColor(Qt::white);
    const double W = view()->bounds().width(), H = view()->bounds().height();

    auto* background = new kit::ImageView(QRectF(0, 0, W, H), view());
    background->setImage(kit::Image::named(QStringLiteral("callBg.png")));
    background->setContentMode(kit::ContentMode::ScaleToFill);

    m_topView = new kit::View(QRectF(0, 0, W, 150), view());
    m_topView->setBackgroundColor(Qt::transparent);
    m_statusLabel =
        makeLabel(QRectF(10, 20, W - 20, 20), KTStyle::callStatusFont(), m_topView, "statusLabel");
    m_timeLabel = makeLabel(QRectF(0, 40, W, 15), KTStyle::callTimeFont(), m_topView, "timeLabel");
    auto* headerImageView = new kit::ImageView(QRectF((W - 50) / 2, 60, 50, 50), m_topView);
    headerImageView->setImage(kit::Image::named(QStringLiteral("DefaultHeadImage")));
    m_nameLabel = makeLabel(QRectF(0, 115, W, 20), KTStyle::callNameFont(), m_topView, "nameLabel");

    m_actionView = new kit::View(QRectF(0, H - 180, W, 180), view());
    m_actionView->setBackgroundColor(Qt::transparent);

    // Builds an image button with a normal and a selected picture. It only sets the look and the
    // action; the selected state is flipped by the action itself.
    auto toggle = [this](const QRectF& frame, const char* image, const char* selected, const char* name,
                         void (CallViewController::*action)()) {
        auto* button = kit::Button::buttonWithType(kit::Button::Custom);
        button->setObjectName(QString::fromLatin1(name));
        button->setFrame(frame);
        button->setImage(kit::Image::named(QString::fromLatin1(image)));
        button->setImage(kit::Image::named(QString::fromLatin1(selected)), kit::ControlStateSelected);
        button->addTarget(this, action, kit::ControlEventTouchUpInside);
        return button;
    };
    // Each toggle is centred in its half of the width: for W = 320 the left one starts at (160 -
    // 40) / 2 = 60 and the right one at 160 + 60 = 220.
    m_silenceButton = toggle(QRectF((W / 2 - 40) / 2, 20, 40, 40), "call_silence", "call_silence_h",
                             "silenceButton", &CallViewController::silenceAction);
    m_silenceLabel =
        makeLabel(QRectF(30, 65, W / 2 - 60, 20), KTStyle::callControlFont(), nullptr, "silenceLabel");
    m_silenceLabel->setText(callText("call.silence"));
    m_speakerOutButton = toggle(QRectF(W / 2 + (W / 2 - 40) / 2, 20, 40, 40), "call_out", "call_out_h",
                                "speakerOutButton", &CallViewController::speakerOutAction);
    m_speakerOutLabel = makeLabel(QRectF(W / 2 + 30, 65, W / 2 - 60, 20), KTStyle::callControlFont(), nullptr,
                                  "speakerOutLabel");
    m_speakerOutLabel->setText(callText("call.speaker"));

    auto titled = [this](const QRectF& frame, const char* title, const char* name,
                         void (CallViewController::*action)()) {
        auto* button = kit::Button::buttonWithType(kit::Button::Custom);
        button->setObjectName(QString::fromLatin1(name));
        button->setFrame(frame);
        button->setTitle(callText(title));
        button->setTitleColor(Qt::white);
        button->setBackgroundColor(KTStyle::callButtonRed());
        button->addTarget(this, action, kit::ControlEventTouchUpInside);
        return button;
    };
    // These frames are relative to the action area, not the screen: y = 115 lands at H - 180 +
    // 115, which is 415 on a 480 high screen.
    m_rejectButton = titled(QRectF((W / 2 - 100) / 2, 115, 100, 40), "call.reject", "rejectButton",
                            &CallViewController::rejectAction);
    m_answerButton = titled(QRectF(W / 2 + (W / 2 - 100) / 2, 115, 100, 40), "call.answer", "answerButton",
                            &CallViewController::answerAction);
    m_hangupButton = titled(QRectF((W - 200) / 2, 115, 200, 40), "call.hangup", "hangupButton",
                            &CallViewController::hangupAction);
    // Kept by the screen while not in the action area.
    for (QWidget* control : {static_cast<QWidget*>(m_silenceButton), static_cast<QWidget*>(m_silenceLabel),
                             static_cast<QWidget*>(m_speakerOutButton),
                             static_cast<QWidget*>(m_speakerOutLabel), static_cast<QWidget*>(m_rejectButton),
                             static_cast<QWidget*>(m_answerButton), static_cast<QWidget*>(m_hangupButton)}) {
        control->setParent(view());
        control->hide();
    }
}

void CallViewController::showActions(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        // Moves the control out of view(), where _setupSubviews() parked it hidden, which is why
        // it also has to be shown.
        m_actionView->addSubview(control);
        control->show();
    }
}

void CallViewController::callSessionStatusChanged(const kit::CallSessionPtr& session,
                                                  kit::CallStatusChangedReason reason,
                                                  const kit::OptionalError& error)
{
    // Sessions are matched by id, not by pointer. After _close() m_callSession is null, so late
    // statuses of a finished call stop here too.
    if (!m_callSession || !session || session->sessionId != m_callSession->sessionId)
        return;
    UIViewControllerHUD::hideHud(this);
    // Any status of this call ends the ring, including a failure or a hang-up by the peer before
    // an answer.
    m_audio.stopRing();
    // Set before the error branch returns, so a failure stops the sending of frames as well.
    if (m_video)
        m_video->setConnected(!error && session->status == kit::CallSessionStatus::Connected);
    // A failure doesn't close the screen here: it stays, with the outcome already recorded, until
    // the alert's button reaches clickedButtonAtIndex().
    if (error) {
        m_statusLabel->setText(callText("call.connectFailed"));
        m_record.insert(callText("call.failed"));
        auto* alert = new kit::SystemAlert(callText("error"), error->description, this, callText("ok"), {});
        alert->setTag(kFailureAlertTag);
        alert->show();
        return;
    }
    if (session->status == kit::CallSessionStatus::Disconnected) {
        m_statusLabel->setText(callText("call.suspended"));
        // The reason and the seconds talked together pick the text of the record.
        m_record.insert(callText(KTCallRecord::endedKey(reason, m_clock.seconds())));
        _close();
    } else if (session->status == kit::CallSessionStatus::Connected) {
        connected();
    }
}

void CallViewController::connected()
{
    // m_callSession needs no null check because the only caller, callSessionStatusChanged(), has
    // already made it.
    switch (m_callSession->connectType) {
        case kit::CallConnectType::Direct:
            m_statusLabel->setText(callText("call.speak.direct"));
            break;
        case kit::CallConnectType::Relay:
            m_statusLabel->setText(callText("call.speak.relay"));
            break;
        default:
            m_statusLabel->setText(callText("call.speak"));
            break;
    }
    m_clock.start();
    if (m_isIncoming) {
        // Reject and answer must leave before hang up enters, since they share its row: for W =
        // 320 they span 30 to 130 and 190 to 290, and hang up spans 60 to 260. An outgoing call
        // already shows hang up from viewDidLoad().
        for (kit::Button* button : {m_rejectButton, m_answerButton}) {
            button->hide();
            button->setParent(view());
            button->hide();
        }
        showActions({m_hangupButton});
    }
    showActions({m_silenceButton, m_silenceLabel, m_speakerOutButton, m_speakerOutLabel});
    if (m_video && isShowCallInfo())
        m_video->showStatistics();
}

void CallViewController::clickedButtonAtIndex(kit::SystemAlert* alert, int)
{
    // m_closed matters here because the call may have ended, for instance through a phone call,
    // while the alert was still open.
    if (alert->tag() != kFailureAlertTag || m_closed)
        return;
    if (kit::CallManager* manager = callManager())
        manager->asyncEndCall(m_sessionId, kit::CallStatusChangedReason::Null);
    m_callSession.reset();
    _close();
}

void CallViewController::rejectAction()
{
    if (m_closed)
        return;
    m_clock.stop();
    m_audio.stopRing();
    UIViewControllerHUD::showHint(this, callText("call.rejected"));
    // The screen closes at once only if the request returns true; otherwise it stays open and
    // closes when a disconnected status arrives.
    if (callManager()->asyncEndCall(m_sessionId, kit::CallStatusChangedReason::Reject))
        _close();
}

void CallViewController::answerAction()
{
    if (m_closed)
        return;
    UIViewControllerHUD::showHint(this, callText("call.init"));
    // The ring ends before the audio is taken for talking, and the answer goes out last. The
    // buttons stay as they are until the connected status brings connected().
    m_audio.stopRing();
    m_audio.takeForTalk();
    callManager()->asyncAnswerCall(m_sessionId);
}

void CallViewController::hangupAction()
{
    if (m_closed)
        return;
    // The peer's picture and the statistics go at once, ahead of the end request; the rest of the
    // video side is stopped in _close().
    if (m_video) {
        m_video->hideRemote();
        m_video->stopStatistics();
    }
    m_clock.stop();
    m_audio.stopRing();
    UIViewControllerHUD::showHint(this, callText("call.dealloc"));
    // The audio is given back before the request, so this happens whatever the request returns.
    m_audio.giveBack();
    if (callManager()->asyncEndCall(m_sessionId, kit::CallStatusChangedReason::Hangup))
        _close();
}

void CallViewController::silenceAction()
{
    // Flipped first and read afterwards, so the manager receives the new state: the first tap
    // sends true.
    m_silenceButton->setSelected(!m_silenceButton->isSelected());
    callManager()->markCallSession(m_sessionId, m_silenceButton->isSelected());
}

void CallViewController::speakerOutAction()
{
    // Selected: the loudspeaker is on.
    m_audio.setLoudspeaker(!m_speakerOutButton->isSelected());
    // Flipped only after the call above has used the old state: an unselected button asks for the
    // loudspeaker and then becomes selected. Swapping the two lines would invert the request.
    m_speakerOutButton->setSelected(!m_speakerOutButton->isSelected());
}

void CallViewController::phoneCallIncoming()
{
    if (m_closed)
        return;
    KT_LOG(QStringLiteral("Call is incoming"));
    m_clock.stop();
    m_audio.stopRing();
    // Unlike in hangupAction(), the result is ignored: the phone call takes over, so the screen
    // closes in either case.
    callManager()->asyncEndCall(m_sessionId, kit::CallStatusChangedReason::Hangup);
    _close();
}

kit::TapGestureRecognizer* CallViewController::tapRecognizer()
{
    // Created on first use and reused, so the tap action is added once per recognizer; the
    // QPointer leads to a new one if the old has been destroyed.
    if (!m_tapRecognizer) {
        m_tapRecognizer = new kit::TapGestureRecognizer(this);
        m_tapRecognizer->addTarget(this, &CallViewController::viewTapAction);
    }
    return m_tapRecognizer;
}

// A video call's tap: the controls go or come back, and the statistics follow their edge.
void CallViewController::viewTapAction()
{
    m_topView->setHidden(!m_topView->isHidden());
    m_actionView->setHidden(!m_actionView->isHidden());
    // On a 480 high view the edge passed on is 480 with the controls hidden and 300 with them
    // shown. It is read after the toggle, so it reflects the new state.
    if (m_video)
        m_video->placeStatistics(m_actionView->isHidden() ? view()->bounds().height()
                                                          : m_actionView->frame().top());
}

void CallViewController::_close()
{
    // One close per call: what comes after it (a late status, the failure alert's button,
    // a phone call) finds nothing to do.
    if (m_closed)
        return;
    // Set before the cleanup, so a call that comes back in while it runs returns at once.
    m_closed = true;
    m_callSession.reset();
    UIViewControllerHUD::hideHud(this);
    m_clock.stop();
    // The video side stops now instead of on the next turn, so the camera doesn't run on until the
    // dismissal.
    if (m_video)
        m_video->stop();
    // _close() can be reached from inside the call manager's own callback, so removing the
    // delegate and dismissing the screen wait until that callback has returned.
    kit::onNextTurn(this, [this] {
        KTCallAudio::release();
        if (kit::CallManager* manager = callManager())
            manager->removeDelegate(this);
        // Posted before the dismissal is requested, so observers hear of the close first.
        kit::NotificationCenter::defaultCenter().post(kCallControllerCloseNotification);
        dismissViewControllerAnimated(true);
    });
}
