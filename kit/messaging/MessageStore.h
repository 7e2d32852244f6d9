#pragma once

#include "kit/messaging/Message.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

// The library's local store of conversations and messages. The in-memory store serves
// tests; the SQLite store keeps each messaging user's history on disk. Every operation is
// safe from any thread (the chat screen pages and formats off the GUI thread), and each
// change is whole: a message is written together with its conversation's latest message
// and unread count.
namespace kit {

struct ConversationRecord {
    QString chatter;
    MessageType conversationType = MessageType::Chat;
};

// One row of the conversation list: what the list reads for every conversation.
struct ConversationSummary {
    QString chatter;
    MessageType conversationType = MessageType::Chat;
    MessagePtr latestMessage;  // none for an empty conversation
    int unreadCount = 0;
    qint64 order = 0;  // the list's order: a conversation made later comes later
};

// Where a reader of the conversation list stands: which list it read, and how far.
struct ConversationListMark {
    quint64 list = 0;
    quint64 version = 0;
};
// A number that names no other conversation list (never 0, the mark of none read).
quint64 newConversationList();

// The conversation list, or what changed in it since a reader's mark.
struct ConversationChanges {
    // `changed` is the whole list, in order: the first read, or after a change the store
    // did not tell conversation by conversation.
    bool whole = true;
    QList<ConversationSummary> changed;  // in order
    QStringList removed;                 // the chatters of conversations gone
    ConversationListMark mark;           // to pass to the next read
};

class MessageStore {
public:
    virtual ~MessageStore() = default;

    // In the order the conversations were made.
    virtual QList<ConversationRecord> conversations() const = 0;
    // The same conversations with their latest messages and unread counts, in one read.
    virtual QList<ConversationSummary> conversationSummaries() const = 0;
    // What changed in that list since `mark` (a mark it gave before), so that a reader
    // updates only those rows; the default gives the whole list after any change since
    // the mark, and nothing while none came.
    virtual ConversationChanges conversationChangesSince(const ConversationListMark& mark) const;
    virtual void ensureConversation(const ConversationRecord& record) = 0;
    // Without deleteMessages the messages stay and come back with the conversation.
    virtual bool removeConversation(const QString& chatter, bool deleteMessages) = 0;
    virtual void removeAllConversations(bool deleteMessages) = 0;

    // Keeps the message under its conversation chatter, replacing one with the same id
    // (one's own sends, resends and state changes). False when it could not be written.
    virtual bool insertMessage(const MessagePtr& message) = 0;
    // What became of a received message handed to the store.
    enum class Received {
        Stored,
        IdTaken,  // a message with its id is stored, whoever sent that one
        Failed,   // the write failed (the store logs why)
        Locked,   // another process holds the store: nothing was written, it may pass
    };
    // Keeps received messages, each only when no message with its id is stored (one
    // earlier in the list counts), in one change where they can be. What became of each,
    // in order.
    virtual QList<Received> insertReceivedMessages(const QList<MessagePtr>& messages) = 0;
    // One received message; false when it was not stored.
    bool insertReceivedMessage(const MessagePtr& message)
    {
        return insertReceivedMessages({message}).value(0, Received::Failed) == Received::Stored;
    }
    // Writes a stored message's changing fields again (read marks, delivery state,
    // attachment paths and download states). False when the message is not stored.
    virtual bool updateMessage(const MessagePtr& message) = 0;
    // Several stored messages written again in one change where the store can (what a
    // screen showed together); the default writes them one by one.
    virtual void updateMessages(const QList<MessagePtr>& messages)
    {
        for (const MessagePtr& message : messages)
            updateMessage(message);
    }
    // The read-acknowledged flag of several stored messages, already set on them, written
    // in one change: nothing else of theirs is written again (an acknowledgement per message
    // of a burst must not cost a rewrite of each). The default writes them whole.
    virtual void writeReadAcked(const QList<MessagePtr>& messages) { updateMessages(messages); }
    // Removing a message removes the library's own attachment files of it (those under
    // the attachment folder), never a file of the user's elsewhere.
    virtual bool removeMessage(const QString& chatter, const QString& messageId) = 0;
    virtual void removeAllMessages(const QString& chatter) = 0;
    virtual MessagePtr message(const QString& messageId) const = 0;
    virtual MessagePtr latestMessage(const QString& chatter) const = 0;
    // Up to `count` messages older than `beforeMs` (all when beforeMs <= 0), oldest first.
    virtual QList<MessagePtr> messagesBefore(const QString& chatter, qint64 beforeMs, int count) const = 0;
    // The messages still "sending" (a process may have ended before the server confirmed
    // them), oldest first. The default reads every conversation whole.
    virtual QList<MessagePtr> messagesDelivering() const;
    virtual int unreadCount(const QString& chatter) const = 0;
    virtual bool markRead(const QString& chatter, const QString& messageId, bool read) = 0;
    virtual void markAllRead(const QString& chatter, bool read) = 0;
    // The read marks of several messages of one conversation, in one change where the store
    // can; the default marks them one by one.
    virtual void markMessagesRead(const QString& chatter, const QStringList& messageIds, bool read)
    {
        for (const QString& id : messageIds)
            markRead(chatter, id, read);
    }
    // Stores the ext as given: a dictionary, or none. False when the message is not stored.
    virtual bool updateExt(const QString& messageId, const std::optional<QJsonObject>& ext) = 0;

    // Where the library keeps attachment files of this store's messages (written by the
    // library, removed with their messages). Empty: no files are removed.
    QString attachmentFolder() const { return m_attachmentFolder; }
    void setAttachmentFolder(const QString& folder) { m_attachmentFolder = folder; }

    // Counts the changes made so far: what was read while the count stayed the same is
    // still current (the conversation list keeps its rows' values that way).
    quint64 generation() const { return m_generation.load(); }

protected:
    // Every change calls it once it is written.
    void changed() const { ++m_generation; }
    // Removes the files of the message's bodies that lie inside the attachment folder.
    void removeOwnFiles(const Message& message) const;

private:
    QString m_attachmentFolder;
    mutable std::atomic<quint64> m_generation{0};
    const quint64 m_list = newConversationList();  // the default list's, in its marks
};

}  // namespace kit
