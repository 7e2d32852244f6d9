#pragma once

#include "kit/messaging/MessageBody.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>

namespace kit {

class MessageStore;

enum class MessageType { Chat = 0, GroupChat = 1, ChatRoom = 2 };
enum class MessageDeliveryState { Pending = 0, Delivering = 1, Delivered = 2, Failed = 3 };

// One chat message. Messages are shared objects: the list on screen, the library's
// callbacks and its store hand around the same instance, and the id ties them together.
class Message {
public:
    // A new outgoing message for `receiver` (the conversation's chatter).
    static std::shared_ptr<Message> create(const QString& receiver, const QList<MessageBodyPtr>& bodies);
    // The text-message builder: a receiver and one text body.
    static std::shared_ptr<Message> text(const QString& receiver, const QString& text);

    QString messageId() const { return m_messageId; }
    void setMessageId(const QString& id) { m_messageId = id; }
    // The sender as the service authenticated it. Never a name a peer wrote into ext.
    QString from() const { return m_from; }
    void setFrom(const QString& from) { m_from = from; }
    QString to() const { return m_to; }
    void setTo(const QString& to) { m_to = to; }
    // The conversation this message belongs to: the peer, or the group / room id.
    QString conversationChatter() const { return m_conversationChatter; }
    void setConversationChatter(const QString& chatter) { m_conversationChatter = chatter; }
    MessageType messageType() const { return m_messageType; }
    void setMessageType(MessageType type) { m_messageType = type; }
    // Milliseconds since 1970.
    qint64 timestamp() const { return m_timestamp; }
    void setTimestamp(qint64 ms) { m_timestamp = ms; }
    QString groupSenderName() const { return m_groupSenderName; }
    void setGroupSenderName(const QString& name) { m_groupSenderName = name; }

    const QList<MessageBodyPtr>& messageBodies() const { return m_bodies; }
    MessageBodyPtr firstBody() const { return m_bodies.value(0); }
    void setMessageBodies(const QList<MessageBodyPtr>& bodies) { m_bodies = bodies; }

    bool isRead() const { return m_isRead; }
    void setIsRead(bool read) { m_isRead = read; }
    bool isReadAcked() const { return m_isReadAcked; }
    void setIsReadAcked(bool acked) { m_isReadAcked = acked; }
    MessageDeliveryState deliveryState() const { return m_deliveryState; }
    void setDeliveryState(MessageDeliveryState state) { m_deliveryState = state; }
    bool requireEncryption() const { return m_requireEncryption; }
    void setRequireEncryption(bool require) { m_requireEncryption = require; }

    // The app's own dictionary. Safe to read and replace from the chat formatting queue.
    QJsonObject ext() const;
    void setExt(const QJsonObject& ext);
    // Stores the current ext in the library's local store. False when the message is
    // not in the store (never sent, received or inserted).
    bool updateMessageExtToDB();

    // The store that holds this message, set by the library when it keeps the message.
    void attachStore(const std::weak_ptr<MessageStore>& store) { m_store = store; }

private:
    Message() = default;
    QString m_messageId;
    QString m_from;
    QString m_to;
    QString m_conversationChatter;
    MessageType m_messageType = MessageType::Chat;
    qint64 m_timestamp = 0;
    QString m_groupSenderName;
    QList<MessageBodyPtr> m_bodies;
    // Read marks and states change from the chat screen's own queue too.
    std::atomic<bool> m_isRead = false;
    std::atomic<bool> m_isReadAcked = false;
    std::atomic<MessageDeliveryState> m_deliveryState = MessageDeliveryState::Pending;
    bool m_requireEncryption = false;
    mutable QMutex m_extLock;
    QJsonObject m_ext;
    std::weak_ptr<MessageStore> m_store;
};

using MessagePtr = std::shared_ptr<Message>;

}  // namespace kit
