#include "PrivateChat/SubClass/KTChatListRows.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTChatMessgeExt.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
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

// What the row readers take from a message: its extension, read once, and whether it is
// one's own. A refresh reads the session's messaging id once for every row.
struct Seen {
    QJsonObject ext;
    bool own = false;
};

Seen seen(const kit::Message& message, const QString& ownId)
{
    return {message.ext().value_or(QJsonObject()), message.from() == ownId};
}

Seen seen(const kit::Message& message)
{
    return seen(message, KTAccessNetInfo::shareKTAccessNetInfo().imcloudid());
}

// One of a pair of ext keys, by who sent the message; a value a peer wrote as a number
// still reads as its text.
QString sideValue(const Seen& m, const QString& ownKey, const QString& peerKey)
{
    return KTBaseModel::text(m.ext.value(m.own ? ownKey : peerKey));
}

QString uuidOf(const Seen& m)
{
    return sideValue(m, CHAT_TO_UUID, CHAT_FROM_UUID);
}

QString avatarOf(const Seen& m)
{
    return sideValue(m, CHAT_TO_AVATAR, CHAT_FROM_AVATAR);
}

int followStatusOf(const Seen& m)
{
    const int status = kit::intValue(m.ext.value(CHAT_FOLLOW_STATUS));
    if (m.own)
        return status;
    return status == 1 ? 2 : status == 2 ? 1 : status;
}

QString subTitleOf(const kit::Message& message, const Seen& m)
{
    const QJsonObject& ext = m.ext;
    if (ext.contains(QStringLiteral("title")))
        return KTBaseModel::text(ext.value(QStringLiteral("title")));
    const QList<kit::MessageBodyPtr> bodies = message.messageBodies();
    if (bodies.isEmpty() || !bodies.last())
        return {};
    switch (bodies.last()->messageBodyType()) {
        case kit::MessageBodyType::Text: {
            const QString text =
                ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(bodies.last()->text());
            if (!text.isEmpty())
                return text;
            const int type = kit::intValue(ext.value(CHAT_FOLLOW_TYPE));
            const QString name = KTBaseModel::text(ext.value(m.own ? CHAT_TO_NICKNAME : CHAT_FROM_NICKNAME));
            if (type == 1)
                return m.own ? QStringLiteral("你关注了") + name : name + QStringLiteral("关注了你");
            if (type == 2)
                return m.own ? QStringLiteral("你取消了对") + name + QStringLiteral("的关注")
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

QString displayNameOf(const Seen& m)
{
    const QJsonValue nickname = m.ext.value(m.own ? CHAT_TO_NICKNAME : CHAT_FROM_NICKNAME);
    const QString name = KTBaseModel::text(nickname);
    if (nickname.isString() && name.isEmpty())
        return uuidOf(m).mid(14);
    return name;
}

// A peer on another client sends no ext: what a people list said of them, else their
// messaging user name.
QString displayNameOf(const Seen& m, const QString& chatter)
{
    const QString name = displayNameOf(m);
    return name.isEmpty() ? UserProfileManager::sharedInstance().getNickNameWithUsername(chatter) : name;
}

QString avatarOf(const Seen& m, const QString& chatter)
{
    const QString avatar = avatarOf(m);
    return avatar.isEmpty() ? UserProfileManager::sharedInstance().getAvatarWithUsername(chatter) : avatar;
}

using KTApp::chatManager;

// What the list leaves out and removes from the store: a conversation without a message,
// and a chat room.
bool isEmptyOrRoom(const kit::ConversationPtr& conversation, const kit::MessagePtr& latest)
{
    return !latest || conversation->conversationType() == kit::MessageType::ChatRoom;
}

}  // namespace

bool isOwnMessage(const kit::Message& message)
{
    return message.from() == KTAccessNetInfo::shareKTAccessNetInfo().imcloudid();
}

QString uuidWithMessage(const kit::MessagePtr& message)
{
    return message ? uuidOf(seen(*message)) : QString();
}

QString nicknameWithMessage(const kit::MessagePtr& message)
{
    return message ? sideValue(seen(*message), CHAT_TO_NICKNAME, CHAT_FROM_NICKNAME) : QString();
}

QString avatarWithMessage(const kit::MessagePtr& message)
{
    return message ? avatarOf(seen(*message)) : QString();
}

int followStatusWithMessage(const kit::MessagePtr& message)
{
    return message ? followStatusOf(seen(*message)) : 0;
}

QString subTitleMessageByMessage(const kit::MessagePtr& message)
{
    return message ? subTitleOf(*message, seen(*message)) : QString();
}

QString displayName(const kit::MessagePtr& message)
{
    return message ? displayNameOf(seen(*message), message->conversationChatter()) : QString();
}

void removeEmptyConversationsFromDB()
{
    kit::ChatManager* manager = chatManager();
    if (!manager)
        return;
    QStringList chatters;
    for (const kit::ConversationPtr& conversation : manager->conversations())
        if (isEmptyOrRoom(conversation, conversation->latestMessage()))
            chatters << conversation->chatter();
    if (!chatters.isEmpty())
        manager->removeConversationsByChatters(chatters, true, false);
}

Rows loadRows(const QJsonObject& drafts, RowCache* cache)
{
    Rows out;
    kit::ChatManager* manager = chatManager();
    if (!manager)
        return out;
    // One read of the store: the conversations left out are removed from it here, as
    // removeEmptyConversationsFromDB() would before the read.
    const QList<kit::ConversationPtr> conversations = manager->loadAllConversationsFromDatabase(false);
    const QString ownId = KTAccessNetInfo::shareKTAccessNetInfo().imcloudid();
    RowCache none;
    RowCache& kept = cache ? *cache : none;
    if (kept.ownId != ownId) {
        kept.entries.clear();
        kept.ownId = ownId;
    }
    const quint64 pass = ++kept.passes;
    // Looked up by hash, not by the ordered search of a JSON object's keys.
    QHash<QString, QJsonValue> draftOf;
    draftOf.reserve(drafts.size());
    for (auto it = drafts.constBegin(); it != drafts.constEnd(); ++it)
        draftOf.insert(it.key(), it.value());
    QStringList leftOut;
    QList<KTChatListModelPtr> rows;
    rows.reserve(conversations.size());
    // Each row's time and place: sorting these moves no row.
    QList<std::pair<qint64, qsizetype>> order;
    order.reserve(conversations.size());
    for (const kit::ConversationPtr& conversation : conversations) {
        const kit::MessagePtr latest = conversation->latestMessage();
        const QString chatter = conversation->chatter();
        if (isEmptyOrRoom(conversation, latest)) {
            leftOut << chatter;
            continue;
        }
        const qint64 unread = conversation->unreadMessagesCount();
        const qint64 time = latest->timestamp();
        QJsonObject ext = latest->ext().value_or(QJsonObject());
        QJsonValue draft = draftOf.value(chatter, QJsonValue(QJsonValue::Undefined));
        const int type = int(conversation->conversationType());
        RowCache::Entry& entry = kept.entries[chatter];
        entry.pass = pass;
        const Seen m{ext, latest->from() == ownId};
        QString name = displayNameOf(m, chatter);
        QString avatar = avatarOf(m, chatter);
        // A message's bodies stay as they came; its extension may change, and compares as one
        // pointer while it is the same object. A peer on another client is named from the
        // people lists, which may arrive after the message: the name and picture count too.
        if (!entry.row || entry.latest != latest || entry.time != time || entry.ext != ext ||
            entry.unread != unread || entry.conversationType != type || entry.draft != draft ||
            entry.row->nickName() != name || entry.row->imagePath() != avatar) {
            const QString detail =
                draft.isString() ? QStringLiteral("[草稿]") + draft.toString() : subTitleOf(*latest, m);
            entry = {latest,
                     time,
                     std::move(ext),
                     unread,
                     type,
                     std::move(draft),
                     std::make_shared<KTChatListModel>(avatar, name, QString(), uuidOf(m), chatter,
                                                       followStatusOf(m), QString(), detail,
                                                       QString::number(time), unread, type, 1),
                     pass};
        }
        order.append({time, rows.size()});
        rows.append(entry.row);
        out.unreadTotal += unread;
    }
    // The rows of conversations gone go with them.
    if (kept.entries.size() > rows.size())
        kept.entries.removeIf([pass](const auto& entry) { return entry.value().pass != pass; });
    if (!leftOut.isEmpty())
        manager->removeConversationsByChatters(leftOut, true, false);
    // Newest first; a stable sort keeps equal times in the library's order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    out.rows.reserve(order.size());
    for (const auto& [time, at] : std::as_const(order))
        out.rows.append(std::move(rows[at]));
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
