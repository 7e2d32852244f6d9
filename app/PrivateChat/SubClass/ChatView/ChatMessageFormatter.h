#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/MessageModel.h"
#include "kit/messaging/Conversation.h"

#include <QList>
#include <QString>
#include <optional>

// One row of the conversation's list: a time text, or a message's model.
struct ChatRow {
    QString time;
    MessageModelPtr model;
    bool isTime() const { return !model; }
    static ChatRow timeRow(const QString& text) { return {text, nullptr}; }
    static ChatRow messageRow(const MessageModelPtr& model) { return {QString(), model}; }
};
using ChatRows = QList<ChatRow>;

// Who the rows name, read on the GUI thread when the work is queued: the session's own
// messaging id, nickname and avatar, and the peer's as the screen's delegate answers
// them, or as the opener handed them over (the formatting queue never calls the delegate).
struct ChatIdentity {
    QString ownId;
    QString ownNickname;
    QString ownAvatar;
    bool knowsPeer = false;
    QString peerNickname;
    QString peerAvatar;
};

// The work the conversation screen runs on its formatting queue, with no widget in it: a
// page read from the local store and the rows it becomes (models with their nicknames and
// avatars, relation-notice texts, texts measured as their bubbles wrap them, time rows), so
// that the GUI thread lays a row out without measuring it. The time-row reference lives
// here and is used only by the queue's jobs; the screen applies their results on the GUI
// thread, in the order it queued them.
class ChatMessageFormatter {
public:
    // What one job made, for the screen to apply.
    struct Page {
        QList<kit::MessagePtr> loaded;    // what the store answered; empty: nothing changes
        QList<kit::MessagePtr> messages;  // the whole list afterwards, oldest first
        ChatRows rows;                    // the new rows
        qint64 tagDate = 0;               // the reference afterwards
    };

    // The newest `count` messages before `beforeMs` (of all when it is 0), replacing the list.
    Page loadPage(const kit::ConversationPtr& conversation, qint64 beforeMs, int count,
                  const ChatIdentity& identity);
    // Up to `count` messages before the oldest listed one, put in front. Their rows start
    // from a cleared reference, which then goes back to the newest listed message.
    Page loadOlderPage(const kit::ConversationPtr& conversation, int count, const ChatIdentity& identity);
    // Added messages at the end; their senders and receivers go to the private-content log
    // only. The page's `messages` stays empty: the list appends `loaded`, so a long
    // conversation is not copied for each arrival.
    Page addMessages(const QList<kit::MessagePtr>& messages, const ChatIdentity& identity);
    // Every listed message formatted again from a cleared reference.
    Page reformat(const ChatIdentity& identity);
    void removeMessage(const QString& messageId);
    void clear();

    ChatRows formatMessages(const QList<kit::MessagePtr>& messages, const ChatIdentity& identity);
    // A fresh model for a message, named and measured as formatting does it.
    static MessageModelPtr modelFor(const kit::MessagePtr& message, const ChatIdentity& identity);

    // The reference: the newest time row's date in milliseconds; 0 (1 January 1970) when
    // cleared, so the next message always gets a time row.
    qint64 tagDate() const { return m_tagDateMs; }
    void clearTagDate() { m_tagDateMs = 0; }
    const QList<kit::MessagePtr>& messages() const { return m_messages; }

    // Puts an older page's rows in front of `rows`. When the list's first row is a time row
    // that the page also has, the list's copy goes. Answers how many of the list's rows
    // stayed.
    static int joinOlderPage(ChatRows& rows, const ChatRows& page);

private:
    void appendRows(const kit::MessagePtr& message, const ChatIdentity& identity, ChatRows& rows);
    Page result(QList<kit::MessagePtr> loaded, ChatRows rows) const;

    qint64 m_tagDateMs = 0;
    // The queue's copy of the listed messages, so that each job starts where the jobs
    // queued before it left the list.
    QList<kit::MessagePtr> m_messages;
};
