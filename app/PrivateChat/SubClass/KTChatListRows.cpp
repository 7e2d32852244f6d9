#include "PrivateChat/SubClass/KTChatListRows.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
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

// Whether a row's name is none: a peer on another client sends no ext, and one's own
// messages to him carry the name his row showed, his messaging user name.
bool namesNobody(const QString& name, const QString& chatter)
{
    return name.isEmpty() || name == chatter;
}

// What a people list said of such a peer, else his messaging user name.
QString displayNameOf(const Seen& m, const QString& chatter)
{
    const QString name = displayNameOf(m);
    return namesNobody(name, chatter) ? UserProfileManager::sharedInstance().getNickNameWithUsername(chatter)
                                      : name;
}

using KTApp::chatManager;

// What the list leaves out and removes from the store: a conversation without a message,
// and a chat room.
bool isEmptyOrRoom(kit::MessageType type, const kit::MessagePtr& latest)
{
    return !latest || type == kit::MessageType::ChatRoom;
}

// A row's time and the library's order: newest first, equal times in the library's order.
using Place = std::pair<qint64, qint64>;

bool goesBefore(const Place& a, const Place& b)
{
    return a.first > b.first || (a.first == b.first && a.second < b.second);
}

// What a conversation's row shows, as the library and the drafts have it now.
struct Shown {
    kit::MessagePtr latest;
    qint64 unread = 0;
    int type = 0;
    qint64 order = 0;
    QJsonValue draft;
};

Shown shownOf(const kit::ConversationSummary& summary, QJsonValue draft)
{
    return {summary.latestMessage, summary.unreadCount, int(summary.conversationType), summary.order,
            std::move(draft)};
}

// Brings the entry to what its conversation shows: the row is built again only when that
// changed. Whether the name or picture came from the people lists.
bool bring(RowCache::Entry& entry, const QString& chatter, const Shown& shown, const QString& ownId)
{
    const kit::MessagePtr& latest = shown.latest;
    const qint64 time = latest->timestamp();
    QJsonObject ext = latest->ext().value_or(QJsonObject());
    const Seen m{ext, latest->from() == ownId};
    QString name = displayNameOf(m);
    QString avatar = avatarOf(m);
    const bool byPeople = namesNobody(name, chatter) || avatar.isEmpty();
    if (namesNobody(name, chatter))
        name = UserProfileManager::sharedInstance().getNickNameWithUsername(chatter);
    if (avatar.isEmpty())
        avatar = UserProfileManager::sharedInstance().getAvatarWithUsername(chatter);
    entry.order = shown.order;
    // A message's bodies stay as they came; its extension may change, and compares as one
    // pointer while it is the same object. A peer on another client is named from the
    // people lists, which may arrive after the message: the name and picture count too.
    if (entry.row && entry.latest == latest && entry.time == time && entry.ext == ext &&
        entry.unread == shown.unread && entry.conversationType == shown.type && entry.draft == shown.draft &&
        entry.row->nickName() == name && entry.row->imagePath() == avatar)
        return byPeople;
    const QString detail =
        shown.draft.isString() ? QStringLiteral("[草稿]") + shown.draft.toString() : subTitleOf(*latest, m);
    entry.latest = latest;
    entry.time = time;
    entry.ext = std::move(ext);
    entry.unread = shown.unread;
    entry.conversationType = shown.type;
    entry.draft = shown.draft;
    entry.row = std::make_shared<KTChatListModel>(avatar, name, QString(), uuidOf(m), chatter,
                                                  followStatusOf(m), QString(), detail, QString::number(time),
                                                  shown.unread, shown.type, 1);
    return byPeople;
}

void noteNaming(RowCache& kept, const QString& chatter, bool byPeople)
{
    if (byPeople)
        kept.namedByPeople.insert(chatter);
    else
        kept.namedByPeople.remove(chatter);
}

// Every row built from the library's whole list.
void refreshWhole(RowCache& kept, const QList<kit::ConversationSummary>& list, const QJsonObject& drafts,
                  QStringList* leftOut)
{
    const quint64 pass = ++kept.passes;
    // Looked up by hash, not by the ordered search of a JSON object's keys.
    QHash<QString, QJsonValue> draftOf;
    draftOf.reserve(drafts.size());
    for (auto it = drafts.constBegin(); it != drafts.constEnd(); ++it)
        draftOf.insert(it.key(), it.value());
    kept.namedByPeople.clear();
    kept.unreadTotal = 0;
    // Sorting these moves no row.
    QList<std::pair<Place, KTChatListModelPtr>> placed;
    placed.reserve(list.size());
    for (const kit::ConversationSummary& summary : list) {
        if (isEmptyOrRoom(summary.conversationType, summary.latestMessage)) {
            *leftOut << summary.chatter;
            continue;
        }
        RowCache::Entry& entry = kept.entries[summary.chatter];
        const Shown shown =
            shownOf(summary, draftOf.value(summary.chatter, QJsonValue(QJsonValue::Undefined)));
        if (bring(entry, summary.chatter, shown, kept.ownId))
            kept.namedByPeople.insert(summary.chatter);
        entry.pass = pass;
        placed.append({{entry.time, entry.order}, entry.row});
        kept.unreadTotal += entry.unread;
    }
    // The rows of conversations gone go with them.
    if (kept.entries.size() > placed.size())
        kept.entries.removeIf([pass](const auto& entry) { return entry.value().pass != pass; });
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return goesBefore(a.first, b.first); });
    kept.rows.clear();
    kept.places.clear();
    kept.rows.reserve(placed.size());
    kept.places.reserve(placed.size());
    for (auto& [place, row] : placed) {
        kept.places.append(place);
        kept.rows.append(std::move(row));
    }
}

// Where a row at `place` stands, or goes.
qsizetype indexOf(const RowCache& kept, const Place& place)
{
    return std::lower_bound(kept.places.cbegin(), kept.places.cend(), place, goesBefore) -
           kept.places.cbegin();
}

void unplace(RowCache& kept, const RowCache::Entry& entry)
{
    qsizetype at = indexOf(kept, {entry.time, entry.order});
    if (at >= kept.rows.size() || kept.rows[at] != entry.row)
        at = kept.rows.indexOf(entry.row);
    if (at < 0)
        return;
    kept.rows.removeAt(at);
    kept.places.removeAt(at);
    kept.unreadTotal -= entry.unread;
}

void drop(RowCache& kept, const QString& chatter)
{
    const auto entry = kept.entries.constFind(chatter);
    if (entry == kept.entries.constEnd())
        return;
    unplace(kept, *entry);
    kept.entries.erase(entry);
    kept.namedByPeople.remove(chatter);
}

// One conversation's row brought up to date and put in its place; the others stay.
void replace(RowCache& kept, const QString& chatter, const Shown& shown)
{
    RowCache::Entry& entry = kept.entries[chatter];
    const bool shownBefore = bool(entry.row);
    const Place was{entry.time, entry.order};
    const KTChatListModelPtr wasRow = entry.row;
    const qint64 wasUnread = entry.unread;
    noteNaming(kept, chatter, bring(entry, chatter, shown, kept.ownId));
    const Place now{entry.time, entry.order};
    if (shownBefore && was == now) {
        if (entry.row != wasRow) {
            const qsizetype at = indexOf(kept, now);
            if (at < kept.rows.size() && kept.rows[at] == wasRow)
                kept.rows[at] = entry.row;
            kept.unreadTotal += entry.unread - wasUnread;
        }
        return;
    }
    if (shownBefore)
        unplace(kept, {.time = was.first, .order = was.second, .unread = wasUnread, .row = wasRow});
    const qsizetype at = indexOf(kept, now);
    kept.rows.insert(at, entry.row);
    kept.places.insert(at, now);
    kept.unreadTotal += entry.unread;
}

// The chatters whose draft is not what the rows show.
QSet<QString> changedDrafts(const QJsonObject& was, const QJsonObject& now)
{
    QSet<QString> out;
    if (was == now)
        return out;
    for (auto it = was.constBegin(); it != was.constEnd(); ++it)
        if (now.value(it.key()) != it.value())
            out.insert(it.key());
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
        if (!was.contains(it.key()))
            out.insert(it.key());
    return out;
}

// The rows of the conversations the library reports changed, of the drafts changed, and
// of those named from the people lists; the others stay as they are.
void refreshChanged(RowCache& kept, const kit::ConversationChanges& changes, const QJsonObject& drafts,
                    QStringList* leftOut)
{
    for (const QString& chatter : changes.removed)
        drop(kept, chatter);
    QSet<QString> done;
    for (const kit::ConversationSummary& summary : changes.changed) {
        done.insert(summary.chatter);
        if (isEmptyOrRoom(summary.conversationType, summary.latestMessage)) {
            *leftOut << summary.chatter;
            drop(kept, summary.chatter);
            continue;
        }
        replace(kept, summary.chatter, shownOf(summary, drafts.value(summary.chatter)));
    }
    QSet<QString> again = changedDrafts(kept.drafts, drafts);
    again.unite(kept.namedByPeople);
    for (const QString& chatter : std::as_const(again)) {
        const auto entry = kept.entries.constFind(chatter);
        if (done.contains(chatter) || entry == kept.entries.constEnd())
            continue;
        replace(kept, chatter,
                {entry->latest, entry->unread, entry->conversationType, entry->order, drafts.value(chatter)});
    }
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
        if (isEmptyOrRoom(conversation->conversationType(), conversation->latestMessage()))
            chatters << conversation->chatter();
    if (!chatters.isEmpty())
        manager->removeConversationsByChatters(chatters, true, false);
}

Rows loadRows(const QJsonObject& drafts, RowCache* cache, std::optional<kit::ConversationChanges> given)
{
    kit::ChatManager* manager = chatManager();
    if (!manager)
        return {};
    RowCache none;
    RowCache& kept = cache ? *cache : none;
    const QString ownId = KTAccessNetInfo::shareKTAccessNetInfo().imcloudid();
    if (kept.ownId != ownId) {
        kept = RowCache();
        kept.ownId = ownId;
    }
    // One read of the store; the conversations left out are removed from it here, as
    // removeEmptyConversationsFromDB() would before the read.
    const kit::ConversationChanges changes =
        given ? *std::move(given) : manager->conversationChangesSince(kept.mark);
    QStringList leftOut;
    if (changes.whole)
        refreshWhole(kept, changes.changed, drafts, &leftOut);
    else
        refreshChanged(kept, changes, drafts, &leftOut);
    kept.mark = changes.mark;
    kept.drafts = drafts;
    if (!leftOut.isEmpty()) {
        manager->removeConversationsByChatters(leftOut, true, false);
        // The list's own removal: the next look need not find it, unless more came.
        const kit::ConversationChanges own = manager->conversationChangesSince(kept.mark);
        if (!own.whole && own.changed.isEmpty() &&
            std::all_of(own.removed.cbegin(), own.removed.cend(),
                        [&](const QString& chatter) { return leftOut.contains(chatter); }))
            kept.mark = own.mark;
    }
    return {kept.rows, kept.unreadTotal};
}

std::optional<kit::ConversationChanges> listChanges(const RowCache& cache)
{
    kit::ChatManager* manager = chatManager();
    if (!manager)
        return std::nullopt;
    // Rows built for another session are all to be built again.
    if (cache.ownId != KTAccessNetInfo::shareKTAccessNetInfo().imcloudid())
        return manager->conversationChangesSince({});
    kit::ConversationChanges changes = manager->conversationChangesSince(cache.mark);
    if (!changes.whole && changes.changed.isEmpty() && changes.removed.isEmpty())
        return std::nullopt;
    return changes;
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
