// The reading side of the message extension: what a received (or sent) message's ext
// means for the reader. Kept apart from the sending side, which needs the session and the
// chat manager; reading needs neither.
#include "PrivateChat/Common/KTChatMessgeExt.h"

#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"
#include "kit/messaging/Message.h"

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
    return statusBefore;
}

int KTChatMessgeExt::followStatusForReader(const QJsonObject& ext, bool sentByReader)
{
    const int status = ext.value(CHAT_FOLLOW_STATUS).toInt();
    if (sentByReader)
        return status;
    if (status == FollowsReceiver)
        return FollowedByReceiver;
    if (status == FollowedByReceiver)
        return FollowsReceiver;
    return status;
}

QString KTChatMessgeExt::relationLine(const kit::Message& message, const QString& myAccount)
{
    const kit::MessageBodyPtr body = message.firstBody();
    if (!body || body->messageBodyType() != kit::MessageBodyType::Text)
        return {};
    if (!ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(body->text()).isEmpty())
        return {};
    const QJsonObject ext = message.ext().value_or(QJsonObject());
    const int type = ext.value(CHAT_FOLLOW_TYPE).toInt();
    if (type != FollowTypeFollow && type != FollowTypeUnfollow)
        return {};
    // Which side wrote it is the library's sender, not anything inside the ext.
    if (message.from() == myAccount) {
        const QString name = ext.value(CHAT_TO_NICKNAME).toString();
        return type == FollowTypeFollow ? QStringLiteral("你关注了%1").arg(name)
                                        : QStringLiteral("你取消了对%1的关注").arg(name);
    }
    const QString name = ext.value(CHAT_FROM_NICKNAME).toString();
    return type == FollowTypeFollow ? QStringLiteral("%1关注了你").arg(name)
                                    : QStringLiteral("%1取消了对你的关注").arg(name);
}
