/*
 * Builds the extension with the session's user as sender and the arguments as receiver, and sends
 * text messages that carry it. The two steps are separate: a caller builds the object first and
 * then passes it to a send method, which attaches it unchanged.
 */
#include "Common/KTChatMessgeExt.h"

#include "Common/KTAccessNetInfo.h"
#include "kit/messaging/Message.h"
#include "kit/messaging/Messaging.h"

namespace {

QString present(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

QJsonObject KTChatMessgeExt::messageWithMessageExtNickname(const QString& nickname, const QString& avatar,
                                                           int followStatus, int followType,
                                                           const QString& buddyUUID, int defriendStatus) const
{
    const KTAccessNetInfo& session = KTAccessNetInfo::shareKTAccessNetInfo();
    // The three numbers are written as given, without a range check, so the caller must pass
    // values the reading side knows.
    return QJsonObject{
        {CHAT_FROM_NICKNAME, present(session.nickname())},
        {CHAT_TO_NICKNAME, present(nickname)},
        {CHAT_FROM_AVATAR, present(session.avatar())},
        {CHAT_TO_AVATAR, present(avatar)},
        {CHAT_FOLLOW_STATUS, followStatus},
        {CHAT_FOLLOW_TYPE, followType},
        {CHAT_FROM_UUID, present(session.uuid())},
        {CHAT_TO_UUID, present(buddyUUID)},
        {CHAT_DEFRIEND_STATUS, defriendStatus},
    };
}

void KTChatMessgeExt::sendMessageWithChatter(const QString& chatter, const QString& messageText,
                                             const QJsonObject& ext) const
{
    // Adds nothing of its own; both names send the same message.
    messageWithChatter(chatter, messageText, ext);
}

void KTChatMessgeExt::messageWithChatter(const QString& chatter, const QString& messageText,
                                         const QJsonObject& ext) const
{
    const kit::MessagePtr message = kit::Message::create(chatter, {kit::MessageBody::text(messageText)});
    // Type and extension are set before the message is handed over, because sending is
    // asynchronous.
    message->setMessageType(kit::MessageType::Chat);
    message->setExt(ext);
    kit::Messaging::sharedInstance().chatManager()->asyncSendMessage(message, nullptr);
}
