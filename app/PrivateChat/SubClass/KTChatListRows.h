#pragma once

#include "PrivateChat/SubClass/KTChatListModel.h"

#include "kit/messaging/Message.h"

#include <QJsonObject>
#include <QList>
#include <QString>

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
// character on; where that gives none, a people list's nickname, else the messaging user name.
QString displayName(const kit::MessagePtr& message);

// Removes, with their messages, the conversations without a message and the chat rooms.
void removeEmptyConversationsFromDB();

struct Rows {
    QList<KTChatListModelPtr> rows;
    qint64 unreadTotal = 0;
};
// Every one-to-one and group conversation of the library as a row, newest first; rows of
// equal times keep the library's order. `drafts` maps a messaging id to its unsent text.
Rows loadRows(const QJsonObject& drafts);
// The tab badge's text for a total: none at 0 or less, "99+" from 100.
QString badgeText(qint64 total);
// Orders rows newest first, stably.
void sortNewestFirst(QList<KTChatListModelPtr>& rows);

}  // namespace KTChatListRows
