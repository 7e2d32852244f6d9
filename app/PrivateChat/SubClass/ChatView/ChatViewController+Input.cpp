/*
 * Handles what the user does in the toolbar and the more panel, and passes the result on to the
 * conversation's send methods. Text, finished recordings and picked photos each ask
 * sendGateAllows() just before sending and show the alert when it refuses. Recording runs through
 * the shared device manager and answers later, so its callbacks check that the screen still
 * exists. Opening a picker marks the conversation invisible, and both picker callbacks have to
 * undo that. Calls are only announced by notification.
 */
#include "ChatViewController.h"

#include "Common/KTUtility.h"
#include "Common/UIViewController+HUD.h"
#include "KTChatMemento.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/media/AudioSession.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/EditMenu.h"
#include "kit/ui/NavigationController.h"

#include <QFile>
#include <QRandomGenerator>

// The toolbar's and the more panel's callbacks: typed text, voice recording, photos,
// the location screen and the call actions.

bool ChatViewController::respondsTo(DXMessageToolBarDelegate::Method method) const
{
    // A callback missing from this list is reported as not handled, so a newly implemented toolbar
    // method needs its case here too.
    switch (method) {
        case DidChangeFrameToHeight:
        case InputTextViewWillBeginEditing:
        case InputTextViewDidChange:
        case DidSendText:
        case DidStartRecordingVoiceAction:
        case DidCancelRecordingVoiceAction:
        case DidFinishRecoingVoiceAction:
            return true;
        default:
            return false;
    }
}

void ChatViewController::didChangeFrameToHeight(double toHeight)
{
    kit::TableView* table = tableView();
    const QRectF frame = table->frame();
    // The table takes whatever the toolbar leaves, from the top of the view: a view 568 high with
    // a toolbar of 46 gives a table of 522.
    const double height = view()->frame().height() - toHeight;
    QPointer<ChatViewController> self(this);
    kit::animate(
        0.3, [table, frame, height] { table->setFrame(QRectF(frame.x(), 0, frame.width(), height)); },
        [self](bool) {
            // The list ends on its last row at the new height too.
            if (self)
                self->scrollViewToBottom(false);
        });
    scrollViewToBottom(false);
}

void ChatViewController::inputTextViewWillBeginEditing(XHMessageTextView*)
{
    if (m_menuController)
        m_menuController->setMenuItems({});
}

void ChatViewController::inputTextViewDidChange(XHMessageTextView* inputTextView)
{
    // Keeps the unsent text as it is typed; didSendText() empties it again. A null text view
    // counts as no text.
    m_chatMessageMeme = inputTextView ? inputTextView->text() : QString();
    KT_LOG_PRIVATE(m_chatMessageMeme);
}

void ChatViewController::didSendText(const QString& text)
{
    // The gate is asked before the text is looked at, so a refusal shows the alert even for an
    // empty text. It also returns before the draft is dropped, so refused text is not lost.
    if (!sendGateAllows()) {
        getKTAlertViewContentText(kKTAlertViewString);
        return;
    }
    if (text.isEmpty())
        return;
    sendTextMessage(text);
    m_chatMessageMeme.clear();
    // The draft goes both from memory and from the store; otherwise text already sent would remain
    // as this conversation's draft.
    KTChatMemento::removeDraft(m_chatter);
}

QString ChatViewController::recordFileName()
{
    // The random part runs from 0 to 99999 and is not padded: a clock value of 1700000000 and a
    // random 42 give "170000000042". It keeps two recordings made at the same clock value from
    // sharing a name, except by rare chance.
    return QStringLiteral("%1%2")
        .arg(qint64(kit::Clock::now()))
        .arg(QRandomGenerator::global()->bounded(100000));
}

// The flag starts as true and is shared with the callback, so an answer that arrives after this
// method returned still has somewhere to write, but no longer changes the result. Below system
// version 7.0 nothing is asked and recording is allowed.
bool ChatViewController::canRecord()
{
    // A refusal counts only when the answer came before the request returned.
    auto granted = std::make_shared<bool>(true);
    if (KTUtility::getSystemVersion() >= 7.0)
        kit::AudioSession::sharedInstance().requestRecordPermission(
            [granted](bool answer) { *granted = answer; });
    return *granted;
}

void ChatViewController::didStartRecordingVoiceAction(kit::View* recordView)
{
    if (!canRecord())
        return;
    // The view is optional: without one the recording starts all the same.
    if (recordView) {
        recordView->setCenter(view()->frame().center());
        view()->addSubview(recordView);
        recordView->show();
        recordView->raise();
    }
    EMCDDeviceManager::sharedInstance().asyncStartRecordingWithFileName(
        recordFileName(), [](const EMError& error) {
            if (error)
                KT_LOG(QStringLiteral("开始录音失败"));
        });
}

void ChatViewController::didCancelRecordingVoiceAction(kit::View*)
{
    EMCDDeviceManager::sharedInstance().cancelCurrentRecording();
}

void ChatViewController::didFinishRecoingVoiceAction(kit::View*)
{
    QPointer<ChatViewController> self(this);
    EMCDDeviceManager::sharedInstance().asyncStopRecordingWithCompletion(
        [self](const QString& recordPath, int aDuration, const EMError& error) {
            if (!self)
                return;
            // Whatever the error was, the user reads that the recording was too short. The record
            // button is off for the second the hint stays up, so that a new recording cannot start
            // under it.
            if (error) {
                UIViewControllerHUD::showHudInView(self, self->view(), QStringLiteral("录音时间太短了"));
                kit::Button* record = self->chatToolBar()->recordButton();
                if (record)
                    record->setEnabled(false);
                kit::after(self, 1.0, [self] {
                    if (!self)
                        return;
                    // The hint and the button are restored together; leaving this callback out
                    // would keep the button disabled.
                    UIViewControllerHUD::hideHud(self);
                    if (kit::Button* button = self->chatToolBar()->recordButton())
                        button->setEnabled(true);
                });
                return;
            }
            const kit::ChatVoice voice{recordPath, QStringLiteral("audio"), aDuration};
            // The gate is asked when the recording has ended, not when it starts, so a refusal
            // means a finished recording is not sent.
            if (!self->sendGateAllows())
                self->getKTAlertViewContentText(kKTAlertViewString);
            else
                self->sendAudioMessage(voice);
        });
}

void ChatViewController::moreViewPhotoAction(DXChatBarMoreView*)
{
    keyBoardHidden();
    kit::ImagePicker* picker = imagePicker();
    picker->setSourceType(kit::ImagePicker::SourceTypePhotoLibrary);
    picker->setMediaTypes({kit::kUTTypeImage});
    presentViewController(picker, true);
    // The picker covers the conversation from here on, and reloadData() neither acknowledges
    // messages nor marks them read while the screen is invisible.
    setIsInvisible(true);
}

void ChatViewController::moreViewTakePicAction(DXChatBarMoreView*)
{
    keyBoardHidden();
    // This check returns before the screen is marked invisible, because no picker callback would
    // come to undo it.
    if (!kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera)) {
        UIViewControllerHUD::showHint(this, QStringLiteral("当前系统不支持拍照"));
        return;
    }
    kit::ImagePicker* picker = imagePicker();
    picker->setSourceType(kit::ImagePicker::SourceTypeCamera);
    picker->setMediaTypes({kit::kUTTypeImage});
    presentViewController(picker, true);
    setIsInvisible(true);
}

void ChatViewController::imagePickerController(kit::ImagePicker* picker, const QVariantMap& info)
{
    // The picker offers still images only, so its movie branch has nothing to convert.
    const QImage image = info.value(kit::UIImagePickerControllerOriginalImage).value<QImage>();
    // The picker is dismissed before the gate is asked, so the alert belongs to the conversation
    // and not to a picker about to go.
    picker->dismissViewControllerAnimated(true);
    if (!sendGateAllows())
        getKTAlertViewContentText(kKTAlertViewString);
    else
        sendImageMessage(image);
    setIsInvisible(false);
}

void ChatViewController::imagePickerControllerDidCancel(kit::ImagePicker* picker)
{
    picker->dismissViewControllerAnimated(true);
    // Cancelling has to restore visibility just as picking does, or messages would stay unread
    // after the picker is gone.
    setIsInvisible(false);
}

void ChatViewController::moreViewLocationAction(DXChatBarMoreView*)
{
    keyBoardHidden();
    auto* location = new LocationViewController;
    // The location screen reports back through its delegate, so this is set before the screen is
    // pushed.
    location->setDelegate(this);
    if (auto* nav = navigationController())
        nav->pushViewController(location, true);
}

void ChatViewController::moreViewAudioCallAction(DXChatBarMoreView*)
{
    keyBoardHidden();
    // The call itself is up to whoever observes this notification. The type tells the two kinds
    // apart: 0 here for audio, 1 in the video action.
    kit::NotificationCenter::defaultCenter().post(
        QStringLiteral("callOutWithChatter"), nullptr,
        {{QStringLiteral("chatter"), m_chatter}, {QStringLiteral("type"), 0}});
}

void ChatViewController::moreViewVideoCallAction(DXChatBarMoreView*)
{
    keyBoardHidden();
    kit::NotificationCenter::defaultCenter().post(
        QStringLiteral("callOutWithChatter"), nullptr,
        {{QStringLiteral("chatter"), m_chatter}, {QStringLiteral("type"), 1}});
}
