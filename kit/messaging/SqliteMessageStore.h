#pragma once

#include "kit/messaging/ConversationSummaries.h"
#include "kit/messaging/MessageStore.h"
#include "kit/messaging/SqliteCheckpoints.h"
#include "kit/messaging/SqliteFileIdentity.h"
#include "kit/messaging/SqliteOtherWriters.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
// started. A file that cannot be opened at all (no access, no descriptor left) says
// nothing of its content: it stays where it is, like one another process locks. A send
// left delivering by the process that had the file before stays delivering: the chat
// manager finds it (messagesDelivering()) and sends it again once its session is up,
// failing it only when it has not gone out within the wait for a link after it was
// typed (XmppChatManager::maxWaitForLink). No statement waits for a lock another process
// holds: it fails at once (a received message is then written again later, see
// ReceivedWriter).
//
// A file put in the store's place while it is open (a restore from a backup) is taken up
// as a new start, once every connection to the file it replaced is closed: a connection
// to it opened beside the old file's journal would read that journal, and the last to
// close would copy it in (SqliteFileIdentity).
//
// The conversation list is kept in memory from its first whole read on and brought up to
// date by each change (ConversationSummaries); a change another process commits to the
// file is found at the next read of the list or of what changed in it, or at the next
// change (SqliteOtherWriters), and the list is then read whole again.
//
// Safe from any thread. Changes are made one at a time on the file's one write
// connection; reads never wait for them: each reader borrows a read connection of its
// own, which sees the last change written whole (the journal keeps what a change in
// progress writes apart). A message read twice while someone holds it is the same
// object. SQLite itself comes from a module loaded when the first store opens
// (kit/core/OnDemand.h).
class SqliteMessageStore : public MessageStore, public std::enable_shared_from_this<SqliteMessageStore> {
public:
    // The schema this code writes.
    static constexpr int schemaVersion = 2;

    // Opens (or makes) the store at `path`. Nothing when the file cannot be used even
    // after moving it aside (e.g. an unwritable folder), or SQLite cannot be loaded (then
    // the file is left where it is). Never waits for a lock another process holds: a
    // store locked at opening, or whose file cannot be opened, is opened at its first use
    // once it can be, and reads nothing and writes nothing until then.
    static std::shared_ptr<SqliteMessageStore> open(const QString& path);
    ~SqliteMessageStore() override;

    QString path() const { return m_path; }
    // Where a file that could not be used was moved to at opening; empty when none was.
    QString movedAsidePath() const { return m_movedAside; }
    // Another process held the file at the last try to open it.
    bool isWaitingForLock() const;
    // The file could not be opened at the last try (no access, no descriptor left).
    bool isWaitingToOpen() const;

    QList<ConversationRecord> conversations() const override;
    QList<ConversationSummary> conversationSummaries() const override;
    ConversationChanges conversationChangesSince(const ConversationListMark& mark) const override;
    void ensureConversation(const ConversationRecord& record) override;
    bool removeConversation(const QString& chatter, bool deleteMessages) override;
    void removeAllConversations(bool deleteMessages) override;

    bool insertMessage(const MessagePtr& message) override;
    QList<Received> insertReceivedMessages(const QList<MessagePtr>& messages) override;
    bool updateMessage(const MessagePtr& message) override;
    void updateMessages(const QList<MessagePtr>& messages) override;
    void writeReadAcked(const QList<MessagePtr>& messages) override;
    bool removeMessage(const QString& chatter, const QString& messageId) override;
    void removeAllMessages(const QString& chatter) override;
    MessagePtr message(const QString& messageId) const override;
    MessagePtr latestMessage(const QString& chatter) const override;
    QList<MessagePtr> messagesBefore(const QString& chatter, qint64 beforeMs, int count) const override;
    QList<MessagePtr> messagesDelivering() const override;
    int unreadCount(const QString& chatter) const override;
    bool markRead(const QString& chatter, const QString& messageId, bool read) override;
    void markAllRead(const QString& chatter, bool read) override;
    void markMessagesRead(const QString& chatter, const QStringList& messageIds, bool read) override;
    bool updateExt(const QString& messageId, const std::optional<QJsonObject>& ext) override;

    // Many messages in one transaction (an offline batch, an import). Same rules as
    // insertMessage. False when nothing was written.
    bool insertMessages(const QList<MessagePtr>& messages);

private:
    enum class Opening {
        Ready,
        Locked,       // another process holds it: tried again later
        Unavailable,  // it cannot be opened: tried again later
        Damaged,      // moved aside, and a new store started
        Failed,       // cannot be used at all
    };
    enum class Write { Written, Taken, Failed };
    class Reader;
    // Writers take their turns in the order they asked: a write of the GUI thread (a send,
    // a read mark) waits for the change under way, never for a run of the received-message
    // writer's batches, which a plain mutex would let it take back to back.
    class Turns {
    public:
        void lock();
        void unlock();

    private:
        QMutex m_mutex;
        QWaitCondition m_turnDone;
        quint64 m_next = 0;
        quint64 m_serving = 0;
    };

    explicit SqliteMessageStore(const QString& path);
    // Opens the file and makes it ready to use, moving a damaged one aside.
    Opening start() const;
    // One try of that; `why` says what makes it Damaged.
    Opening check(QString* why) const;
    // The file's write connection, opened when none is; null (and `why` set) when it
    // cannot be opened.
    SqliteConnection* file(QString* why = nullptr) const;
    // The write connection of a ready store (one locked at opening is tried again, one
    // whose file was replaced starts again); null when there is none.
    SqliteConnection* connection() const;
    // A read connection for one reader, opened when none is idle; null when the store is
    // not ready or the file cannot be opened.
    std::unique_ptr<SqliteConnection> borrowReader() const;
    void giveBack(std::unique_ptr<SqliteConnection> reader) const;
    // Closes every connection to the file that was replaced (waiting for the readers that
    // have one out) and forgets what was read of it; start() then opens the new one.
    void closeReplaced() const;
    // Runs fn inside one transaction; rolls back when fn answers false or a statement
    // fails. `busy` tells whether another process's lock made it fail.
    bool transaction(const std::function<bool(SqliteConnection&)>& fn, bool* busy = nullptr) const;
    bool transaction(SqliteConnection* db, const std::function<bool(SqliteConnection&)>& fn,
                     bool* busy = nullptr) const;
    Write writeMessage(SqliteConnection& db, const MessagePtr& message, bool onlyIfNew);
    // The time a message of `time` is stored under in `chatter`'s conversation: `time`,
    // or the first free one after it; none when the file cannot tell.
    std::optional<qint64> freeTime(SqliteConnection& db, const QString& chatter, qint64 time);
    bool refreshConversation(SqliteConnection& db, const QString& chatter, MessageType typeIfNew) const;

    // Runs `sql` on a read connection: read(row, message) makes a row of the result from
    // the row's message (its columns from `first` on; none where the first is null) and
    // its other columns, and messageOf() finds the message in it again. A message someone
    // holds is that object; the messages decoded are made the live ones once the rows are
    // read, unless a change to stored messages was written meanwhile: then the rows are
    // read again. Nothing when the store cannot be read.
    // `current` (when given) tells whether the rows were read and their messages are the
    // live ones.
    template <class Row>
    QList<Row> readRows(const QByteArray& sql, const QVariantList& values, int first,
                        Row (*read)(const SqliteRows& row, MessagePtr message),
                        MessagePtr& (*messageOf)(Row& row), bool* current = nullptr) const;
    QList<MessagePtr> readMessages(const QByteArray& where, const QVariantList& values) const;
    // The messages of a query on the write connection, inside a change: live ones, or
    // decoded and not remembered (they are on their way out).
    QList<MessagePtr> selectMessages(SqliteConnection& db, const QByteArray& where,
                                     const QVariantList& values) const;
    // The live message of `id`, if someone holds it. Needs m_liveLock.
    MessagePtr liveMessage(const QString& id) const;
    // Writes each stored message of `messages` with `write` in one change (the unread totals of
    // their conversations counted again with `recount`), then keeps those found live.
    void writeEach(const QList<MessagePtr>& messages,
                   const std::function<bool(SqliteConnection&, const Message&)>& write, bool recount);
    // Keeps `message` as the live one of its id; it goes with this store from now on.
    void remember(const MessagePtr& message) const;
    // Lets go of the entries of messages no one holds any more. Needs m_liveLock.
    void pruneLive() const;
    // Applies a written change to the live messages and counts it, so that a read that
    // began before it is read again before its messages go live.
    void afterChange(const std::function<void()>& onLive = {}) const;
    QList<MessagePtr> messagesOf(SqliteConnection& db, const QString& chatter) const;
    // After messages of `chatter` are removed: they are live no more, and their files go.
    void forgetRemoved(const QString& chatter, const QList<MessagePtr>& removed) const;
    // After a change is written: the kept conversation list takes what it touched.
    void updateSummaries(SqliteConnection& db) const;
    // Drops the kept conversation list when another process changed the file.
    void lookForOtherWriters() const;
    // Forgets the kept list and what was read of the file.
    void forgetList() const;
    // The conversation list read from the file, kept when no change came since `changes`
    // was counted (then `mark`, where given, is where it stands).
    QList<ConversationSummary> readSummaries(quint64 changes, ConversationListMark* mark) const;

    const QString m_path;
    // Opening and the write connection are the writer's; it holds m_lock for a whole change.
    mutable QString m_movedAside;
    mutable std::atomic<bool> m_started{false};
    mutable std::atomic<Opening> m_lastTry{Opening::Ready};
    mutable Turns m_lock;  // recursive use never happens: public calls take it once
    mutable std::unique_ptr<SqliteConnection> m_db;
    mutable qint64 m_nextSeq = 1;
    // Per conversation, a run of consecutive times known to be taken (from..to): when many
    // messages come with one time (an offline batch whose server stamps lie ahead of the
    // device clock is held to that clock), each takes the time after the run instead of
    // searching from its own again.
    struct TakenTimes {
        qint64 from = 0;
        qint64 to = -1;
    };
    mutable QHash<QString, TakenTimes> m_takenTimes;
    // The journal copied into the file off the writer's turn; the writer's.
    mutable SqliteCheckpoints m_checkpoints;
    // The file every connection opened: taken with the write connection.
    mutable SqliteFileIdentity m_file;
    // The conversation list in memory, and the rows of the change under way that it may
    // need to read again (conversations changed, messages updated), told by the write
    // connection as the statements run. Another process's change drops the list.
    mutable ConversationSummaries m_summaries;
    mutable QSet<qint64> m_changedConversations;
    mutable QSet<qint64> m_changedMessages;
    mutable SqliteOtherWriters m_otherWriters;
    // Idle read connections, and how many are out (being opened or read with).
    mutable QMutex m_readersLock;
    mutable QWaitCondition m_readerBack;
    mutable std::vector<std::unique_ptr<SqliteConnection>> m_readers;
    mutable int m_lent = 0;
    // Messages someone holds, so a message read again is the same object; held briefly
    // by readers and the writer alike, never across a statement.
    mutable QMutex m_liveLock;
    mutable QHash<QString, std::weak_ptr<Message>> m_live;
    mutable int m_livePruneAt = 256;
    mutable quint64 m_liveChanges = 0;  // changes to stored messages written so far
};

}  // namespace kit
