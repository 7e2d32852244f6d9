/*
 * Turns taps and long presses on chat cells into actions: opening links, profiles, maps, pictures
 * and videos, playing voice, resending, copying and deleting. routerEvent receives the cell's
 * event name and its data and passes the model on to one handler. Handlers for media check the
 * download state first, fetch what is missing, and acknowledge the message as read only once its
 * content can be shown or played. Voice playback shares m_isPlayingAudio with the proximity sensor
 * handling. The long-press menu remembers a message id, not a row, because rows can move while it
 * is open.
 */
#include "ChatViewController.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/UIViewController+HUD.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatImageBubbleView.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatLocationBubbleView.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "MessageView/ChatCell/ChatCellBubble/EMChatVideoBubbleView.h"
#include "MessageView/ChatCell/EMChatViewCell.h"
#include "MessageView/MessageReadManager.h"
#include "Profile/KTUserInfo.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/media/AudioSession.h"
#include "kit/media/VideoPlayerController.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/EditMenu.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/Window.h"

// Taps that the cells raise up the responder chain end here, as do the long-press menu
// and voice playback. Actions that come back later find their message by id.

namespace {

kit::ChatManager* chatManager()
{
    return kit::Messaging::sharedInstance().chatManager();
}

MessageModelPtr modelIn(const QVariantMap& userInfo)
{
    // A missing entry gives a null model, so the handlers that receive it test for null
    // themselves.
    return userInfo.value(QStringLiteral("message")).value<MessageModelPtr>();
}

}  // namespace

void ChatViewController::routerEvent(const QString& name, const QVariantMap& userInfo)
{
    const MessageModelPtr model = modelIn(userInfo);
    if (name == kRouterEventTextURLTapEventName) {
        chatTextCellUrlPressed(userInfo.value(QStringLiteral("url")).toUrl());
    } else if (name == kRouterEventAudioBubbleTapEventName) {
        chatAudioCellBubblePressed(model);
    } else if (name == kRouterEventImageBubbleTapEventName) {
        chatImageCellBubblePressed(model);
    } else if (name == kRouterEventLocationBubbleTapEventName) {
        chatLocationCellBubblePressed(model);
    } else if (name == kResendButtonTapEventName) {
        auto* cell = qobject_cast<EMChatViewCell*>(userInfo.value(kShouldResendCell).value<QObject*>());
        // The message comes from the cell itself here, not from the "message" entry that the other
        // events use.
        const MessageModelPtr resent = cell ? cell->messageModel() : nullptr;
        if (!resent || !resent->message)
            return;
        const qint64 status = resent->status();
        // Only failed or pending messages are sent again, so a tap on a button that is out of date
        // cannot send a delivered message twice.
        if (status != qint64(kit::MessageDeliveryState::Failed) &&
            status != qint64(kit::MessageDeliveryState::Pending))
            return;
        chatManager()->asyncResendMessage(resent->message, nullptr);
        if (const auto row = rowOfMessage(resent->messageId()))
            reloadRow(*row);
    } else if (name == kRouterEventChatCellVideoTapEventName) {
        chatVideoCellPressed(model);
    } else if (name == kRouterEventMenuTapEventName) {
        sendTextMessage(userInfo.value(QStringLiteral("text")).toString());
    } else if (name == kRouterEventChatHeadImageTapEventName) {
        chatHeadImagePressed(model);
    }
    // Every event ends here.
}

// The user's own picture opens their own profile. The other side's picture opens the profile of
// m_chatterUUID with chatting switched off, except for the official account, which opens nothing.
void ChatViewController::chatHeadImagePressed(const MessageModelPtr& model)
{
    if (!model)
        return;
    QString uuid;
    bool notAllowChat = false;
    if (model->isSender) {
        uuid = KTAccessNetInfo::shareKTAccessNetInfo().uuid();
    } else {
        if (m_chatterUUID == officialAccountUUID())
            return;
        uuid = m_chatterUUID;
        notAllowChat = true;
    }
    // The page is created by name. An unknown name or another type gives null from the cast, and
    // the tap then does nothing.
    auto* page = qobject_cast<KTUserInfo*>(kit::ScreenFactory::create(QStringLiteral("KTUserInfo")));
    if (!page)
        return;
    page->setUUID(uuid);
    if (notAllowChat)
        page->setIsNotAllowChat(true);
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

void ChatViewController::chatTextCellUrlPressed(const QUrl& url)
{
    // The opener takes http and https only.
    if (!url.isEmpty())
        kit::UrlOpener::openURL(url);
}

void ChatViewController::acknowledge(const MessageModelPtr& model)
{
    // Passing true says the content was opened, which is what lets images, videos and voice
    // through shouldAckMessage.
    if (model && shouldAckMessage(model->message, true))
        sendHasReadResponseForMessages({model->message});
}

void ChatViewController::chatAudioCellBubblePressed(const MessageModelPtr& model)
{
    if (!model || !model->message)
        return;
    const kit::MessageBodyPtr body = model->message->firstBody();
    if (!body)
        return;
    const auto status = body->attachmentDownloadStatus();
    // A download in progress must not be asked for again, so this case shows the hint without
    // fetching.
    if (status == kit::DownloadStatus::Downloading) {
        UIViewControllerHUD::showHint(this, QStringLiteral("正在下载语音，稍后点击"));
        return;
    }
    // A download that never started is handled as one that failed: there is no file yet.
    if (status == kit::DownloadStatus::Failed || status == kit::DownloadStatus::Pending) {
        UIViewControllerHUD::showHint(this, QStringLiteral("正在下载语音，稍后点击"));
        // Playback does not follow the download by itself: the user taps again once the file is
        // there.
        chatManager()->asyncFetchMessage(model->message, {}, this);
        return;
    }
    if (model->type != qint64(kit::MessageBodyType::Voice))
        return;
    acknowledge(model);
    QPointer<ChatViewController> self(this);
    // The manager is told of the new model before the device plays, and its callback redraws the
    // rows when the voice message being played changes. A false result means this tap starts no
    // playback.
    const bool starts = MessageReadManager::defaultManager().prepareMessageAudioModel(
        model, [self](const MessageModelPtr& prev, const MessageModelPtr& current) {
            if (self && (prev || current))
                self->tableView()->reloadData();
        });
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
            // The shared manager outlives the controller, so its state is reset before the test
            // for a controller that is gone.
            MessageReadManager::defaultManager().stopMessageAudioModel();
            if (!self)
                return;
            self->tableView()->reloadData();
            self->m_isPlayingAudio = false;
            EMCDDeviceManager::sharedInstance().disableProximitySensor();
        },
        model->chatVoice.duration);
}

void ChatViewController::proximitySensorChanged(bool isCloseToUser)
{
    auto& session = kit::AudioSession::sharedInstance();
    if (isCloseToUser) {
        session.setCategory(kit::AudioSession::CategoryPlayAndRecord);
    } else {
        session.setCategory(kit::AudioSession::CategoryPlayback);
        // While a voice message plays, the sensor stays on so that raising the phone again is
        // noticed. Once playback has ended, moving the phone away switches it off.
        if (!m_isPlayingAudio)
            EMCDDeviceManager::sharedInstance().disableProximitySensor();
    }
    session.setActive(true, false);
}

void ChatViewController::stopAudioPlayingWithChangeCategory(bool)
{
    auto& device = EMCDDeviceManager::sharedInstance();
    device.stopPlaying();
    device.disableProximitySensor();
    device.setDelegate(nullptr);
    // Returns the model that was playing, or null when there was none and no row needs a redraw.
    const MessageModelPtr stopped = MessageReadManager::defaultManager().stopMessageAudioModel();
    if (!stopped)
        return;
    // Its row is found when the reload runs; a message gone meanwhile changes nothing.
    const QString messageId = stopped->messageId();
    // The redraw waits for the next turn, after the code that stopped playback has finished.
    kit::onNextTurn(this, [this, messageId] {
        if (const auto row = rowOfMessage(messageId))
            reloadRow(*row);
    });
}

void ChatViewController::chatLocationCellBubblePressed(const MessageModelPtr& model)
{
    if (!model)
        return;
    m_isScrollToBottom = false;
    auto* location = new LocationViewController(kit::Coordinate{model->latitude, model->longitude});
    if (auto* nav = navigationController())
        nav->pushViewController(location, true);
}

QString ChatViewController::localPathOf(const kit::MessagePtr& message, const MessageModelPtr& model)
{
    // A given message decides alone: if it has no body the path is empty, and the model's path is
    // not tried. The model's path counts only when there is no message.
    if (message) {
        const kit::MessageBodyPtr body = message->firstBody();
        return body ? body->localPath() : QString();
    }
    return model ? model->localPath : QString();
}

void ChatViewController::chatVideoCellPressed(const MessageModelPtr& model)
{
    if (!model || !model->messageBody)
        return;
    // Playing at once needs both a finished download and a path. A finished download with an empty
    // path falls through to the fetch below.
    if (model->messageBody->attachmentDownloadStatus() == kit::DownloadStatus::Succeeded) {
        const QString path = localPathOf(model->message, model);
        if (!path.isEmpty()) {
            acknowledge(model);
            playVideoWithVideoPath(path);
            return;
        }
    }
    UIViewControllerHUD::showHudInView(this, view(), QStringLiteral("正在获取视频..."));
    chatManager()->asyncFetchMessage(
        model->message,
        [this, model](const kit::MessagePtr& message, const kit::OptionalError& error) {
            UIViewControllerHUD::hideHud(this);
            if (error) {
                UIViewControllerHUD::showHint(this, QStringLiteral("视频获取失败!"));
                return;
            }
            // Acknowledged after the error test, so a failed download does not tell the sender
            // that the video was seen.
            acknowledge(model);
            const QString path = localPathOf(message, model);
            if (!path.isEmpty())
                playVideoWithVideoPath(path);
        },
        this);
}

void ChatViewController::playVideoWithVideoPath(const QString& videoPath)
{
    m_isScrollToBottom = false;
    presentViewController(new kit::VideoPlayerController(videoPath), true);
}

void ChatViewController::showImageOf(const kit::MessagePtr& message, const MessageModelPtr& model,
                                     bool hintOnFailure)
{
    const QString path = localPathOf(message, model);
    // The caller with a finished download has already checked the path and passes false. After a
    // fetch the path may still be empty, and then the user is told.
    if (path.isEmpty()) {
        if (hintOnFailure)
            UIViewControllerHUD::showHint(this, QStringLiteral("大图获取失败!"));
        return;
    }
    const kit::Image image = kit::Image::fromFile(path);
    m_isScrollToBottom = false;
    // A file that exists but cannot be read as an image is only logged; no browser opens.
    if (image.isNull()) {
        KT_LOG(QStringLiteral("image not loaded: %1").arg(path));
        return;
    }
    MessageReadManager::defaultManager().showBrowserWithImages({image});
}

void ChatViewController::chatImageCellBubblePressed(const MessageModelPtr& model)
{
    if (!model || !model->messageBody)
        return;
    const kit::MessageBodyPtr body = model->messageBody;
    const auto type = body->messageBodyType();
    if (type != kit::MessageBodyType::Image && type != kit::MessageBodyType::Video)
        return;
    // The thumbnail comes first, for images and videos alike. Fetching it uses up this tap, so
    // opening the full picture takes another one.
    if (body->thumbnailDownloadStatus() != kit::DownloadStatus::Succeeded) {
        chatManager()->asyncFetchMessageThumbnail(
            model->message,
            [this, model](const kit::MessagePtr&, const kit::OptionalError& error) {
                if (error)
                    UIViewControllerHUD::showHint(this, QStringLiteral("缩略图获取失败!"));
                else
                    reloadTableViewDataWithMessage(model->message);
            },
            this);
        return;
    }
    // Videos are accepted above only for their missing thumbnail; playing them has its own event.
    if (type != kit::MessageBodyType::Image)
        return;
    if (body->attachmentDownloadStatus() == kit::DownloadStatus::Succeeded &&
        !localPathOf(model->message, model).isEmpty()) {
        acknowledge(model);
        showImageOf(model->message, model, false);
        return;
    }
    UIViewControllerHUD::showHudInView(this, view(), QStringLiteral("正在获取大图..."));
    chatManager()->asyncFetchMessage(
        model->message,
        [this, model](const kit::MessagePtr& message, const kit::OptionalError& error) {
            UIViewControllerHUD::hideHud(this);
            if (error) {
                UIViewControllerHUD::showHint(this, QStringLiteral("大图获取失败!"));
                return;
            }
            acknowledge(model);
            showImageOf(message, model, true);
        },
        this);
}

void ChatViewController::handleLongPress(kit::GestureRecognizer* recognizer)
{
    // A long press reports several states; reacting to the first one alone opens the menu once for
    // each press.
    if (!recognizer || recognizer->state() != kit::GestureRecognizer::Began || m_dataSource.isEmpty())
        return;
    kit::TableView* table = tableView();
    const auto indexPath =
        table->indexPathForRowAtPoint(recognizer->locationInView(table->contentContainer()));
    if (!indexPath || indexPath->row >= m_dataSource.size())
        return;
    const ChatRow& row = m_dataSource.at(indexPath->row);
    if (row.isTime())
        return;
    // A row scrolled out of view may have no cell, and the menu needs one to point at.
    auto* cell = qobject_cast<EMChatViewCell*>(table->cellForRowAtIndexPath(*indexPath));
    if (!cell)
        return;
    cell->setFocus();
    // The menu acts on this message, wherever its row is when an item is chosen.
    m_longPressMessageId = row.model->messageId();
    showMenuViewController(cell->bubbleView(), indexPath->row, cell->messageModel()->type);
}

void ChatViewController::showMenuViewController(kit::View* showInView, int, qint64 messageType)
{
    // One menu is created and reused. Its items are set again each time because copying is offered
    // for text alone.
    if (!m_menuController)
        m_menuController = new kit::EditMenu;
    const kit::MenuItem copy{QStringLiteral("复制"), [this] { copyMenuAction(); }};
    const kit::MenuItem remove{QStringLiteral("删除"), [this] { deleteMenuAction(); }};
    if (messageType == qint64(kit::MessageBodyType::Text))
        m_menuController->setMenuItems({copy, remove});
    else
        m_menuController->setMenuItems({remove});
    if (showInView)
        m_menuController->setTargetRect(showInView->frame(), showInView->superview());
    m_menuController->setMenuVisible(true, true);
}

void ChatViewController::copyMenuAction()
{
    // The id is taken and cleared before anything else, so one long press serves one action.
    const QString messageId = m_longPressMessageId;
    m_longPressMessageId.clear();
    if (const auto row = rowOfMessage(messageId); row && *row > 0)
        kit::Clipboard::setString(m_dataSource[*row].model->content);
}

void ChatViewController::deleteMenuAction()
{
    const QString messageId = m_longPressMessageId;
    m_longPressMessageId.clear();
    const auto found = rowOfMessage(messageId);
    // Row 0 is refused along with unknown ids, which also keeps the look at row - 1 below within
    // the list.
    if (!found || *found <= 0)
        return;
    const int row = *found;
    // Held by shared pointer, since the row that owns it is removed further down.
    const MessageModelPtr model = m_dataSource[row].model;
    if (m_conversation)
        m_conversation->removeMessage(model->message);
    // The message has to leave the conversation, m_messages and the formatter as well as the rows,
    // or a later reload could work from a list that still has it.
    m_messages.removeIf([&messageId](const kit::MessagePtr& m) { return m->messageId() == messageId; });
    if (m_messageQueue) {
        auto formatter = m_formatter;
        m_messageQueue->run([formatter, messageId] { formatter->removeMessage(messageId); });
    }
    QList<kit::IndexPath> rows{{0, row}};
    // With rows time, A, time, B, deleting A at 1 finds a time row next, so rows 0 and 1 both go.
    // With time, A, B the time row stays, because it now heads B.
    const bool nextIsMessage = row + 1 < m_dataSource.size() && !m_dataSource[row + 1].isTime();
    // A time row that would head no message goes with it.
    if (!nextIsMessage && m_dataSource[row - 1].isTime())
        rows.prepend({0, row - 1});
    // Removed from the back, so the smaller index is still right: for rows 0 and 1, row 1 goes
    // first.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_dataSource.removeAt(it->row);
    kit::TableView* table = tableView();
    table->beginUpdates();
    // m_dataSource is already shorter here, so the table finds the matching number of rows when
    // the update ends. The paths still name the positions from before the removal.
    table->deleteRowsAtIndexPaths(rows, kit::TableView::RowAnimationFade);
    table->endUpdates();
}

void ChatViewController::exitGroup()
{
    if (auto* nav = navigationController()) {
        // Pages above this one go first without animation, so the user sees a single animated step
        // back.
        nav->popToViewController(this, false);
        nav->popViewControllerAnimated(true);
    }
}
