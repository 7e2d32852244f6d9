#pragma once

#include <QJsonObject>
#include <QString>

// The drafts of unsent chat text: one user-defaults dictionary from the peer's messaging
// user name to the text typed for that peer. The conversation screen writes and restores
// it; the conversation list shows it in place of the last message. Every write stores the
// whole dictionary and synchronises the store.
inline constexpr char kKTChatMementoKey[] = "kKTChatMementoKey";

class KTChatMemento {
public:
    // Every kept draft, chatter to text, read once (a list of many rows reads them so).
    static QJsonObject drafts();
    // The draft kept for the chatter, or an empty text.
    static QString draftForChatter(const QString& chatter);
    // Keeps the text as the chatter's draft; an empty text removes the chatter's draft
    // (what leaving a conversation with an empty input does).
    static void setDraft(const QString& text, const QString& chatter);
    // Forgets the chatter's draft; the other chats' drafts stay.
    static void removeDraft(const QString& chatter);
};
