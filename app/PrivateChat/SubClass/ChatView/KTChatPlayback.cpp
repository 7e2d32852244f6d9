/*
 * Handles a press on a voice, video or picture bubble: it looks at the download state, fetches
 * what is not there yet, and otherwise reports the message as opened and plays or shows it. Videos
 * and pictures open by themselves when their fetch ends, while a voice needs a second press.
 * Playback runs through two shared objects, the device manager and the read manager, which other
 * code can use too, so their state is checked or reset here instead of assumed. start() must run
 * before sensor and call events arrive, and again after a stop, which gives up the device
 * manager's delegate.
 */
#include "KTChatPlayback.h"

#include "Common/KTApp.h"
#include "Common/KTViewController.h"
#include "Common/UIViewController+HUD.h"
#include "KTChatMessageList.h"
#include "KTChatScreenHost.h"
#include "MessageView/MessageReadManager.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/media/AudioSession.h"
#include "kit/media/VideoPlayerController.h"
#include "kit/messaging/Messaging.h"

#include <QPointer>

namespace {

using KTApp::chatManager;

}  // namespace

KTChatPlayback::KTChatPlayback(KTChatMessageList* list, KTChatScreenHost* host, QObject* parent)
    : QObject(parent), m_list(list), m_host(host)
{
}

// The device manager is shared, so playback is stopped only while this object is still its
// delegate; if another has taken over, its playback is left alone.
KTChatPlayback::~KTChatPlayback()
{
    auto& device = EMCDDeviceManager::sharedInstance();
    if (device.delegate() == this) {
        device.stopPlaying();
        device.setDelegate(nullptr);
    }
    if (auto* calls = kit::Messaging::sharedInstance().callManager())
        calls->removeDelegate(this);
}

void KTChatPlayback::start()
{
    EMCDDeviceManager::sharedInstance().setDelegate(this);
    // Removing first keeps a repeated start from registering twice.
    if (auto* calls = kit::Messaging::sharedInstance().callManager()) {
        calls->removeDelegate(this);
        calls->addDelegate(this);
    }
}

void KTChatPlayback::reloadTable()
{
    if (kit::TableView* table = m_list->table())
        table->reloadData();
}

// The download state is checked before the type, and only a voice with its file present gets as
// far as playing. The message is reported as opened before playback is prepared, so the report
// does not depend on whether sound starts.
void KTChatPlayback::chatAudioCellBubblePressed(const MessageModelPtr& model)
{
    if (!model || !model->message)
        return;
    const kit::MessageBodyPtr body = model->message->firstBody();
    if (!body)
        return;
    const auto status = body->attachmentDownloadStatus();
    if (status == kit::DownloadStatus::Downloading) {
        m_host->chatHint(QStringLiteral("正在下载语音，稍后点击"));
        return;
    }
    // A download that never started is handled as one that failed: there is no file yet.
    if (status == kit::DownloadStatus::Failed || status == kit::DownloadStatus::Pending) {
        m_host->chatHint(QStringLiteral("正在下载语音，稍后点击"));
        // The completion is empty: the voice does not start by itself when the file arrives, and
        // the hint asks the user to press again later.
        chatManager()->asyncFetchMessage(model->message, {}, this);
        return;
    }
    if (model->type != qint64(kit::MessageBodyType::Voice))
        return;
    emit opened(model->message);
    // The read manager and the device manager can hold these callbacks longer than this object
    // lives, so they go through a guarded pointer and not through this.
    QPointer<KTChatPlayback> self(this);
    const bool starts = MessageReadManager::defaultManager().prepareMessageAudioModel(
        model, [self](const MessageModelPtr& prev, const MessageModelPtr& current) {
            if (self && (prev || current))
                self->reloadTable();
        });
    // The read manager decides whether this press starts a voice. When it says no, the flag is
    // cleared and neither the sensor nor the player is touched.
    if (!starts) {
        m_isPlayingAudio = false;
        return;
    }
    m_isPlayingAudio = true;
    auto& device = EMCDDeviceManager::sharedInstance();
    device.enableProximitySensor();
    device.asyncPlayingWithPath(
        model->chatVoice.localPath,
        [self](const EMError&) {
            // Runs for an error as for a normal end, since the error is not looked at. The read
            // manager is shared and must forget the voice even when this object is gone; the table
            // and the flag are touched only if it still lives.
            MessageReadManager::defaultManager().stopMessageAudioModel();
            if (!self)
                return;
            self->reloadTable();
            self->m_isPlayingAudio = false;
            EMCDDeviceManager::sharedInstance().disableProximitySensor();
        },
        model->chatVoice.duration);
}

// Near the user the session takes the play-and-record category, away from them plain playback, and
// it is activated again after either change. The sensor is switched off only on moving away with
// no voice playing, so during a voice it keeps reporting.
void KTChatPlayback::proximitySensorChanged(bool isCloseToUser)
{
    auto& session = kit::AudioSession::sharedInstance();
    if (isCloseToUser) {
        session.setCategory(kit::AudioSession::CategoryPlayAndRecord);
    } else {
        session.setCategory(kit::AudioSession::CategoryPlayback);
        if (!m_isPlayingAudio)
            EMCDDeviceManager::sharedInstance().disableProximitySensor();
    }
    session.setActive(true, false);
}

void KTChatPlayback::stopAudioPlayingWithChangeCategory(bool)
{
    auto& device = EMCDDeviceManager::sharedInstance();
    device.stopPlaying();
    device.disableProximitySensor();
    device.setDelegate(nullptr);
    const MessageModelPtr stopped = MessageReadManager::defaultManager().stopMessageAudioModel();
    if (!stopped)
        return;
    // Its row is found when the reload runs; a message gone meanwhile changes nothing.
    const QString messageId = stopped->messageId();
    kit::onNextTurn(this, [this, messageId] { m_list->redrawMessage(messageId, false); });
}

// Only a change with the Null reason stops the voice, and only if one is playing; a change that
// carries another reason leaves playback as it is.
void KTChatPlayback::callSessionStatusChanged(const kit::CallSessionPtr&, kit::CallStatusChangedReason reason,
                                              const kit::OptionalError&)
{
    if (reason == kit::CallStatusChangedReason::Null && EMCDDeviceManager::sharedInstance().isPlaying())
        stopAudioPlayingWithChangeCategory(false);
}

// A given message decides alone: if it has no body the path is empty, even when the model holds
// one. The model's path serves only when there is no message at all. An empty result means there
// is no file to open.
QString KTChatPlayback::localPathOf(const kit::MessagePtr& message, const MessageModelPtr& model)
{
    if (message) {
        const kit::MessageBodyPtr body = message->firstBody();
        return body ? body->localPath() : QString();
    }
    return model ? model->localPath : QString();
}

void KTChatPlayback::chatVideoCellPressed(const MessageModelPtr& model)
{
    if (!model || !model->messageBody)
        return;
    // A download marked as succeeded but without a path falls through to the fetch below.
    if (model->messageBody->attachmentDownloadStatus() == kit::DownloadStatus::Succeeded) {
        const QString path = localPathOf(model->message, model);
        if (!path.isEmpty()) {
            emit opened(model->message);
            playVideoWithVideoPath(path);
            return;
        }
    }
    KTViewController* screen = m_host->chatController();
    UIViewControllerHUD::showHudInView(screen, screen->view(), QStringLiteral("正在获取视频..."));
    chatManager()->asyncFetchMessage(
        model->message,
        [this, model](const kit::MessagePtr& message, const kit::OptionalError& error) {
            // The progress display goes before the error is looked at, so that it disappears on
            // failure as well as on success.
            UIViewControllerHUD::hideHud(m_host->chatController());
            if (error) {
                m_host->chatHint(QStringLiteral("视频获取失败!"));
                return;
            }
            emit opened(model->message);
            const QString path = localPathOf(message, model);
            if (!path.isEmpty())
                playVideoWithVideoPath(path);
        },
        this);
}

void KTChatPlayback::playVideoWithVideoPath(const QString& videoPath)
{
    m_host->keepChatScrollPosition();
    m_host->chatController()->presentViewController(new kit::VideoPlayerController(videoPath), true);
}

// Callers set hintOnFailure after a fetch, where an empty path is news to the user; the direct
// press has checked the path already and passes false. A file that exists but does not load as an
// image is only logged in both cases.
void KTChatPlayback::showImageOf(const kit::MessagePtr& message, const MessageModelPtr& model,
                                 bool hintOnFailure)
{
    const QString path = localPathOf(message, model);
    if (path.isEmpty()) {
        if (hintOnFailure)
            m_host->chatHint(QStringLiteral("大图获取失败!"));
        return;
    }
    const kit::Image image = kit::Image::fromFile(path);
    m_host->keepChatScrollPosition();
    if (image.isNull()) {
        KT_LOG(QStringLiteral("image not loaded: %1").arg(path));
        return;
    }
    MessageReadManager::defaultManager().showBrowserWithImages({image});
}

void KTChatPlayback::chatImageCellBubblePressed(const MessageModelPtr& model)
{
    if (!model || !model->messageBody)
        return;
    const kit::MessageBodyPtr body = model->messageBody;
    const auto type = body->messageBodyType();
    if (type != kit::MessageBodyType::Image && type != kit::MessageBodyType::Video)
        return;
    // Without its thumbnail the bubble gets that first, and the press ends there: the row is
    // reloaded, and the full picture needs another press.
    if (body->thumbnailDownloadStatus() != kit::DownloadStatus::Succeeded) {
        chatManager()->asyncFetchMessageThumbnail(
            model->message,
            [this, model](const kit::MessagePtr&, const kit::OptionalError& error) {
                if (error)
                    m_host->chatHint(QStringLiteral("缩略图获取失败!"));
                else
                    m_list->reloadTableViewDataWithMessage(model->message);
            },
            this);
        return;
    }
    // Videos are let in above only for their thumbnail; playing one is the work of
    // chatVideoCellPressed.
    if (type != kit::MessageBodyType::Image)
        return;
    if (body->attachmentDownloadStatus() == kit::DownloadStatus::Succeeded &&
        !localPathOf(model->message, model).isEmpty()) {
        emit opened(model->message);
        showImageOf(model->message, model, false);
        return;
    }
    KTViewController* screen = m_host->chatController();
    UIViewControllerHUD::showHudInView(screen, screen->view(), QStringLiteral("正在获取大图..."));
    chatManager()->asyncFetchMessage(
        model->message,
        [this, model](const kit::MessagePtr& message, const kit::OptionalError& error) {
            UIViewControllerHUD::hideHud(m_host->chatController());
            if (error) {
                m_host->chatHint(QStringLiteral("大图获取失败!"));
                return;
            }
            emit opened(model->message);
            showImageOf(message, model, true);
        },
        this);
}
