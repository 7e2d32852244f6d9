#pragma once

#include "kit/messaging/Message.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The library's local store of conversations and messages. The in-memory store serves
// tests and the in-process library; a database-backed one can take its place. Every
// operation is safe from any thread (the chat screen pages and formats off the GUI thread).
namespace kit {

struct ConversationRecord {
    QString chatter;
    MessageType conversationType = MessageType::Chat;
};

class MessageStore {
public:
    virtual ~MessageStore() = default;

    virtual QList<ConversationRecord> conversations() const = 0;
    virtual void ensureConversation(const ConversationRecord& record) = 0;
    virtual bool removeConversation(const QString& chatter, bool deleteMessages) = 0;
    virtual void removeAllConversations(bool deleteMessages) = 0;

    // Keeps the message under its conversation chatter (replacing one with the same id).
    virtual void insertMessage(const MessagePtr& message) = 0;
    virtual bool removeMessage(const QString& chatter, const QString& messageId) = 0;
    virtual void removeAllMessages(const QString& chatter) = 0;
    virtual MessagePtr message(const QString& messageId) const = 0;
    virtual MessagePtr latestMessage(const QString& chatter) const = 0;
    // Up to `count` messages older than `beforeMs` (all when beforeMs <= 0), oldest first.
    virtual QList<MessagePtr> messagesBefore(const QString& chatter, qint64 beforeMs, int count) const = 0;
    virtual int unreadCount(const QString& chatter) const = 0;
    virtual bool markRead(const QString& chatter, const QString& messageId, bool read) = 0;
    virtual void markAllRead(const QString& chatter, bool read) = 0;
    virtual bool updateExt(const QString& messageId, const QJsonObject& ext) = 0;
};

}  // namespace kit
