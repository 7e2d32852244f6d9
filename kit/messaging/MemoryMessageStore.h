#pragma once

#include "kit/messaging/MessageStore.h"

#include <QHash>
#include <QMutex>
#include <memory>

namespace kit {

// Conversations and messages kept in memory, for one process's life (unit tests).
class MemoryMessageStore : public MessageStore, public std::enable_shared_from_this<MemoryMessageStore> {
public:
    QList<ConversationRecord> conversations() const override;
    QList<ConversationSummary> conversationSummaries() const override;
    void ensureConversation(const ConversationRecord& record) override;
    bool removeConversation(const QString& chatter, bool deleteMessages) override;
    void removeAllConversations(bool deleteMessages) override;

    bool insertMessage(const MessagePtr& message) override;
    QList<Received> insertReceivedMessages(const QList<MessagePtr>& messages) override;
    bool updateMessage(const MessagePtr& message) override;
    void updateMessages(const QList<MessagePtr>& messages) override;
    bool removeMessage(const QString& chatter, const QString& messageId) override;
    void removeAllMessages(const QString& chatter) override;
    MessagePtr message(const QString& messageId) const override;
    MessagePtr latestMessage(const QString& chatter) const override;
    QList<MessagePtr> messagesBefore(const QString& chatter, qint64 beforeMs, int count) const override;
    int unreadCount(const QString& chatter) const override;
    bool markRead(const QString& chatter, const QString& messageId, bool read) override;
    void markAllRead(const QString& chatter, bool read) override;
    void markMessagesRead(const QString& chatter, const QStringList& messageIds, bool read) override;
    bool updateExt(const QString& messageId, const std::optional<QJsonObject>& ext) override;

    // What updateExt (or the insert) last stored for a message (tests check the write).
    std::optional<QJsonObject> storedExt(const QString& messageId) const;

private:
    void insertLocked(const MessagePtr& message);
    void dropLocked(const MessagePtr& message);
    const ConversationRecord* listed(const QString& chatter) const;

    mutable QMutex m_lock;
    QList<ConversationRecord> m_listed;  // in creation order
    // Every conversation's messages in time order, listed or not: a conversation removed
    // without its messages gets them back when it is made again.
    QHash<QString, QList<MessagePtr>> m_messages;
    QHash<QString, MessagePtr> m_byId;
    QHash<QString, std::optional<QJsonObject>> m_storedExt;
};

}  // namespace kit
