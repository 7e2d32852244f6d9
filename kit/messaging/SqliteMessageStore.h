#pragma once

#include "kit/messaging/MessageStore.h"

#include <QHash>
#include <QMutex>
#include <functional>
#include <memory>

namespace kit {

class SqliteConnection;
class SqliteRows;

// One messaging user's conversations and messages in a SQLite file (WAL journal).
//
// Each change is one transaction that writes the messages together with their
// conversation's latest message and unread count, so the conversation list reads both
// from one row and a process killed mid-write leaves a consistent file. The schema version
// lives in the file (user_version); older files are migrated in one transaction. A file of
// a newer version, one that fails its integrity check, or one whose tables lack what this
// code uses, is moved aside next to itself ("<file>.unreadable-<time>") and a new store is
// started. A send left delivering by the process that had the file before opens failed:
// nothing will ever confirm it. No statement waits for a lock another process holds: it
// fails at once (a received message is then written again later, see ReceivedWriter).
//
// Safe from any thread, one operation at a time. A message read twice while someone
// holds it is the same object. SQLite itself comes from a module loaded when the first
// store opens (kit/core/OnDemand.h).
class SqliteMessageStore : public MessageStore, public std::enable_shared_from_this<SqliteMessageStore> {
public:
    // The schema this code writes.
    static constexpr int schemaVersion = 2;

    // Opens (or makes) the store at `path`. Nothing when the file cannot be used even
    // after moving it aside (e.g. an unwritable folder), or SQLite cannot be loaded (then
    // the file is left where it is). Never waits for a lock another process holds: a
    // store locked at opening is opened at its first use once the lock is gone, and
    // reads nothing and writes nothing until then.
    static std::shared_ptr<SqliteMessageStore> open(const QString& path);
    ~SqliteMessageStore() override;

    QString path() const { return m_path; }
    // Where a file that could not be used was moved to at opening; empty when none was.
    QString movedAsidePath() const { return m_movedAside; }
    // Another process held the file at the last try to open it.
    bool isWaitingForLock() const;

    QList<ConversationRecord> conversations() const override;
    QList<ConversationSummary> conversationSummaries() const override;
    void ensureConversation(const ConversationRecord& record) override;
    bool removeConversation(const QString& chatter, bool deleteMessages) override;
    void removeAllConversations(bool deleteMessages) override;

    bool insertMessage(const MessagePtr& message) override;
    QList<Received> insertReceivedMessages(const QList<MessagePtr>& messages) override;
    bool updateMessage(const MessagePtr& message) override;
    bool removeMessage(const QString& chatter, const QString& messageId) override;
    void removeAllMessages(const QString& chatter) override;
    MessagePtr message(const QString& messageId) const override;
    MessagePtr latestMessage(const QString& chatter) const override;
    QList<MessagePtr> messagesBefore(const QString& chatter, qint64 beforeMs, int count) const override;
    int unreadCount(const QString& chatter) const override;
    bool markRead(const QString& chatter, const QString& messageId, bool read) override;
    void markAllRead(const QString& chatter, bool read) override;
    bool updateExt(const QString& messageId, const std::optional<QJsonObject>& ext) override;

    // Many messages in one transaction (an offline batch, an import). Same rules as
    // insertMessage. False when nothing was written.
    bool insertMessages(const QList<MessagePtr>& messages);

private:
    enum class Opening {
        Ready,
        Locked,   // another process holds it: tried again later
        Damaged,  // moved aside, and a new store started
        Failed,   // cannot be used at all
    };
    enum class Write { Written, Taken, Failed };

    explicit SqliteMessageStore(const QString& path);
    // Opens the file and makes it ready to use, moving a damaged one aside.
    Opening start() const;
    // One try of that; `why` says what makes it Damaged.
    Opening check(QString* why) const;
    // The file's connection, opened when none is; null when it cannot be opened.
    SqliteConnection* file() const;
    // The connection of a ready store (one locked at opening is tried again); null when
    // there is none.
    SqliteConnection* connection() const;
    // Runs fn inside one transaction; rolls back when fn answers false or a statement
    // fails. `busy` tells whether another process's lock made it fail.
    bool transaction(const std::function<bool(SqliteConnection&)>& fn, bool* busy = nullptr) const;
    bool transaction(SqliteConnection* db, const std::function<bool(SqliteConnection&)>& fn,
                     bool* busy = nullptr) const;
    Write writeMessage(SqliteConnection& db, const MessagePtr& message, bool onlyIfNew);
    bool refreshConversation(SqliteConnection& db, const QString& chatter, MessageType typeIfNew) const;
    QList<MessagePtr> selectMessages(SqliteConnection& db, const QByteArray& where,
                                     const QVariantList& values) const;
    // The live message of the row read (its columns from `first` on), or the row decoded
    // and remembered.
    MessagePtr adopt(const SqliteRows& row, int first = 0) const;
    void remember(const MessagePtr& message) const;
    QList<MessagePtr> messagesOf(SqliteConnection& db, const QString& chatter) const;

    const QString m_path;
    mutable QString m_movedAside;
    mutable bool m_started = false;
    mutable bool m_locked = false;
    mutable QMutex m_lock;  // recursive use never happens: public calls take it once
    mutable std::unique_ptr<SqliteConnection> m_db;
    // Messages someone holds, so a message read again is the same object.
    mutable QHash<QString, std::weak_ptr<Message>> m_live;
    mutable int m_livePruneAt = 256;
    mutable qint64 m_nextSeq = 1;
};

}  // namespace kit
