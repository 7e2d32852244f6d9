#pragma once

#include "kit/core/Clock.h"
#include "kit/messaging/ChatManagerDelegate.h"
#include "kit/messaging/Conversation.h"

#include <QObject>

class KTChatMessageList;
class KTChatScreenHost;
namespace kit {
struct Notification;
}

// What reaches the conversation from the library besides send results: messages that
// arrive (added to the list, acknowledged and marked read by the rules below), command
// and offline messages, attachments, read acknowledgements from the peer, a group's or
// a chat room's changes, and being kicked or removed, which closes the screen. A chat
// room is joined at start and left when the receipts go, unless the room kicked us.
// What arrives is handed to the list at most once a frame, however fast it comes: the
// messages of a frame become rows in one update, their read marks one write of the store
// and their acknowledgement one marker for the newest; the peer's acknowledgements of a
// frame redraw only their rows. Owned by the conversation screen; the list and the host
// outlive it. It hears the library from start() until it goes.
class KTChatReceipts : public QObject, public kit::ChatManagerDelegate {
    Q_OBJECT
public:
    KTChatReceipts(const QString& chatter, qint64 conversationType, const kit::ConversationPtr& conversation,
                   KTChatMessageList* list, KTChatScreenHost* host, QObject* parent = nullptr);
    ~KTChatReceipts() override;

    void start();
    bool isKicked() const { return m_isKicked; }
    // The shortest time between two hand-overs to the list (a frame at 60 Hz).
    static constexpr double kHandOverInterval = 1.0 / 60;

    // A peer's one-to-one message gets a read acknowledgement while the conversation is in
    // front and the app is not in the background; a photo, video or voice only once opened
    // (`read`).
    bool shouldAckMessage(const kit::MessagePtr& message, bool read) const;
    bool shouldMarkMessageAsRead() const;
    void ackMessages(const QList<kit::MessagePtr>& messages, bool read);
    // A bubble's content was opened.
    void acknowledgeOpened(const kit::MessagePtr& message);
    void sendHasReadResponseForMessages(const QList<kit::MessagePtr>& messages);
    void markMessagesAsRead(const QList<kit::MessagePtr>& messages);
    void markAllAsRead();
    // The conversation came (back) to front: what is listed counts as read.
    void cameToFront();
    void insertCallMessage(const kit::Notification& notification);

    void didReceiveMessage(const kit::MessagePtr& message) override;
    void didReceiveCmdMessage(const kit::MessagePtr& message) override;
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& offlineMessages) override;
    void didMessageAttachmentsStatusChanged(const kit::MessagePtr& message,
                                            const kit::OptionalError& error) override;
    void didFetchingMessageAttachments(const kit::MessagePtr& message, double progress) override;
    void didReceiveHasReadResponse(const QString& messageId, const QString& from) override;
    void didLeaveGroup(const kit::GroupPtr& group, kit::GroupLeaveReason reason,
                       const kit::OptionalError& error) override;
    void groupDidUpdateInfo(const kit::GroupPtr& group, const kit::OptionalError& error) override;
    void chatroomDidJoinUser(const kit::ChatroomPtr& chatroom, const QString& username) override;
    void chatroomDidLeaveUser(const kit::ChatroomPtr& chatroom, const QString& username) override;
    void beKickedOutFromChatroom(const kit::ChatroomPtr& chatroom,
                                 kit::ChatroomBeKickedReason reason) override;

private:
    // The same, `own` being the user's messaging name.
    bool shouldAckMessage(const kit::MessagePtr& message, bool read, const QString& own) const;
    // Hands what came since the last time to the list, now or when the frame is over.
    void scheduleHandOver();
    void handOver();
    void joinChatroom(const QString& chatroomId);
    void saveChatroom(const kit::ChatroomPtr& chatroom);
    bool isChatGroup() const { return m_conversationType != 0; }

    QString m_chatter;
    qint64 m_conversationType = 0;
    kit::ConversationPtr m_conversation;
    KTChatMessageList* m_list;
    KTChatScreenHost* m_host;
    bool m_isKicked = false;
    // What came and waits for the next hand-over.
    QList<kit::MessagePtr> m_arrived;
    QStringList m_readAcked;
    bool m_handOverScheduled = false;
    kit::Scheduler::Id m_handOverId = 0;
    double m_lastHandOver = -1;
};
