#pragma once

#include "kit/messaging/MessageStore.h"

#include <QHash>
#include <QMutex>
#include <memory>

namespace kit {

// Conversations and messages kept in memory, for one process's life.
class MemoryMessageStore : public MessageStore, public std::enable_shared_from_this<MemoryMessageStore> {
public:
    QList<ConversationRecord> conversations() const override;
    void ensureConversation(const ConversationRecord& record) override;
    bool removeConversation(const QString& chatter, bool deleteMessages) override;
    void removeAllConversations(bool deleteMessages) override;

    void insertMessage(const MessagePtr& message) override;
    bool removeMessage(const QString& chatter, const QString& messageId) override;
    void removeAllMessages(const QString& chatter) override;
    MessagePtr message(const QString& messageId) const override;
    MessagePtr latestMessage(const QString& chatter) const override;
    QList<MessagePtr> messagesBefore(const QString& chatter, qint64 beforeMs, int count) const override;
    int unreadCount(const QString& chatter) const override;
    bool markRead(const QString& chatter, const QString& messageId, bool read) override;
    void markAllRead(const QString& chatter, bool read) override;
    bool updateExt(const QString& messageId, const QJsonObject& ext) override;

    // What updateExt last stored for a message (tests check the write went through).
    QJsonObject storedExt(const QString& messageId) const;

private:
    struct Conv {
        ConversationRecord record;
        QList<MessagePtr> messages;  // in time order
    };
    mutable QMutex m_lock;
    QList<Conv> m_conversations;  // in creation order
    // Conversations hidden from the list but whose messages were kept.
    QHash<QString, QList<MessagePtr>> m_detached;
    QHash<QString, QJsonObject> m_storedExt;
    Conv* find(const QString& chatter);
    const Conv* find(const QString& chatter) const;
};

}  // namespace kit
