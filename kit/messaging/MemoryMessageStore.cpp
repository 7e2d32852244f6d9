#include "kit/messaging/MemoryMessageStore.h"

#include <QMutexLocker>
#include <algorithm>

namespace kit {

MemoryMessageStore::Conv* MemoryMessageStore::find(const QString& chatter)
{
    for (Conv& c : m_conversations)
        if (c.record.chatter == chatter)
            return &c;
    return nullptr;
}

const MemoryMessageStore::Conv* MemoryMessageStore::find(const QString& chatter) const
{
    return const_cast<MemoryMessageStore*>(this)->find(chatter);
}

QList<ConversationRecord> MemoryMessageStore::conversations() const
{
    QMutexLocker lock(&m_lock);
    QList<ConversationRecord> out;
    for (const Conv& c : m_conversations)
        out << c.record;
    return out;
}

void MemoryMessageStore::ensureConversation(const ConversationRecord& record)
{
    QMutexLocker lock(&m_lock);
    if (find(record.chatter))
        return;
    m_conversations.append({record, m_detached.take(record.chatter)});
}

bool MemoryMessageStore::removeConversation(const QString& chatter, bool deleteMessages)
{
    QMutexLocker lock(&m_lock);
    for (int i = 0; i < m_conversations.size(); ++i) {
        if (m_conversations[i].record.chatter != chatter)
            continue;
        Conv removed = m_conversations.takeAt(i);
        if (deleteMessages) {
            for (const MessagePtr& m : removed.messages)
                m_storedExt.remove(m->messageId());
        } else if (!removed.messages.isEmpty()) {
            m_detached.insert(chatter, removed.messages);
        }
        return true;
    }
    return false;
}

void MemoryMessageStore::removeAllConversations(bool deleteMessages)
{
    QMutexLocker lock(&m_lock);
    for (Conv& c : m_conversations) {
        if (deleteMessages)
            continue;
        if (!c.messages.isEmpty())
            m_detached.insert(c.record.chatter, c.messages);
    }
    m_conversations.clear();
    if (deleteMessages) {
        m_detached.clear();
        m_storedExt.clear();
    }
}

void MemoryMessageStore::insertMessage(const MessagePtr& message)
{
    if (!message)
        return;
    message->attachStore(weak_from_this());
    QMutexLocker lock(&m_lock);
    const QString chatter = message->conversationChatter();
    Conv* conv = find(chatter);
    if (!conv) {
        m_conversations.append({{chatter, message->messageType()}, m_detached.take(chatter)});
        conv = &m_conversations.last();
    }
    auto& list = conv->messages;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const MessagePtr& m) { return m->messageId() == message->messageId(); }),
               list.end());
    // Keep time order; equal stamps keep arrival order.
    auto at = std::upper_bound(list.begin(), list.end(), message->timestamp(),
                               [](qint64 t, const MessagePtr& m) { return t < m->timestamp(); });
    list.insert(at, message);
    m_storedExt.insert(message->messageId(), message->ext());
}

bool MemoryMessageStore::removeMessage(const QString& chatter, const QString& messageId)
{
    QMutexLocker lock(&m_lock);
    Conv* conv = find(chatter);
    if (!conv)
        return false;
    const auto before = conv->messages.size();
    conv->messages.removeIf([&](const MessagePtr& m) { return m->messageId() == messageId; });
    m_storedExt.remove(messageId);
    return conv->messages.size() != before;
}

void MemoryMessageStore::removeAllMessages(const QString& chatter)
{
    QMutexLocker lock(&m_lock);
    if (Conv* conv = find(chatter)) {
        for (const MessagePtr& m : conv->messages)
            m_storedExt.remove(m->messageId());
        conv->messages.clear();
    }
}

MessagePtr MemoryMessageStore::message(const QString& messageId) const
{
    QMutexLocker lock(&m_lock);
    for (const Conv& c : m_conversations)
        for (const MessagePtr& m : c.messages)
            if (m->messageId() == messageId)
                return m;
    return nullptr;
}

MessagePtr MemoryMessageStore::latestMessage(const QString& chatter) const
{
    QMutexLocker lock(&m_lock);
    const Conv* conv = find(chatter);
    return conv && !conv->messages.isEmpty() ? conv->messages.last() : nullptr;
}

QList<MessagePtr> MemoryMessageStore::messagesBefore(const QString& chatter, qint64 beforeMs, int count) const
{
    QMutexLocker lock(&m_lock);
    const Conv* conv = find(chatter);
    if (!conv || count <= 0)
        return {};
    qsizetype end = conv->messages.size();
    if (beforeMs > 0) {
        end = std::lower_bound(conv->messages.begin(), conv->messages.end(), beforeMs,
                               [](const MessagePtr& m, qint64 t) { return m->timestamp() < t; }) -
              conv->messages.begin();
    }
    const qsizetype start = std::max<qsizetype>(0, end - count);
    return conv->messages.mid(start, end - start);
}

int MemoryMessageStore::unreadCount(const QString& chatter) const
{
    QMutexLocker lock(&m_lock);
    const Conv* conv = find(chatter);
    if (!conv)
        return 0;
    return int(std::count_if(conv->messages.begin(), conv->messages.end(),
                             [](const MessagePtr& m) { return !m->isRead(); }));
}

bool MemoryMessageStore::markRead(const QString& chatter, const QString& messageId, bool read)
{
    QMutexLocker lock(&m_lock);
    if (Conv* conv = find(chatter)) {
        for (const MessagePtr& m : conv->messages) {
            if (m->messageId() == messageId) {
                m->setIsRead(read);
                return true;
            }
        }
    }
    return false;
}

void MemoryMessageStore::markAllRead(const QString& chatter, bool read)
{
    QMutexLocker lock(&m_lock);
    if (Conv* conv = find(chatter))
        for (const MessagePtr& m : conv->messages)
            m->setIsRead(read);
}

bool MemoryMessageStore::updateExt(const QString& messageId, const QJsonObject& ext)
{
    QMutexLocker lock(&m_lock);
    auto it = m_storedExt.find(messageId);
    if (it == m_storedExt.end())
        return false;
    *it = ext;
    return true;
}

QJsonObject MemoryMessageStore::storedExt(const QString& messageId) const
{
    QMutexLocker lock(&m_lock);
    return m_storedExt.value(messageId);
}

}  // namespace kit
