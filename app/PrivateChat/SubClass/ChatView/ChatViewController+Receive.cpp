/*
 * Takes what the messaging library reports while a chat is open and turns it into rows, read
 * acknowledgements, hints and navigation. An arriving message is checked against m_chatter, added
 * as a row, then acknowledged and marked as read as two separate decisions, since a message can be
 * read here without its sender being told. Work on messages is handed to m_messageQueue when there
 * is one and otherwise runs at once. Later changes to a message find their row by message id.
 * Leaving a group or being removed from a room takes this controller off the navigation stack.
 */
#include "ChatViewController.h"

#include "Common/KTUtility.h"
#include "Common/UIViewController+HUD.h"
#include "PrivateChat/Common/KTChatLoginName.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <QJsonObject>

// What the messaging library reports besides sending: messages that arrive, read
// acknowledgements both ways, attachments, groups, chat rooms and calls.

namespace {

kit::ChatManager* chatManager()
{
    return kit::Messaging::sharedInstance().chatManager();
}

bool inBackground()
{
    return kit::Application::sharedApplication().applicationState() == kit::Application::StateBackground;
}

}  // namespace

// Decides whether the sender is told that a message was read. It must be a one-to-one message from
// somebody else, not yet acknowledged, with the application out of the background and this
// controller visible. Images, videos and voice also need read to be true. A voice message arriving
// with read false is therefore held back, and passes once its tap reaches acknowledge, which asks
// again with true.
bool ChatViewController::shouldAckMessage(const kit::MessagePtr& message, bool read) const
{
    if (!message)
        return false;
    const QString own = KTChatLoginName::currentUsername();
    if (message->messageType() != kit::MessageType::Chat || message->isReadAcked() ||
        message->from() == own || inBackground() || m_isInvisible)
        return false;
    const kit::MessageBodyPtr body = message->firstBody();
    // A message without a body counts as text, so it is acknowledged without waiting to be opened.
    const auto type = body ? body->messageBodyType() : kit::MessageBodyType::Text;
    const bool opened = type == kit::MessageBodyType::Image || type == kit::MessageBodyType::Video ||
                        type == kit::MessageBodyType::Voice;
    return !opened || read;
}

bool ChatViewController::shouldMarkMessageAsRead() const
{
    return !inBackground() && !m_isInvisible;
}

void ChatViewController::ackMessages(const QList<kit::MessagePtr>& messages, bool read)
{
    // The list is filtered first, so a batch with nothing to acknowledge puts no job on the queue.
    QList<kit::MessagePtr> acked;
    for (const kit::MessagePtr& message : messages)
        if (shouldAckMessage(message, read))
            acked.append(message);
    if (!acked.isEmpty())
        sendHasReadResponseForMessages(acked);
}

void ChatViewController::sendHasReadResponseForMessages(const QList<kit::MessagePtr>& messages)
{
    // The list is captured by value because a queued job can run after the caller's list is gone.
    auto send = [messages] {
        for (const kit::MessagePtr& message : messages)
            chatManager()->sendReadAckForMessage(message);
    };
    if (m_messageQueue)
        m_messageQueue->run(send);
    else
        send();
}

void ChatViewController::markMessagesAsRead(const QList<kit::MessagePtr>& messages)
{
    const kit::ConversationPtr conversation = m_conversation;
    // The job holds its own pointer to the conversation and does not touch the controller, so it
    // still works on the right conversation if m_conversation changes before it runs. The null
    // test below comes before either way of running it.
    auto mark = [messages, conversation] {
        for (const kit::MessagePtr& message : messages)
            conversation->markMessageWithId(message->messageId(), true);
    };
    if (!conversation)
        return;
    if (m_messageQueue)
        m_messageQueue->run(mark);
    else
        mark();
}

void ChatViewController::didReceiveMessage(const kit::MessagePtr& message)
{
    if (!message || message->conversationChatter() != m_chatter)
        return;
    addMessage(message);
    // These two tests are independent. An image that arrives in the foreground is marked as read
    // at once, but its acknowledgement waits for a tap; a group message is marked and not
    // acknowledged at all.
    if (shouldAckMessage(message, false))
        sendHasReadResponseForMessages({message});
    if (shouldMarkMessageAsRead())
        markMessagesAsRead({message});
}

void ChatViewController::didReceiveCmdMessage(const kit::MessagePtr& message)
{
    if (message && message->conversationChatter() == m_chatter)
        UIViewControllerHUD::showHint(this, kit::localized(QStringLiteral("有透传消息")));
}

// The newest page is loaded again instead of adding rows one by one, with room for what is held
// and what came in: 20 messages held and 5 arriving ask for 25. The incoming list is not filtered
// by chat, so the number is an upper estimate.
void ChatViewController::didReceiveOfflineMessages(const QList<kit::MessagePtr>& offlineMessages)
{
    if (offlineMessages.isEmpty())
        return;
    if (shouldMarkMessageAsRead() && m_conversation)
        m_conversation->markAllMessagesAsRead(true);
    if (m_messageQueue) {
        // The job takes its own copy of the formatter pointer, so it does not reach through the
        // controller when it runs.
        auto formatter = m_formatter;
        m_messageQueue->run([formatter] { formatter->clearTagDate(); });
    }
    // Offline messages carry the server's times, which may lie ahead of the device clock.
    loadMoreMessagesFrom(kNewestPage, m_messages.size() + offlineMessages.size(), false);
}

void ChatViewController::didMessageAttachmentsStatusChanged(const kit::MessagePtr& message,
                                                            const kit::OptionalError& error)
{
    if (error || !message)
        return;
    const kit::MessageBodyPtr body = message->firstBody();
    if (!body)
        return;
    const auto type = body->messageBodyType();
    // Images and videos are redrawn as soon as their thumbnail is there, since that is what the
    // row can show. Voice has to wait for the file itself. Whether the message belongs to this
    // chat is checked in reloadTableViewDataWithMessage.
    if (((type == kit::MessageBodyType::Image || type == kit::MessageBodyType::Video) &&
         body->thumbnailDownloadStatus() == kit::DownloadStatus::Succeeded) ||
        (type == kit::MessageBodyType::Voice &&
         body->attachmentDownloadStatus() == kit::DownloadStatus::Succeeded))
        reloadTableViewDataWithMessage(message);
}

void ChatViewController::didFetchingMessageAttachments(const kit::MessagePtr&, double progress)
{
    KT_LOG(QStringLiteral("didFetchingMessageAttachments: %1").arg(progress, 0, 'f', 6));
}

void ChatViewController::reloadTableViewDataWithMessage(const kit::MessagePtr& message)
{
    if (!message || message->conversationChatter() != m_chatter)
        return;
    // The model is built on the queue; its row is found by id when it is applied, and a
    // message no longer listed changes nothing.
    const ChatIdentity id = identity();
    auto build = [message, id] { return ChatMessageFormatter::modelFor(message, id); };
    const QString messageId = message->messageId();
    // Without a queue the model is built and its row replaced before this returns, so callers must
    // not count on the change coming later.
    if (!m_messageQueue)
        return replaceRow(messageId, build());
    m_messageQueue->run(build, this,
                        [this, messageId](const MessageModelPtr& model) { replaceRow(messageId, model); });
}

void ChatViewController::didReceiveHasReadResponse(const QString& messageId, const QString&)
{
    // The row's own message object is changed, so the redraw below picks up the new state without
    // building another model.
    if (const auto row = rowOfMessage(messageId))
        m_dataSource[*row].model->message->setIsReadAcked(true);
    tableView()->reloadData();
}

void ChatViewController::didLoginFromOtherDevice()
{
    // The board logs off and tells the user; a picker stays as it is (it takes no video).
}

void ChatViewController::didRemovedFromServer() {}

void ChatViewController::callSessionStatusChanged(const kit::CallSessionPtr&,
                                                  kit::CallStatusChangedReason reason,
                                                  const kit::OptionalError&)
{
    if (reason == kit::CallStatusChangedReason::Null && EMCDDeviceManager::sharedInstance().isPlaying())
        stopAudioPlayingWithChangeCategory(false);
}

void ChatViewController::insertCallMessage(const kit::Notification& notification)
{
    // The message travels in the notification's userInfo. A missing entry or a value of another
    // type gives a null pointer, and then nothing is added or stored.
    const auto message = notification.userInfo.value(QStringLiteral("message")).value<kit::MessagePtr>();
    if (!message)
        return;
    addMessage(message);
    chatManager()->insertMessageToDB(message, true);
}

void ChatViewController::applicationDidEnterBackground()
{
    if (m_chatToolBar)
        m_chatToolBar->cancelTouchRecord();
    if (m_conversation)
        m_conversation->markAllMessagesAsRead(true);
}

void ChatViewController::didInterruptionRecordAudio()
{
    // An interruption does the same as entering the background and also stops playback.
    if (m_chatToolBar)
        m_chatToolBar->cancelTouchRecord();
    if (m_conversation)
        m_conversation->markAllMessagesAsRead(true);
    stopAudioPlayingWithChangeCategory(true);
}

void ChatViewController::didLeaveGroup(const kit::GroupPtr& group, kit::GroupLeaveReason,
                                       const kit::OptionalError&)
{
    if (!isChatGroup() || !group || group->groupId() != m_chatter)
        return;
    if (auto* nav = navigationController()) {
        // Whatever lies above this controller is removed first, so that the second pop takes this
        // controller and not a page pushed on top of it.
        nav->popToViewController(this, false);
        nav->popViewControllerAnimated(false);
    }
}

void ChatViewController::groupDidUpdateInfo(const kit::GroupPtr& group, const kit::OptionalError& error)
{
    if (!error && isChatGroup() && group && group->groupId() == m_chatter)
        setTitle(group->groupSubject());
}

void ChatViewController::joinChatroom(const QString& chatroomId)
{
    UIViewControllerHUD::showHudInView(
        this, view(),
        kit::localized(QStringLiteral("chatroom.joining"), QStringLiteral("正在加入聊天室...")));
    // The answer may come after the controller is destroyed. The QPointer is null by then, which
    // the callback uses to choose between showing the result and undoing the join.
    QPointer<ChatViewController> self(this);
    chatManager()->asyncJoinChatroom(
        chatroomId, [self, chatroomId](const kit::ChatroomPtr& room, const kit::OptionalError& error) {
            // Error code 1041 is counted as joined, the same as no error.
            const bool joined = !error || error->code == 1041;
            if (self) {
                UIViewControllerHUD::hideHud(self);
                if (!joined)
                    UIViewControllerHUD::showHint(self, kit::localized(QStringLiteral("chatroom.joinFailed"),
                                                                       QStringLiteral("加入聊天室%1失败"))
                                                            .arg(chatroomId));
                else
                    self->saveChatroom(room);
                return;
            }
            // Nobody is left to use the room, so it is left again. The conversation is removed
            // when the leave call answers, whether or not that call reports an error.
            if (joined) {
                chatManager()->asyncLeaveChatroom(
                    chatroomId, [chatroomId](const kit::ChatroomPtr&, const kit::OptionalError&) {
                        chatManager()->removeConversationByChatter(chatroomId, true, true);
                    });
            }
        });
}

void ChatViewController::saveChatroom(const kit::ChatroomPtr& chatroom)
{
    if (!chatroom)
        return;
    const auto info = chatManager()->loginInfo();
    // The user name is part of the key, so accounts on one device keep separate lists.
    const QString key = QStringLiteral("OnceJoinedChatrooms_") +
                        (info ? info->value(QStringLiteral("username")).toString() : QString());
    QJsonObject rooms = KTUtility::getUserDefaults(key).toObject();
    // The first subject stored for a room stays: joining again after it was renamed does not
    // update the entry.
    if (rooms.contains(chatroom->chatroomId()))
        return;
    rooms.insert(chatroom->chatroomId(), chatroom->chatroomSubject());
    KTUtility::setUserDefaults(rooms, key);
}

void ChatViewController::chatroomDidJoinUser(const kit::ChatroomPtr& chatroom, const QString& username)
{
    if (chatroom)
        UIViewControllerHUD::showHint(
            this,
            kit::localized(QStringLiteral("chatroom.join"), QStringLiteral("%1加入了聊天室%2"))
                .arg(username, chatroom->chatroomId()),
            50 - chatToolBar()->frame().height());
}

void ChatViewController::chatroomDidLeaveUser(const kit::ChatroomPtr& chatroom, const QString& username)
{
    if (chatroom)
        UIViewControllerHUD::showHint(
            this,
            kit::localized(QStringLiteral("chatroom.leave"), QStringLiteral("%1离开了聊天室%2"))
                .arg(username, chatroom->chatroomId()),
            50 - chatToolBar()->frame().height());
}

void ChatViewController::beKickedOutFromChatroom(const kit::ChatroomPtr& chatroom,
                                                 kit::ChatroomBeKickedReason)
{
    if (!chatroom || chatroom->chatroomId() != m_chatter)
        return;
    // Set before the pop, so code that runs because of the pop already sees it.
    m_isKicked = true;
    UIViewControllerHUD::showHint(
        this,
        kit::localized(QStringLiteral("chatroom.remove"), QStringLiteral("你已被移出聊天室%1"))
            .arg(chatroom->chatroomId()),
        50 - chatToolBar()->frame().height());
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
