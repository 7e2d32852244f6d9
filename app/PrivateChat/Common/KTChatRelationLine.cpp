// The line a relation notice shows in the chat. Declared with the message extension
// (Common/KTChatMessgeExt.h) and defined here: it reads the chat's emoticon codes.
#include "Common/KTChatMessgeExt.h"

#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"
#include "kit/messaging/Message.h"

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
