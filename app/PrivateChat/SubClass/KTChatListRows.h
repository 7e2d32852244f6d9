#pragma once

#include "PrivateChat/SubClass/KTChatListModel.h"

#include "kit/messaging/Message.h"
#include "kit/messaging/MessageStore.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// How the conversation list reads the messaging library, apart from any widget: the peer's
// fields of a message (from its extension, by who sent it as the library reports), the
// second line of a row, and the rows themselves, newest first, with their unread total.
namespace KTChatListRows {

// A message is one's own when the library's sender is the session's messaging id.
bool isOwnMessage(const kit::Message& message);
QString uuidWithMessage(const kit::MessagePtr& message);
// The nickname the extension holds; "" when it holds none.
QString nicknameWithMessage(const kit::MessagePtr& message);
QString avatarWithMessage(const kit::MessagePtr& message);
// Seen from one's own side: a peer's 1 and 2 swap.
int followStatusWithMessage(const kit::MessagePtr& message);
// The ext's "title", else by the last body: the text with its emoji, a relation notice,
// or the bracketed label of a photo, video, location or voice message.
QString subTitleMessageByMessage(const kit::MessagePtr& message);
// The name a row shows: the nickname, or for an empty one the user id from its fifteenth
// character on; where that gives none (or only the messaging user name), a people list's
// nickname, else the messaging user name.
QString displayName(const kit::MessagePtr& message);

// Removes, with their messages, the conversations without a message and the chat rooms.
void removeEmptyConversationsFromDB();

struct Rows {
    QList<KTChatListModelPtr> rows;
    qint64 unreadTotal = 0;
};
// The rows a list built last time, by messaging id, and how far it read the library's
// conversation list: a refresh takes only the conversations the library reports changed
// since (and the rows whose draft, or name from the people lists, changed), and builds a
// row again only when what it shows changed. A refresh after one message costs that row,
// whatever the number of conversations.
class RowCache {
public:
    struct Entry {
        kit::MessagePtr latest;
        qint64 time = 0;
        qint64 order = 0;  // the library's, for rows of equal times
        QJsonObject ext;
        qint64 unread = 0;
        int conversationType = 0;
        QJsonValue draft;
        KTChatListModelPtr row;
        quint64 pass = 0;  // the last whole refresh that showed it
    };
    QString ownId;  // the session's messaging id the rows were built for
    QHash<QString, Entry> entries;
    quint64 passes = 0;
    kit::ConversationListMark mark;           // where the library's list was read up to
    QJsonObject drafts;                       // the drafts the rows show
    QList<KTChatListModelPtr> rows;           // newest first
    QList<std::pair<qint64, qint64>> places;  // each row's time and order, as `rows`
    qint64 unreadTotal = 0;
    // The rows whose name or picture come from the people lists, which change apart.
    QSet<QString> namedByPeople;
};
// Every one-to-one and group conversation of the library as a row, newest first; rows of
// equal times keep the library's order. `drafts` maps a messaging id to its unsent text.
// With a cache, the rows that did not change are taken from it, and it keeps this list's;
// `changes` (from listChanges()) are taken instead of asking the library again.
Rows loadRows(const QJsonObject& drafts, RowCache* cache = nullptr,
              std::optional<kit::ConversationChanges> changes = std::nullopt);
// What changed in the library's list since the cache read it; none when nothing did.
// While nothing did it reads nothing, another process's commit to the store's file
// included (the file's data version tells of one), so a list on screen can ask often.
std::optional<kit::ConversationChanges> listChanges(const RowCache& cache);
// The tab badge's text for a total: none at 0 or less, "99+" from 100.
QString badgeText(qint64 total);
// Orders rows newest first, stably.
void sortNewestFirst(QList<KTChatListModelPtr>& rows);

}  // namespace KTChatListRows
