/*
 * Collects what the library reports for one conversation and passes it to the message list, then
 * answers with read acknowledgements to the peer and read marks in the store. Arriving messages
 * and the peer's acknowledgements wait in two queues that a single scheduled hand-over empties
 * together. Acknowledging and marking are separate decisions: both need the conversation in front,
 * but an unopened picture is marked as read without being acknowledged. Read acknowledgements, and
 * marks for single messages, go through the list's runQueued. start() registers the delegate and
 * joins a chat room, and the destructor undoes both.
 */
#include "KTChatReceipts.h"

#include "Common/KTApp.h"
#include "Common/KTUtility.h"
#include "Common/KTViewController.h"
#include "Common/UIViewController+HUD.h"
#include "KTChatMessageList.h"
#include "KTChatScreenHost.h"
#include "PrivateChat/Common/KTChatLoginName.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace {

using KTApp::chatManager;

bool inBackground()
{
    return kit::Application::sharedApplication().applicationState() == kit::Application::StateBackground;
}

}  // namespace

KTChatReceipts::KTChatReceipts(const QString& chatter, qint64 conversationType,
                               const kit::ConversationPtr& conversation, KTChatMessageList* list,
                               KTChatScreenHost* host, QObject* parent)
    : QObject(parent),
      m_chatter(chatter),
      m_conversationType(conversationType),
      m_conversation(conversation),
      m_list(list),
      m_host(host)
{
}

// The delegate is removed first so that no callback reaches a half-destroyed object. The leave is
// answered after this object is gone, so the callback holds a copy of the room's name. The local
// conversation is removed whether or not leaving succeeded.
KTChatReceipts::~KTChatReceipts()
{
    chatManager()->removeDelegate(this);
    if (m_conversationType == 2 && !m_isKicked) {
        const QString room = m_chatter;
        chatManager()->asyncLeaveChatroom(room, [room](const kit::ChatroomPtr&, const kit::OptionalError&) {
            chatManager()->removeConversationByChatter(room, true, true);
        });
    }
}

void KTChatReceipts::start()
{
    // Removing first keeps a repeated start from registering the delegate twice.
    chatManager()->removeDelegate(this);
    chatManager()->addDelegate(this, kit::DelegateQueue::Main);
    connect(m_list, &KTChatMessageList::pageLoaded, this,
            [this](const QList<kit::MessagePtr>& loaded) { ackMessages(loaded, false); });
    connect(m_list, &KTChatMessageList::reformatted, this, [this] {
        if (m_host->isChatInFront())
            cameToFront();
    });
    if (m_conversationType == 2)
        joinChatroom(m_chatter);
}

bool KTChatReceipts::shouldAckMessage(const kit::MessagePtr& message, bool read) const
{
    return shouldAckMessage(message, read, KTChatLoginName::currentUsername());
}

// Passes only one-to-one messages from someone else that are not yet acknowledged, so calling it
// again over the same list does not answer twice once a message is flagged. A message without a
// body counts as text. For example, a text passes with read false, while a voice gives false then
// and true once it is opened.
bool KTChatReceipts::shouldAckMessage(const kit::MessagePtr& message, bool read, const QString& own) const
{
    if (!message)
        return false;
    if (message->messageType() != kit::MessageType::Chat || message->isReadAcked() ||
        message->from() == own || inBackground() || !m_host->isChatInFront())
        return false;
    const kit::MessageBodyPtr body = message->firstBody();
    const auto type = body ? body->messageBodyType() : kit::MessageBodyType::Text;
    const bool opened = type == kit::MessageBodyType::Image || type == kit::MessageBodyType::Video ||
                        type == kit::MessageBodyType::Voice;
    return !opened || read;
}

// Looks at the screen and the app only, not at the message, so group and chat room messages are
// marked as read although they are never acknowledged.
bool KTChatReceipts::shouldMarkMessageAsRead() const
{
    return !inBackground() && m_host->isChatInFront();
}

void KTChatReceipts::ackMessages(const QList<kit::MessagePtr>& messages, bool read)
{
    QList<kit::MessagePtr> acked;
    // The user's name is read once for a burst, not once for each of its messages.
    const QString own = KTChatLoginName::currentUsername();
    for (const kit::MessagePtr& message : messages)
        if (shouldAckMessage(message, read, own))
            acked.append(message);
    if (!acked.isEmpty())
        sendHasReadResponseForMessages(acked);
}

void KTChatReceipts::acknowledgeOpened(const kit::MessagePtr& message)
{
    if (shouldAckMessage(message, true))
        sendHasReadResponseForMessages({message});
}

void KTChatReceipts::sendHasReadResponseForMessages(const QList<kit::MessagePtr>& messages)
{
    // The work holds the messages and not this object, so it can still run after the receipts are
    // gone.
    m_list->runQueued([messages] { chatManager()->sendReadAckForMessages(messages); });
}

void KTChatReceipts::markMessagesAsRead(const QList<kit::MessagePtr>& messages)
{
    const kit::ConversationPtr conversation = m_conversation;
    if (!conversation || messages.isEmpty())
        return;
    // The ids are gathered now, and the work takes its own copies of them and of the conversation
    // pointer, so it needs nothing from this object when it runs.
    QStringList ids;
    ids.reserve(messages.size());
    for (const kit::MessagePtr& message : messages)
        ids << message->messageId();
    m_list->runQueued([ids, conversation] { conversation->markMessagesWithIds(ids, true); });
}

void KTChatReceipts::markAllAsRead()
{
    if (m_conversation)
        m_conversation->markAllMessagesAsRead(true);
}

// Acknowledges with read false, so listed pictures, videos and voices still wait to be opened
// before the peer is told, while the local marks cover everything.
void KTChatReceipts::cameToFront()
{
    ackMessages(m_list->messages(), false);
    markAllAsRead();
}

void KTChatReceipts::didReceiveMessage(const kit::MessagePtr& message)
{
    if (!message || message->conversationChatter() != m_chatter)
        return;
    m_arrived << message;
    scheduleHandOver();
}

// Plans one hand-over at a time; calls made while one is planned just leave their item in the
// queue. The delay is what remains of the interval of about 16.7 ms: 5 ms after the last hand-over
// it is about 11.7 ms, and after 40 ms it is 0. The first one ever counts as a full interval ago
// and so also waits 0. The upper bound keeps the wait to one interval should the clock step back.
void KTChatReceipts::scheduleHandOver()
{
    if (m_handOverScheduled)
        return;
    m_handOverScheduled = true;
    // The first of a quiet spell goes on the next turn; a burst waits for the frame's end.
    const double sinceLast = m_lastHandOver < 0 ? kHandOverInterval : kit::Clock::now() - m_lastHandOver;
    m_handOverId = kit::after(this, std::clamp(kHandOverInterval - sinceLast, 0.0, kHandOverInterval),
                              [this] { handOver(); });
}

void KTChatReceipts::handOver()
{
    // The flag is cleared and both queues are emptied before the list is called, so something that
    // arrives during the calls below plans a new hand-over and is not lost or handled twice.
    m_handOverScheduled = false;
    m_lastHandOver = kit::Clock::now();
    const QList<kit::MessagePtr> arrived = std::exchange(m_arrived, {});
    const QStringList readAcked = std::exchange(m_readAcked, {});
    if (!arrived.isEmpty()) {
        m_list->addMessages(arrived);
        // What is shown in front is read: one write for the marks, one marker for the peer.
        ackMessages(arrived, false);
        if (shouldMarkMessageAsRead())
            markMessagesAsRead(arrived);
    }
    // Comes after the new rows are added, so an acknowledgement for a message of the same batch
    // can find its row.
    m_list->markReadAcked(readAcked);
}

void KTChatReceipts::didReceiveCmdMessage(const kit::MessagePtr& message)
{
    if (message && message->conversationChatter() == m_chatter)
        m_host->chatHint(kit::localized(QStringLiteral("有透传消息")));
}

// Reads the newest page again, large enough for what is listed plus what came. With 20 messages
// listed at the time of loading, 3 that were waiting and 5 offline, it asks for 28. The waiting
// ones are counted before the hand-over because that empties their queue.
void KTChatReceipts::didReceiveOfflineMessages(const QList<kit::MessagePtr>& offlineMessages)
{
    if (offlineMessages.isEmpty())
        return;
    // What came before the batch is listed before the list is read again, never after it,
    // and counts in what is read.
    const qsizetype waiting = m_arrived.size();
    if (m_handOverScheduled) {
        // The planned call is cancelled because the hand-over runs here at once; otherwise it
        // would run a second time.
        kit::cancelAfter(m_handOverId);
        handOver();
    }
    if (shouldMarkMessageAsRead())
        markAllAsRead();
    m_list->clearTagDate();
    // Offline messages carry the server's times, which may lie ahead of the device clock.
    m_list->loadMoreMessagesFrom(KTChatMessageList::kNewestPage,
                                 m_list->messages().size() + waiting + offlineMessages.size(), false);
}

// Reloads a row only when the part its bubble needs has arrived: the thumbnail for a picture or
// video, the whole file for a voice. Other types and failed downloads change nothing here.
void KTChatReceipts::didMessageAttachmentsStatusChanged(const kit::MessagePtr& message,
                                                        const kit::OptionalError& error)
{
    if (error || !message)
        return;
    const kit::MessageBodyPtr body = message->firstBody();
    if (!body)
        return;
    const auto type = body->messageBodyType();
    if (((type == kit::MessageBodyType::Image || type == kit::MessageBodyType::Video) &&
         body->thumbnailDownloadStatus() == kit::DownloadStatus::Succeeded) ||
        (type == kit::MessageBodyType::Voice &&
         body->attachmentDownloadStatus() == kit::DownloadStatus::Succeeded))
        m_list->reloadTableViewDataWithMessage(message);
}

void KTChatReceipts::didFetchingMessageAttachments(const kit::MessagePtr&, double progress)
{
    KT_LOG(QStringLiteral("didFetchingMessageAttachments: %1").arg(progress, 0, 'f', 6));
}

void KTChatReceipts::didReceiveHasReadResponse(const QString& messageId, const QString&)
{
    m_readAcked << messageId;
    scheduleHandOver();
}

// A call's message skips the hand-over queue: it is listed at once and then written to the
// database. A notification without a message is ignored.
void KTChatReceipts::insertCallMessage(const kit::Notification& notification)
{
    const auto message = notification.userInfo.value(QStringLiteral("message")).value<kit::MessagePtr>();
    if (!message)
        return;
    m_list->addMessage(message);
    chatManager()->insertMessageToDB(message, true);
}

void KTChatReceipts::didLeaveGroup(const kit::GroupPtr& group, kit::GroupLeaveReason,
                                   const kit::OptionalError&)
{
    if (!isChatGroup() || !group || group->groupId() != m_chatter)
        return;
    kit::ViewController* screen = m_host->chatController();
    // Screens above the conversation are popped first, without animation, because the second pop
    // removes only the top one and must hit the conversation itself.
    if (auto* nav = screen->navigationController()) {
        nav->popToViewController(screen, false);
        nav->popViewControllerAnimated(false);
    }
}

void KTChatReceipts::groupDidUpdateInfo(const kit::GroupPtr& group, const kit::OptionalError& error)
{
    if (!error && isChatGroup() && group && group->groupId() == m_chatter)
        m_host->chatController()->setTitle(group->groupSubject());
}

// The answer may come after the screen has closed, so it is handled through a guarded pointer. An
// error with code 1041 counts as joined, like no error at all.
void KTChatReceipts::joinChatroom(const QString& chatroomId)
{
    kit::ViewController* screen = m_host->chatController();
    UIViewControllerHUD::showHudInView(
        screen, screen->view(),
        kit::localized(QStringLiteral("chatroom.joining"), QStringLiteral("正在加入聊天室...")));
    QPointer<KTChatReceipts> self(this);
    chatManager()->asyncJoinChatroom(
        chatroomId, [self, chatroomId](const kit::ChatroomPtr& room, const kit::OptionalError& error) {
            const bool joined = !error || error->code == 1041;
            if (self) {
                UIViewControllerHUD::hideHud(self->m_host->chatController());
                if (!joined)
                    self->m_host->chatHint(kit::localized(QStringLiteral("chatroom.joinFailed"),
                                                          QStringLiteral("加入聊天室%1失败"))
                                               .arg(chatroomId));
                else
                    self->saveChatroom(room);
                return;
            }
            // With the receipts gone, nobody is left to leave the room later, so a join that still
            // went through is undone here and its conversation removed.
            if (joined) {
                chatManager()->asyncLeaveChatroom(
                    chatroomId, [chatroomId](const kit::ChatroomPtr&, const kit::OptionalError&) {
                        chatManager()->removeConversationByChatter(chatroomId, true, true);
                    });
            }
        });
}

// Keeps a map from room id to subject under a key for each user: the user name u1 gives
// OnceJoinedChatrooms_u1. A room already in the map is not written again, so the subject from the
// first join stays. A join without a room object saves nothing.
void KTChatReceipts::saveChatroom(const kit::ChatroomPtr& chatroom)
{
    if (!chatroom)
        return;
    const auto info = chatManager()->loginInfo();
    const QString key = QStringLiteral("OnceJoinedChatrooms_") +
                        (info ? info->value(QStringLiteral("username")).toString() : QString());
    QJsonObject rooms = KTUtility::getUserDefaults(key).toObject();
    if (rooms.contains(chatroom->chatroomId()))
        return;
    rooms.insert(chatroom->chatroomId(), chatroom->chatroomSubject());
    KTUtility::setUserDefaults(rooms, key);
}

void KTChatReceipts::chatroomDidJoinUser(const kit::ChatroomPtr& chatroom, const QString& username)
{
    // Both placeholders are filled in one call, so a user name that itself contains %2 is not
    // replaced a second time.
    if (chatroom)
        m_host->chatHint(kit::localized(QStringLiteral("chatroom.join"), QStringLiteral("%1加入了聊天室%2"))
                             .arg(username, chatroom->chatroomId()),
                         true);
}

void KTChatReceipts::chatroomDidLeaveUser(const kit::ChatroomPtr& chatroom, const QString& username)
{
    if (chatroom)
        m_host->chatHint(kit::localized(QStringLiteral("chatroom.leave"), QStringLiteral("%1离开了聊天室%2"))
                             .arg(username, chatroom->chatroomId()),
                         true);
}

void KTChatReceipts::beKickedOutFromChatroom(const kit::ChatroomPtr& chatroom, kit::ChatroomBeKickedReason)
{
    if (!chatroom || chatroom->chatroomId() != m_chatter)
        return;
    // Set before the screen is popped: closing it can destroy this object, and the destructor
    // reads the flag to skip leaving a room that has already removed the user.
    m_isKicked = true;
    m_host->chatHint(kit::localized(QStringLiteral("chatroom.remove"), QStringLiteral("你已被移出聊天室%1"))
                         .arg(chatroom->chatroomId()),
                     true);
    if (auto* nav = m_host->chatController()->navigationController())
        nav->popViewControllerAnimated(true);
}
