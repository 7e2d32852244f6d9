#pragma once

#include "kit/messaging/MessageStore.h"

#include <QMutex>
#include <memory>
#include <optional>

namespace kit {

// A conversation with one peer, group or room, over the library's local store.
// Its paging and read marks may be used from the chat screen's own queue.
class Conversation {
public:
    Conversation(std::shared_ptr<MessageStore> store, const QString& chatter, MessageType type);

    QString chatter() const { return m_chatter; }
    MessageType conversationType() const { return m_type; }

    MessagePtr latestMessage() const;
    // Up to `count` messages before `beforeMs` (all times when <= 0), oldest first.
    QList<MessagePtr> loadNumbersOfMessages(int count, qint64 beforeMs) const;
    int unreadMessagesCount() const;
    void markAllMessagesAsRead(bool read);
    bool markMessageWithId(const QString& messageId, bool read);
    // Several at once, in one write of the store.
    void markMessagesWithIds(const QStringList& messageIds, bool read);
    bool removeMessage(const MessagePtr& message);
    void removeAllMessages();

    // Takes the latest message and unread count from a list read at store generation
    // `generation`; they serve until the store changes.
    void prime(const ConversationSummary& summary, quint64 generation);

private:
    mutable QMutex m_cacheLock;
    std::optional<quint64> m_cachedGeneration;
    MessagePtr m_cachedLatest;
    int m_cachedUnread = 0;
    std::shared_ptr<MessageStore> m_store;
    QString m_chatter;
    MessageType m_type;
};

using ConversationPtr = std::shared_ptr<Conversation>;

}  // namespace kit
