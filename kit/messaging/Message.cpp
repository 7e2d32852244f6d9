#include "kit/messaging/Message.h"

#include "kit/messaging/MessageStore.h"

#include <QMutexLocker>
#include <QUuid>

namespace kit {

std::shared_ptr<Message> Message::create(const QString& receiver, const QList<MessageBodyPtr>& bodies)
{
    auto message = std::shared_ptr<Message>(new Message);
    message->m_messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message->m_to = receiver;
    message->m_conversationChatter = receiver;
    message->m_bodies = bodies;
    message->m_isRead = true;  // one's own messages are never unread
    return message;
}

std::shared_ptr<Message> Message::text(const QString& receiver, const QString& text)
{
    return create(receiver, {MessageBody::text(text)});
}

QJsonObject Message::ext() const
{
    QMutexLocker lock(&m_extLock);
    return m_ext;
}

void Message::setExt(const QJsonObject& ext)
{
    QMutexLocker lock(&m_extLock);
    m_ext = ext;
}

bool Message::updateMessageExtToDB()
{
    const auto store = m_store.lock();
    return store && store->updateExt(m_messageId, ext());
}

}  // namespace kit
