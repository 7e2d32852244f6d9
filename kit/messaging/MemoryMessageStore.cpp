/*
 * Holds conversations and live message objects in memory, all under m_lock. m_listed gives the
 * order of conversations, m_messages holds each one's messages sorted by timestamp, m_byId finds a
 * message by its id and m_storedExt keeps its saved ext. Writes go through insertLocked and
 * dropLocked, which expect the lock to be held and keep these tables in step. Because the message
 * objects are shared, a change to a stored message is visible to everyone holding it.
 */
#include "kit/messaging/MemoryMessageStore.h"

#include <QMutexLocker>
#include <algorithm>

namespace kit {

// The caller must hold m_lock, and the pointer is good only until m_listed changes.
const ConversationRecord* MemoryMessageStore::listed(const QString& chatter) const
{
    for (const ConversationRecord& r : m_listed)
        if (r.chatter == chatter)
            return &r;
    return nullptr;
}

QList<ConversationRecord> MemoryMessageStore::conversations() const
{
    QMutexLocker lock(&m_lock);
    return m_listed;
}

QList<ConversationSummary> MemoryMessageStore::conversationSummaries() const
{
    QMutexLocker lock(&m_lock);
    QList<ConversationSummary> out;
    for (const ConversationRecord& r : m_listed) {
        const QList<MessagePtr> messages = m_messages.value(r.chatter);
        const int unread = int(std::count_if(messages.begin(), messages.end(),
                                             [](const MessagePtr& m) { return !m->isRead(); }));
        // For an empty conversation the index is -1, for which value() returns a null message.
        // out.size() is read before the append, so positions run 0, 1, 2.
        out << ConversationSummary{r.chatter, r.conversationType, messages.value(messages.size() - 1), unread,
                                   out.size()};
    }
    return out;
}

void MemoryMessageStore::ensureConversation(const ConversationRecord& record)
{
    QMutexLocker lock(&m_lock);
    changed();
    // A conversation already listed keeps its record, even if the new one has another type.
    if (!listed(record.chatter))
        m_listed << record;
}

// Does not touch m_messages; the caller has to take the message out of its list.
void MemoryMessageStore::dropLocked(const MessagePtr& message)
{
    m_byId.remove(message->messageId());
    m_storedExt.remove(message->messageId());
    removeOwnFiles(*message);
}

bool MemoryMessageStore::removeConversation(const QString& chatter, bool deleteMessages)
{
    QMutexLocker lock(&m_lock);
    changed();
    const auto removed = m_listed.removeIf([&](const ConversationRecord& r) { return r.chatter == chatter; });
    // Without deleteMessages the messages stay stored and reappear once the conversation is listed
    // again. If it was not listed, nothing is deleted.
    if (removed && deleteMessages)
        for (const MessagePtr& m : m_messages.take(chatter))
            dropLocked(m);
    return removed > 0;
}

void MemoryMessageStore::removeAllConversations(bool deleteMessages)
{
    QMutexLocker lock(&m_lock);
    changed();
    m_listed.clear();
    if (!deleteMessages)
        return;
    // This walks m_messages and not the listed conversations, so messages left behind by an
    // earlier removal go as well.
    for (const QList<MessagePtr>& list : std::as_const(m_messages))
        for (const MessagePtr& m : list)
            dropLocked(m);
    m_messages.clear();
}

void MemoryMessageStore::insertLocked(const MessagePtr& message)
{
    changed();
    const QString id = message->messageId();
    // A message with a stored id replaces the old one, which may sit in another conversation.
    if (const MessagePtr old = m_byId.value(id))
        m_messages[old->conversationChatter()].removeIf([&](const MessagePtr& m) { return m == old; });
    const QString chatter = message->conversationChatter();
    if (!listed(chatter))
        m_listed << ConversationRecord{chatter, message->messageType()};
    // The list must stay sorted for the binary searches here and in messagesBefore, so a stored
    // message's timestamp must not be changed from outside.
    auto& list = m_messages[chatter];
    // Pages end before a time, so two messages of a conversation never share one: a
    // taken time moves on by a millisecond.
    const auto earliestAt = [&list](qint64 t) {
        return std::lower_bound(list.begin(), list.end(), t,
                                [](const MessagePtr& m, qint64 time) { return m->timestamp() < time; });
    };
    qint64 time = message->timestamp();
    // With 100, 101 and 103 taken, a message at 100 moves to 102 and goes in before 103. The new
    // time is written back to the caller's object.
    for (auto at = earliestAt(time); at != list.end() && (*at)->timestamp() == time; at = earliestAt(time))
        ++time;
    message->setTimestamp(time);
    list.insert(earliestAt(time), message);
    m_byId.insert(id, message);
    // The ext is kept as a separate copy, which updateExt can change without touching the live
    // message.
    m_storedExt.insert(id, message->ext());
}

bool MemoryMessageStore::insertMessage(const MessagePtr& message)
{
    if (!message)
        return false;
    message->attachStore(weak_from_this());
    QMutexLocker lock(&m_lock);
    insertLocked(message);
    return true;
}

// Gives one result per message, in input order. Unlike insertMessage it never replaces: of two
// messages with the same id in one batch, the first is stored and the second is IdTaken.
QList<MessageStore::Received> MemoryMessageStore::insertReceivedMessages(const QList<MessagePtr>& messages)
{
    QList<Received> out;
    QMutexLocker lock(&m_lock);
    for (const MessagePtr& message : messages) {
        if (!message) {
            out << Received::Failed;
        } else if (m_byId.contains(message->messageId())) {
            out << Received::IdTaken;
        } else {
            message->attachStore(weak_from_this());
            insertLocked(message);
            out << Received::Stored;
        }
    }
    return out;
}

bool MemoryMessageStore::updateMessage(const MessagePtr& message)
{
    // The store holds the live object, so its fields are current already; a different
    // object with a stored id takes the stored one's place.
    QMutexLocker lock(&m_lock);
    changed();
    const MessagePtr stored = message ? m_byId.value(message->messageId()) : nullptr;
    // An unknown or null message is refused, not inserted.
    if (!stored)
        return false;
    if (stored != message) {
        message->attachStore(weak_from_this());
        insertLocked(message);
    }
    return true;
}

void MemoryMessageStore::updateMessages(const QList<MessagePtr>& messages)
{
    QMutexLocker lock(&m_lock);
    changed();
    for (const MessagePtr& message : messages) {
        const MessagePtr stored = message ? m_byId.value(message->messageId()) : nullptr;
        if (stored && stored != message) {
            message->attachStore(weak_from_this());
            insertLocked(message);
        }
    }
}

bool MemoryMessageStore::removeMessage(const QString& chatter, const QString& messageId)
{
    QMutexLocker lock(&m_lock);
    changed();
    const MessagePtr m = m_byId.value(messageId);
    if (!m || m->conversationChatter() != chatter)
        return false;
    m_messages[chatter].removeIf([&](const MessagePtr& x) { return x == m; });
    dropLocked(m);
    return true;
}

// The conversation stays listed, with no latest message and nothing unread.
void MemoryMessageStore::removeAllMessages(const QString& chatter)
{
    QMutexLocker lock(&m_lock);
    changed();
    for (const MessagePtr& m : m_messages.take(chatter))
        dropLocked(m);
}

MessagePtr MemoryMessageStore::message(const QString& messageId) const
{
    QMutexLocker lock(&m_lock);
    return m_byId.value(messageId);
}

MessagePtr MemoryMessageStore::latestMessage(const QString& chatter) const
{
    QMutexLocker lock(&m_lock);
    const QList<MessagePtr> list = m_messages.value(chatter);
    return list.isEmpty() ? nullptr : list.last();
}

// Returns up to count messages, oldest first, ending before beforeMs; zero or less means from the
// newest. With times 10, 20, 30, 40, a limit of 30 and a count of 1, end is 2 and start is 1,
// giving 20. Passing the first returned time fetches the next older page without overlap.
QList<MessagePtr> MemoryMessageStore::messagesBefore(const QString& chatter, qint64 beforeMs, int count) const
{
    QMutexLocker lock(&m_lock);
    const QList<MessagePtr> list = m_messages.value(chatter);
    if (count <= 0)
        return {};
    qsizetype end = list.size();
    if (beforeMs > 0) {
        end = std::lower_bound(list.begin(), list.end(), beforeMs,
                               [](const MessagePtr& m, qint64 t) { return m->timestamp() < t; }) -
              list.begin();
    }
    // A count larger than what is left is cut at the start of the list.
    const qsizetype start = std::max<qsizetype>(0, end - count);
    return list.mid(start, end - start);
}

int MemoryMessageStore::unreadCount(const QString& chatter) const
{
    QMutexLocker lock(&m_lock);
    const QList<MessagePtr> list = m_messages.value(chatter);
    return int(std::count_if(list.begin(), list.end(), [](const MessagePtr& m) { return !m->isRead(); }));
}

bool MemoryMessageStore::markRead(const QString& chatter, const QString& messageId, bool read)
{
    QMutexLocker lock(&m_lock);
    changed();
    const MessagePtr m = m_byId.value(messageId);
    if (!m || m->conversationChatter() != chatter)
        return false;
    m->setIsRead(read);
    return true;
}

void MemoryMessageStore::markAllRead(const QString& chatter, bool read)
{
    QMutexLocker lock(&m_lock);
    changed();
    // value() copies the list but not the messages, so the stored objects are the ones marked.
    for (const MessagePtr& m : m_messages.value(chatter))
        m->setIsRead(read);
}

void MemoryMessageStore::markMessagesRead(const QString& chatter, const QStringList& messageIds, bool read)
{
    QMutexLocker lock(&m_lock);
    changed();
    for (const QString& id : messageIds)
        if (const MessagePtr m = m_byId.value(id); m && m->conversationChatter() == chatter)
            m->setIsRead(read);
}

bool MemoryMessageStore::updateExt(const QString& messageId, const std::optional<QJsonObject>& ext)
{
    QMutexLocker lock(&m_lock);
    auto it = m_storedExt.find(messageId);
    if (it == m_storedExt.end())
        return false;
    *it = ext;
    return true;
}

std::optional<QJsonObject> MemoryMessageStore::storedExt(const QString& messageId) const
{
    QMutexLocker lock(&m_lock);
    // An unknown id and a message without an ext both give nullopt.
    return m_storedExt.value(messageId);
}

}  // namespace kit
