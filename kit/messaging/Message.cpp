/*
 * Builds messages and guards their fields. The ext sits in one of two forms, raw JSON text or the
 * object parsed from it on first read. A message made for sending gets a fresh id and counts as
 * read, while one rebuilt by id starts unread. Once a store is attached, the current ext can be
 * written to it under the message's id.
 */
#include "kit/messaging/Message.h"

#include "kit/messaging/LockedField.h"

#include "kit/messaging/MessageStore.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QUuid>

namespace kit {

std::shared_ptr<Message> Message::create(const QString& receiver, const QList<MessageBodyPtr>& bodies)
{
    // The constructor is private, which std::make_shared could not reach.
    auto message = std::shared_ptr<Message>(new Message);
    message->m_messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message->m_to = receiver;
    message->m_conversationChatter = receiver;
    message->m_bodies = bodies;
    message->m_isRead = true;  // one's own messages are never unread
    return message;
}

// Sender, time and delivery state keep their defaults here, for the caller to set.
std::shared_ptr<Message> Message::withId(const QString& messageId, const QString& receiver,
                                         const QList<MessageBodyPtr>& bodies)
{
    auto message = std::shared_ptr<Message>(new Message);
    message->m_messageId = messageId;
    message->m_to = receiver;
    message->m_conversationChatter = receiver;
    message->m_bodies = bodies;
    return message;
}

std::shared_ptr<Message> Message::text(const QString& receiver, const QString& text)
{
    return create(receiver, {MessageBody::text(text)});
}

KT_LOCKED_FIELD(Message, QString, messageId, setMessageId, m_messageId)
KT_LOCKED_FIELD(Message, QString, from, setFrom, m_from)
KT_LOCKED_FIELD(Message, QString, to, setTo, m_to)
KT_LOCKED_FIELD(Message, QString, conversationChatter, setConversationChatter, m_conversationChatter)
KT_LOCKED_FIELD(Message, QString, groupSenderName, setGroupSenderName, m_groupSenderName)
KT_LOCKED_FIELD(Message, QList<MessageBodyPtr>, messageBodies, setMessageBodies, m_bodies)

MessageBodyPtr Message::firstBody() const
{
    QMutexLocker lock(&m_lock);
    return m_bodies.value(0);
}

std::optional<QJsonObject> Message::ext() const
{
    QMutexLocker lock(&m_lock);
    if (!m_extJson.isNull()) {
        // Parsed once, then the text is dropped, so later calls return the cached object.
        m_ext = QJsonDocument::fromJson(m_extJson).object();
        m_extJson = QByteArray();
    }
    return m_ext;
}

// Looks at both forms, so asking does not trigger the parse.
bool Message::hasExt() const
{
    QMutexLocker lock(&m_lock);
    return !m_extJson.isNull() || m_ext.has_value();
}

void Message::setExt(const QJsonObject& ext)
{
    QMutexLocker lock(&m_lock);
    m_extJson = QByteArray();
    m_ext = ext;
}

void Message::removeExt()
{
    QMutexLocker lock(&m_lock);
    m_extJson = QByteArray();
    m_ext.reset();
}

void Message::setExtJson(const QByteArray& json)
{
    QMutexLocker lock(&m_lock);
    // The old object must go too, or a null array would leave it in place.
    m_ext.reset();
    m_extJson = json;
}

void Message::attachStore(const std::weak_ptr<MessageStore>& store)
{
    QMutexLocker lock(&m_lock);
    m_store = store;
}

bool Message::updateMessageExtToDB()
{
    std::shared_ptr<MessageStore> store;
    {
        // Only the pointer is taken under the lock: ext() locks the same non-recursive mutex, so
        // holding it through the call below would deadlock.
        QMutexLocker lock(&m_lock);
        store = m_store.lock();
    }
    return store && store->updateExt(messageId(), ext());
}

// Empty names are refused first, so an unset sender never matches an unset user.
bool readAckApplies(const Message& message, const QString& ownUser, const QString& ackFrom)
{
    return message.messageType() == MessageType::Chat && !ownUser.isEmpty() && message.from() == ownUser &&
           !ackFrom.isEmpty() && ackFrom != ownUser && ackFrom == message.conversationChatter();
}

}  // namespace kit
