/*
 * Builds, sends and interprets the JSON extension that travels with a chat message. On the way
 * out, one method fills the object from the session and the other side's details, and another
 * attaches it to a text message for the chat manager. On the way in, the same keys are read back
 * to find the follow status and the line to show. The stored status is written from the sender's
 * side, so the reading code has to know who sent the message.
 */
#include "PrivateChat/Common/KTChatMessgeExt.h"

#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"
#include "kit/messaging/Message.h"
#include "kit/messaging/Messaging.h"

namespace {

// Turns a null string into an empty one, so an absent name, avatar or id goes into the object as
// "".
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
    messageWithChatter(chatter, messageText, ext);
}

void KTChatMessgeExt::messageWithChatter(const QString& chatter, const QString& messageText,
                                         const QJsonObject& ext) const
{
    const kit::MessagePtr message = kit::Message::create(chatter, {kit::MessageBody::text(messageText)});
    message->setMessageType(kit::MessageType::Chat);
    message->setExt(ext);
    kit::Messaging::sharedInstance().chatManager()->asyncSendMessage(message, nullptr);
}

// The status combines two facts, whether the sender follows the receiver and whether the receiver
// follows the sender; an action changes only the first. FollowedByReceiver plus a follow gives
// FollowMutual, and an unfollow from there leads back to FollowedByReceiver.
int KTChatMessgeExt::followStatusAfter(int statusBefore, int followType)
{
    if (followType == FollowTypeFollow && statusBefore == FollowNone)
        return FollowsReceiver;
    if (followType == FollowTypeFollow && statusBefore == FollowedByReceiver)
        return FollowMutual;
    if (followType == FollowTypeUnfollow && statusBefore == FollowsReceiver)
        return FollowNone;
    if (followType == FollowTypeUnfollow && statusBefore == FollowMutual)
        return FollowedByReceiver;
    // Actions that change nothing, such as a second follow, and unknown types keep the old status.
    return statusBefore;
}

int KTChatMessgeExt::followStatusForReader(const QJsonObject& ext, bool sentByReader)
{
    // A missing or non-numeric entry reads as 0.
    const int status = ext.value(CHAT_FOLLOW_STATUS).toInt();
    if (sentByReader)
        return status;
    // Only the one-sided values swap for the other reader; none and mutual mean the same from both
    // ends.
    if (status == FollowsReceiver)
        return FollowedByReceiver;
    if (status == FollowedByReceiver)
        return FollowsReceiver;
    return status;
}

// An empty result means there is no relation line for this message.
QString KTChatMessgeExt::relationLine(const kit::Message& message, const QString& myAccount)
{
    const kit::MessageBodyPtr body = message.firstBody();
    if (!body || body->messageBodyType() != kit::MessageBodyType::Text)
        return {};
    // A text the emoticon helper converts to something gets no line, even when its ext carries a
    // follow type.
    if (!ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(body->text()).isEmpty())
        return {};
    const QJsonObject ext = message.ext().value_or(QJsonObject());
    const int type = ext.value(CHAT_FOLLOW_TYPE).toInt();
    if (type != FollowTypeFollow && type != FollowTypeUnfollow)
        return {};
    // Which side wrote it is the library's sender, not anything inside the ext.
    if (message.from() == myAccount) {
        // The line names the other person, so the reader's own message uses the receiver's name
        // and a received one the sender's.
        const QString name = ext.value(CHAT_TO_NICKNAME).toString();
        return type == FollowTypeFollow ? QStringLiteral("你关注了%1").arg(name)
                                        : QStringLiteral("你取消了对%1的关注").arg(name);
    }
    const QString name = ext.value(CHAT_FROM_NICKNAME).toString();
    return type == FollowTypeFollow ? QStringLiteral("%1关注了你").arg(name)
                                    : QStringLiteral("%1取消了对你的关注").arg(name);
}
