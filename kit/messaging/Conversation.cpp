/*
 * Answers for one chatter by passing calls on to the shared store, with a small cache for the
 * latest message and the unread count. prime() fills that cache along with the store generation it
 * belongs to. The two getters use it only while the store still reports that generation; otherwise
 * they ask the store and leave the cache as it is.
 */
#include "kit/messaging/Conversation.h"

#include <QMutexLocker>

namespace kit {

Conversation::Conversation(std::shared_ptr<MessageStore> store, const QString& chatter, MessageType type)
    : m_store(std::move(store)), m_chatter(chatter), m_type(type)
{
}

void Conversation::prime(const ConversationSummary& summary, quint64 generation)
{
    QMutexLocker lock(&m_cacheLock);
    m_cachedGeneration = generation;
    m_cachedLatest = summary.latestMessage;
    m_cachedUnread = summary.unreadCount;
}

MessagePtr Conversation::latestMessage() const
{
    {
        QMutexLocker lock(&m_cacheLock);
        // Without prime() the optional is empty and equals no number, so the store is asked.
        // Primed at generation 7, the cache stops serving once the store reports 8.
        if (m_cachedGeneration == m_store->generation())
            return m_cachedLatest;
    }
    return m_store->latestMessage(m_chatter);
}

QList<MessagePtr> Conversation::loadNumbersOfMessages(int count, qint64 beforeMs) const
{
    return m_store->messagesBefore(m_chatter, beforeMs, count);
}

int Conversation::unreadMessagesCount() const
{
    {
        QMutexLocker lock(&m_cacheLock);
        if (m_cachedGeneration == m_store->generation())
            return m_cachedUnread;
    }
    return m_store->unreadCount(m_chatter);
}

void Conversation::markAllMessagesAsRead(bool read)
{
    m_store->markAllRead(m_chatter, read);
}

bool Conversation::markMessageWithId(const QString& messageId, bool read)
{
    return m_store->markRead(m_chatter, messageId, read);
}

void Conversation::markMessagesWithIds(const QStringList& messageIds, bool read)
{
    if (!messageIds.isEmpty())
        m_store->markMessagesRead(m_chatter, messageIds, read);
}

bool Conversation::removeMessage(const MessagePtr& message)
{
    // A null message answers false without reaching the store.
    return message && m_store->removeMessage(m_chatter, message->messageId());
}

void Conversation::removeAllMessages()
{
    m_store->removeAllMessages(m_chatter);
}

}  // namespace kit
