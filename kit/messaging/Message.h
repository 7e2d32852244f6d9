#pragma once

#include "kit/messaging/MessageBody.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace kit {

class MessageStore;

enum class MessageType { Chat = 0, GroupChat = 1, ChatRoom = 2 };
enum class MessageDeliveryState { Pending = 0, Delivering = 1, Delivered = 2, Failed = 3 };

// One chat message. Messages are shared objects: the list on screen, the library's
// callbacks and its store hand around the same instance, and the id ties them together.
// The chat screen formats messages on its own queue while the library updates them on
// the GUI thread, so every field is read and written whole under the message's lock.
class Message {
public:
    // A new outgoing message for `receiver` (the conversation's chatter).
    static std::shared_ptr<Message> create(const QString& receiver, const QList<MessageBodyPtr>& bodies);
    // A message known by its id (the store and the wire rebuild messages this way).
    static std::shared_ptr<Message> withId(const QString& messageId, const QString& receiver,
                                           const QList<MessageBodyPtr>& bodies);
    // The text-message builder: a receiver and one text body.
    static std::shared_ptr<Message> text(const QString& receiver, const QString& text);

    QString messageId() const;
    void setMessageId(const QString& id);
    // The sender as the service authenticated it. Never a name a peer wrote into ext.
    QString from() const;
    void setFrom(const QString& from);
    QString to() const;
    void setTo(const QString& to);
    // The conversation this message belongs to: the peer, or the group / room id.
    QString conversationChatter() const;
    void setConversationChatter(const QString& chatter);
    MessageType messageType() const { return m_messageType; }
    void setMessageType(MessageType type) { m_messageType = type; }
    // Milliseconds since 1970.
    qint64 timestamp() const { return m_timestamp; }
    void setTimestamp(qint64 ms) { m_timestamp = ms; }
    QString groupSenderName() const;
    void setGroupSenderName(const QString& name);

    QList<MessageBodyPtr> messageBodies() const;
    MessageBodyPtr firstBody() const;
    void setMessageBodies(const QList<MessageBodyPtr>& bodies);

    bool isRead() const { return m_isRead; }
    void setIsRead(bool read) { m_isRead = read; }
    bool isReadAcked() const { return m_isReadAcked; }
    void setIsReadAcked(bool acked) { m_isReadAcked = acked; }
    MessageDeliveryState deliveryState() const { return m_deliveryState; }
    void setDeliveryState(MessageDeliveryState state) { m_deliveryState = state; }
    bool requireEncryption() const { return m_requireEncryption; }
    void setRequireEncryption(bool require) { m_requireEncryption = require; }

    // The app's own dictionary, or nothing: a message without one is not the same as a
    // message with an empty one, and the store and the wire keep the difference.
    std::optional<QJsonObject> ext() const;
    bool hasExt() const;
    void setExt(const QJsonObject& ext);
    void removeExt();
    // The ext as JSON text, read when first asked for: a null array is no ext, anything
    // else that is not a JSON object reads as an empty one.
    void setExtJson(const QByteArray& json);
    // Stores the current ext in the library's local store. False when the message is
    // not in the store (never sent, received or inserted).
    bool updateMessageExtToDB();

    // The store that holds this message, set by the library when it keeps the message.
    void attachStore(const std::weak_ptr<MessageStore>& store);

private:
    Message() = default;
    mutable QMutex m_lock;
    QString m_messageId;
    QString m_from;
    QString m_to;
    QString m_conversationChatter;
    QString m_groupSenderName;
    QList<MessageBodyPtr> m_bodies;
    mutable std::optional<QJsonObject> m_ext;
    mutable QByteArray m_extJson;  // not read yet when not null
    std::weak_ptr<MessageStore> m_store;
    std::atomic<MessageType> m_messageType = MessageType::Chat;
    std::atomic<qint64> m_timestamp = 0;
    std::atomic<bool> m_isRead = false;
    std::atomic<bool> m_isReadAcked = false;
    std::atomic<MessageDeliveryState> m_deliveryState = MessageDeliveryState::Pending;
    std::atomic<bool> m_requireEncryption = false;
};

using MessagePtr = std::shared_ptr<Message>;

// Whether a read acknowledgement from `ackFrom` may mark `message` read-acknowledged:
// only the user's own one-to-one message, and only when the acknowledgement comes from
// that conversation's peer. Anything else (a third user, a receipt naming a message the
// user received, a group message) is dropped by the library.
bool readAckApplies(const Message& message, const QString& ownUser, const QString& ackFrom);

}  // namespace kit
