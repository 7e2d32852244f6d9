/*
 * Turns what the user does on the toolbar and its panel into sends, recordings, picker pages and
 * calls. The bar and the panel report to this object as their delegate; text, voice and pictures
 * go to the outbox once refusesSend() lets them, and a location reaches it through the location
 * page. m_chatMessageMeme mirrors the text being typed: restoreDraft() fills it when the chat
 * appears, keepDraft() stores it when the chat leaves, and a sent text clears it. The host
 * supplies the controller for presenting pages and is told when the picker covers the chat.
 */
#include "KTChatInput.h"

#include "Common/KTUtility.h"
#include "Common/KTViewController.h"
#include "Common/UIViewController+HUD.h"
#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "KTChatMemento.h"
#include "KTChatMessageList.h"
#include "KTChatOutbox.h"
#include "KTChatScreenHost.h"
#include "LocationViewController.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/media/AudioSession.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"

#include <QRandomGenerator>

KTChatInput::KTChatInput(const QString& chatter, DXMessageToolBar* toolBar, KTChatOutbox* outbox,
                         KTChatMessageList* list, KTChatScreenHost* host, QObject* parent)
    : QObject(parent), m_chatter(chatter), m_toolBar(toolBar), m_outbox(outbox), m_list(list), m_host(host)
{
    toolBar->setDelegate(this);
    if (auto* more = qobject_cast<DXChatBarMoreView*>(toolBar->moreView()))
        more->setDelegate(this);
}

KTChatInput::~KTChatInput()
{
    if (m_toolBar)
        m_toolBar->setDelegate(nullptr);
}

void KTChatInput::restoreDraft()
{
    m_chatMessageMeme.clear();
    if (m_chatter.isEmpty())
        return;
    const QString draft = KTChatMemento::draftForChatter(m_chatter);
    m_toolBar->inputTextView()->setText(draft);
    // Set by hand, so the mirror holds the draft whether or not setText() reports a change.
    m_chatMessageMeme = draft;
}

void KTChatInput::keepDraft()
{
    if (m_chatter.isEmpty())
        return;
    // An emptied field removes the stored draft; otherwise the old text would come back at the
    // next appearance.
    if (!m_chatMessageMeme.isEmpty())
        KTChatMemento::setDraft(m_chatMessageMeme, m_chatter);
    else
        KTChatMemento::removeDraft(m_chatter);
}

void KTChatInput::cancelRecording()
{
    if (m_toolBar)
        m_toolBar->cancelTouchRecord();
}

kit::ImagePicker* KTChatInput::imagePicker()
{
    if (!m_imagePicker) {
        m_imagePicker = new kit::ImagePicker(m_host->chatController());
        m_imagePicker->setModalPresentationStyle(kit::ModalPresentationOverFullScreen);
        m_imagePicker->setDelegate(this);
    }
    return m_imagePicker;
}

bool KTChatInput::respondsTo(DXMessageToolBarDelegate::Method method) const
{
    // Lists the events that have a handler below; an added handler needs its case here, or the
    // answer for it stays false.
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

void KTChatInput::didChangeFrameToHeight(double toHeight)
{
    kit::TableView* table = m_list->table();
    const QRectF frame = table->frame();
    // The table takes what the bar leaves: a view of 600 and a bar of 250 give 350, measured from
    // the top.
    const double height = m_host->chatController()->view()->frame().height() - toHeight;
    QPointer<KTChatInput> self(this);
    kit::animate(
        0.3, [table, frame, height] { table->setFrame(QRectF(frame.x(), 0, frame.width(), height)); },
        [self](bool) {
            // The list ends on its last row at the new height too.
            if (self)
                self->m_list->scrollViewToBottom(false);
        });
    m_list->scrollViewToBottom(false);
}

void KTChatInput::inputTextViewWillBeginEditing(XHMessageTextView*)
{
    m_list->hideMenu();
}

void KTChatInput::inputTextViewDidChange(XHMessageTextView* inputTextView)
{
    m_chatMessageMeme = inputTextView ? inputTextView->text() : QString();
    KT_LOG_PRIVATE(m_chatMessageMeme);
}

void KTChatInput::didSendText(const QString& text)
{
    // A refused text returns before the clearing below, so it survives as a draft.
    if (m_outbox->refusesSend() || text.isEmpty())
        return;
    m_outbox->sendTextMessage(text);
    m_chatMessageMeme.clear();
    KTChatMemento::removeDraft(m_chatter);
}

// Joins the clock's whole part and a random number from 0 to 99999, so two recordings within one
// clock unit rarely share a name: 1000.7 and 42 give 100042.
QString KTChatInput::recordFileName()
{
    return QStringLiteral("%1%2")
        .arg(qint64(kit::Clock::now()))
        .arg(QRandomGenerator::global()->bounded(100000));
}

// The flag is shared with the callback, which may run after this method has returned; a late
// answer then still writes to live memory. Before version 7.0 nothing is asked and the result is
// true.
bool KTChatInput::canRecord()
{
    // A refusal counts only when the answer came before the request returned.
    auto granted = std::make_shared<bool>(true);
    if (KTUtility::getSystemVersion() >= 7.0)
        kit::AudioSession::sharedInstance().requestRecordPermission(
            [granted](bool answer) { *granted = answer; });
    return *granted;
}

void KTChatInput::didStartRecordingVoiceAction(kit::View* recordView)
{
    if (!canRecord())
        return;
    if (recordView) {
        kit::View* view = m_host->chatController()->view();
        recordView->setCenter(view->frame().center());
        view->addSubview(recordView);
        recordView->show();
        recordView->raise();
    }
    EMCDDeviceManager::sharedInstance().asyncStartRecordingWithFileName(
        recordFileName(), [](const EMError& error) {
            if (error)
                KT_LOG(QStringLiteral("开始录音失败"));
        });
}

void KTChatInput::didCancelRecordingVoiceAction(kit::View*)
{
    EMCDDeviceManager::sharedInstance().cancelCurrentRecording();
}

void KTChatInput::didFinishRecoingVoiceAction(kit::View*)
{
    QPointer<KTChatInput> self(this);
    EMCDDeviceManager::sharedInstance().asyncStopRecordingWithCompletion([self](const QString& recordPath,
                                                                                int aDuration,
                                                                                const EMError& error) {
        if (!self)
            return;
        // Every error ends here, with the same notice that the recording was too short. The record
        // button is off for the second the notice stays, so no new recording starts under it.
        if (error) {
            KTViewController* screen = self->m_host->chatController();
            UIViewControllerHUD::showHudInView(screen, screen->view(), QStringLiteral("录音时间太短了"));
            if (kit::Button* record = self->m_toolBar->recordButton())
                record->setEnabled(false);
            kit::after(self, 1.0, [self] {
                if (!self)
                    return;
                UIViewControllerHUD::hideHud(self->m_host->chatController());
                if (kit::Button* button = self->m_toolBar->recordButton())
                    button->setEnabled(true);
            });
            return;
        }
        // Asked after the recording has stopped, so a refusal ends the recording as usual and just
        // keeps it from being sent.
        if (!self->m_outbox->refusesSend())
            self->m_outbox->sendAudioMessage(kit::ChatVoice{recordPath, QStringLiteral("audio"), aDuration});
    });
}

void KTChatInput::presentPicker(kit::ImagePicker::SourceType source)
{
    kit::ImagePicker* picker = imagePicker();
    picker->setSourceType(source);
    picker->setMediaTypes({kit::kUTTypeImage});
    m_host->chatController()->presentViewController(picker, true);
    // The picker lies over the full screen, so the chat beneath may get no viewWillDisappear();
    // the flag is set by hand, and both picker callbacks set it back.
    m_host->setChatInFront(false);
}

void KTChatInput::moreViewPhotoAction(DXChatBarMoreView*)
{
    m_host->hideChatKeyboard();
    presentPicker(kit::ImagePicker::SourceTypePhotoLibrary);
}

void KTChatInput::moreViewTakePicAction(DXChatBarMoreView*)
{
    m_host->hideChatKeyboard();
    if (!kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera)) {
        m_host->chatHint(QStringLiteral("当前系统不支持拍照"));
        return;
    }
    presentPicker(kit::ImagePicker::SourceTypeCamera);
}

void KTChatInput::imagePickerController(kit::ImagePicker* picker, const QVariantMap& info)
{
    // The picker offers still images only, so its movie branch has nothing to convert.
    const QImage image = info.value(kit::UIImagePickerControllerOriginalImage).value<QImage>();
    picker->dismissViewControllerAnimated(true);
    if (!m_outbox->refusesSend())
        m_outbox->sendImageMessage(image);
    m_host->setChatInFront(true);
}

void KTChatInput::imagePickerControllerDidCancel(kit::ImagePicker* picker)
{
    picker->dismissViewControllerAnimated(true);
    m_host->setChatInFront(true);
}

void KTChatInput::moreViewLocationAction(DXChatBarMoreView*)
{
    m_host->hideChatKeyboard();
    auto* location = new LocationViewController;
    // The outbox is the page's delegate, so a chosen place goes to it directly, without passing
    // through this class.
    location->setDelegate(m_outbox);
    if (auto* nav = m_host->chatController()->navigationController())
        nav->pushViewController(location, true);
}

// The chat screen listens for the same notification and takes a filled dictionary as the sign that
// it is being covered, so the payload must not be empty. Type 0 is an audio call, 1 a video call.
void KTChatInput::postCall(int type)
{
    m_host->hideChatKeyboard();
    kit::NotificationCenter::defaultCenter().post(
        QStringLiteral("callOutWithChatter"), nullptr,
        {{QStringLiteral("chatter"), m_chatter}, {QStringLiteral("type"), type}});
}

void KTChatInput::moreViewAudioCallAction(DXChatBarMoreView*)
{
    postCall(0);
}

void KTChatInput::moreViewVideoCallAction(DXChatBarMoreView*)
{
    postCall(1);
}
