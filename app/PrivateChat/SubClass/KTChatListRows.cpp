#include "PrivateChat/SubClass/KTChatListRows.h"

#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/Common/KTChatMessgeExt.h"
#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"
#include "kit/core/Localization.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/messaging/ChatManager.h"
#include "kit/messaging/MessageBody.h"
#include "kit/messaging/Messaging.h"

#include <QStringList>
#include <algorithm>

namespace KTChatListRows {

namespace {

QJsonObject extOf(const kit::Message& message)
{
    return message.ext().value_or(QJsonObject());
}

// One of a pair of ext keys, by who sent the message; a value a peer wrote as a number
// still reads as its text.
QString sideValue(const kit::MessagePtr& message, const QString& ownKey, const QString& peerKey)
{
    if (!message)
        return {};
    return KTBaseModel::text(extOf(*message).value(isOwnMessage(*message) ? ownKey : peerKey));
}

kit::ChatManager* chat()
{
    return kit::Messaging::sharedInstance().chatManager();
}

}  // namespace

bool isOwnMessage(const kit::Message& message)
{
    return message.from() == KTAccessNetInfo::shareKTAccessNetInfo().imcloudid();
}

QString uuidWithMessage(const kit::MessagePtr& message)
{
    return sideValue(message, CHAT_TO_UUID, CHAT_FROM_UUID);
}

QString nicknameWithMessage(const kit::MessagePtr& message)
{
    return sideValue(message, CHAT_TO_NICKNAME, CHAT_FROM_NICKNAME);
}

QString avatarWithMessage(const kit::MessagePtr& message)
{
    return sideValue(message, CHAT_TO_AVATAR, CHAT_FROM_AVATAR);
}

int followStatusWithMessage(const kit::MessagePtr& message)
{
    if (!message)
        return 0;
    const int status = kit::intValue(extOf(*message).value(CHAT_FOLLOW_STATUS));
    if (isOwnMessage(*message))
        return status;
    return status == 1 ? 2 : status == 2 ? 1 : status;
}

QString subTitleMessageByMessage(const kit::MessagePtr& message)
{
    if (!message)
        return {};
    const QJsonObject ext = extOf(*message);
    if (ext.contains(QStringLiteral("title")))
        return KTBaseModel::text(ext.value(QStringLiteral("title")));
    const QList<kit::MessageBodyPtr> bodies = message->messageBodies();
    if (bodies.isEmpty() || !bodies.last())
        return {};
    switch (bodies.last()->messageBodyType()) {
        case kit::MessageBodyType::Text: {
            const QString text =
                ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(bodies.last()->text());
            if (!text.isEmpty())
                return text;
            const int type = kit::intValue(ext.value(CHAT_FOLLOW_TYPE));
            const bool own = isOwnMessage(*message);
            const QString name = KTBaseModel::text(ext.value(own ? CHAT_TO_NICKNAME : CHAT_FROM_NICKNAME));
            if (type == 1)
                return own ? QStringLiteral("你关注了") + name : name + QStringLiteral("关注了你");
            if (type == 2)
                return own ? QStringLiteral("你取消了对") + name + QStringLiteral("的关注")
                           : name + QStringLiteral("取消了对你的关注");
            return {};
        }
        case kit::MessageBodyType::Image:
            return kit::localized(QStringLiteral("[图片]"));
        case kit::MessageBodyType::Video:
            return kit::localized(QStringLiteral("[视频]"));
        case kit::MessageBodyType::Location:
            return kit::localized(QStringLiteral("[位置]"));
        case kit::MessageBodyType::Voice:
            return kit::localized(QStringLiteral("[语音]"));
        default:
            return {};
    }
}

QString displayName(const kit::MessagePtr& message)
{
    if (!message)
        return {};
    const QJsonValue nickname =
        extOf(*message).value(isOwnMessage(*message) ? CHAT_TO_NICKNAME : CHAT_FROM_NICKNAME);
    const QString name = KTBaseModel::text(nickname);
    if (nickname.isString() && name.isEmpty())
        return uuidWithMessage(message).mid(14);
    return name;
}

void removeEmptyConversationsFromDB()
{
    kit::ChatManager* manager = chat();
    if (!manager)
        return;
    QStringList chatters;
    for (const kit::ConversationPtr& conversation : manager->conversations())
        if (!conversation->latestMessage() || conversation->conversationType() == kit::MessageType::ChatRoom)
            chatters << conversation->chatter();
    if (!chatters.isEmpty())
        manager->removeConversationsByChatters(chatters, true, false);
}

Rows loadRows(const QJsonObject& drafts)
{
    Rows out;
    kit::ChatManager* manager = chat();
    if (!manager)
        return out;
    removeEmptyConversationsFromDB();
    const QList<kit::ConversationPtr> conversations = manager->loadAllConversationsFromDatabase(false);
    out.rows.reserve(conversations.size());
    for (const kit::ConversationPtr& conversation : conversations) {
        const kit::MessagePtr latest = conversation->latestMessage();
        const QString chatter = conversation->chatter();
        const QJsonValue draft = drafts.value(chatter);
        const QString detail =
            draft.isString() ? QStringLiteral("[草稿]") + draft.toString() : subTitleMessageByMessage(latest);
        const qint64 unread = conversation->unreadMessagesCount();
        out.rows << std::make_shared<KTChatListModel>(avatarWithMessage(latest), displayName(latest),
                                                      QString(), uuidWithMessage(latest), chatter,
                                                      followStatusWithMessage(latest), QString(), detail,
                                                      QString::number(latest ? latest->timestamp() : 0),
                                                      unread, int(conversation->conversationType()), 1);
        out.unreadTotal += unread;
    }
    sortNewestFirst(out.rows);
    return out;
}

QString badgeText(qint64 total)
{
    if (total <= 0)
        return {};
    if (total >= 100)
        return QStringLiteral("99+");
    return QString::number(total);
}

void sortNewestFirst(QList<KTChatListModelPtr>& rows)
{
    // Each row's time is read once; a stable sort keeps equal times in the library's order.
    QList<std::pair<qint64, KTChatListModelPtr>> keyed;
    keyed.reserve(rows.size());
    for (const KTChatListModelPtr& row : rows)
        keyed.append({kit::integerValue(row->time()), row});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        rows[i] = std::move(keyed[i].second);
}

}  // namespace KTChatListRows
