#include "kit/messaging/SqliteMessageStore.h"

#include "kit/messaging/SqliteRows.h"
#include "kit/messaging/StoredBodies.h"

#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/core/OnDemand.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

namespace kit {

namespace {

// The columns every message read selects, in this order.
const char* const kMessageColumns =
    "m.id, m.chatter, m.sender, m.receiver, m.kind, m.time_ms, m.group_sender, m.bodies, m.ext, m.is_read, "
    "m.read_acked, m.delivery";

// Messages are found by their row (an INTEGER PRIMARY KEY, so it never changes) from the
// conversation rows, and by id everywhere else.
#define KT_MESSAGES_TABLE(name)                                                                       \
    "CREATE TABLE " name                                                                              \
    " ("                                                                                              \
    " row INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, chatter TEXT NOT NULL, sender TEXT NOT NULL," \
    " receiver TEXT NOT NULL, kind INTEGER NOT NULL, time_ms INTEGER NOT NULL, seq INTEGER NOT NULL," \
    " group_sender TEXT NOT NULL, bodies TEXT NOT NULL, ext TEXT, is_read INTEGER NOT NULL,"          \
    " read_acked INTEGER NOT NULL, delivery INTEGER NOT NULL)"

const char* const kSchema[] = {
    "CREATE TABLE conversations ("
    " chatter TEXT PRIMARY KEY, kind INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " latest_row INTEGER, latest_time INTEGER NOT NULL DEFAULT 0, unread INTEGER NOT NULL DEFAULT 0)",
    KT_MESSAGES_TABLE("messages"),
    "CREATE INDEX messages_by_time ON messages(chatter, time_ms, seq)",
    "CREATE INDEX messages_unread ON messages(chatter) WHERE is_read = 0",
};

// Version 1 kept no read-acknowledged flag, no counters in the conversation rows, and
// messages without a row of their own.
const char* const kMigrateFrom1[] = {
    KT_MESSAGES_TABLE("messages_2"),
    "INSERT INTO messages_2(id, chatter, sender, receiver, kind, time_ms, seq, group_sender, bodies, ext,"
    " is_read, read_acked, delivery)"
    " SELECT id, chatter, sender, receiver, kind, time_ms, seq, group_sender, bodies, ext, is_read, 0, "
    "delivery"
    " FROM messages ORDER BY seq",
    "DROP TABLE messages",
    "ALTER TABLE messages_2 RENAME TO messages",
    "CREATE INDEX messages_by_time ON messages(chatter, time_ms, seq)",
    "CREATE INDEX messages_unread ON messages(chatter) WHERE is_read = 0",
    "ALTER TABLE conversations ADD COLUMN latest_row INTEGER",
    "ALTER TABLE conversations ADD COLUMN latest_time INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE conversations ADD COLUMN unread INTEGER NOT NULL DEFAULT 0",
    "UPDATE conversations SET"
    " latest_row = (SELECT row FROM messages m WHERE m.chatter = conversations.chatter"
    "               ORDER BY time_ms DESC, seq DESC LIMIT 1),"
    " latest_time = coalesce((SELECT max(time_ms) FROM messages m WHERE m.chatter = conversations.chatter), "
    "0),"
    " unread = (SELECT count(*) FROM messages m WHERE m.chatter = conversations.chatter AND is_read = 0)",
};

#undef KT_MESSAGES_TABLE

// A null text binds as SQL NULL; the text columns hold "" for none.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString encodeBodies(const Message& m)
{
    return QString::fromUtf8(encodeStoredBodies(m.messageBodies()));
}

QVariant encodeExt(const std::optional<QJsonObject>& ext)
{
    // NULL is "no ext", which an empty dictionary ("{}") is not.
    if (!ext)
        return QVariant(QMetaType::fromType<QString>());
    return QString::fromUtf8(QJsonDocument(*ext).toJson(QJsonDocument::Compact));
}

// The message of a row whose id column (at `first`) reads `id`.
MessagePtr decodeMessage(const SqliteRows& row, int first, const QString& id)
{
    // The bytes stay put while the row is current, which the reading is done with.
    const MessagePtr m =
        Message::withId(id, row.text(first + 3), decodeStoredBodies(row.rawBytes(first + 7)));
    m->setConversationChatter(row.text(first + 1));
    m->setFrom(row.text(first + 2));
    m->setMessageType(MessageType(row.integer(first + 4)));
    m->setTimestamp(row.integer(first + 5));
    m->setGroupSenderName(row.text(first + 6));
    if (!row.isNull(first + 8))
        m->setExtJson(row.bytes(first + 8));
    m->setIsRead(row.integer(first + 9) != 0);
    m->setIsReadAcked(row.integer(first + 10) != 0);
    m->setDeliveryState(MessageDeliveryState(row.integer(first + 11)));
    return m;
}

// Runs a statement whose rows are not read; false (and logged) on an error.
bool exec(SqliteConnection& db, const QByteArray& sql, const QVariantList& values = {})
{
    return SqliteRows(db, sql, values).run();
}

// Counts a conversation's latest message and unread messages again from its messages.
bool recount(SqliteConnection& db, const QString& chatter)
{
    return exec(db,
                "UPDATE conversations SET"
                " latest_row = (SELECT row FROM messages WHERE chatter = ?"
                "              ORDER BY time_ms DESC, seq DESC LIMIT 1),"
                " latest_time = coalesce((SELECT max(time_ms) FROM messages WHERE chatter = ?), 0),"
                " unread = (SELECT count(*) FROM messages WHERE chatter = ? AND is_read = 0)"
                " WHERE chatter = ?",
                {chatter, chatter, chatter, chatter});
}

bool recountUnread(SqliteConnection& db, const QString& chatter)
{
    return exec(db,
                "UPDATE conversations SET unread = (SELECT count(*) FROM messages"
                " WHERE chatter = ? AND is_read = 0) WHERE chatter = ?",
                {chatter, chatter});
}

// Whether the statement has a row; `failed` set on an error.
bool hasRow(SqliteRows& rows, bool& failed)
{
    if (!rows.ok()) {
        failed = true;
        return false;
    }
    if (rows.next())
        return true;
    failed = rows.failed();
    return false;
}

// Moves a database file and its journal files aside, keeping them for inspection.
QString moveAside(const QString& path)
{
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000)).toString("yyyyMMdd-HHmmss");
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
    QFile::rename(path, aside);
    for (const char* suffix : {"-wal", "-shm"})
        QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
    return aside;
}

// Whether the tables hold every column this code reads and writes: a file that lost one
// would take no message at all.
bool hasSchema(SqliteConnection& db)
{
    return SqliteRows(db,
                      "SELECT row, id, chatter, sender, receiver, kind, time_ms, seq, group_sender, bodies,"
                      " ext, is_read, read_acked, delivery FROM messages LIMIT 0")
               .run() &&
           SqliteRows(db,
                      "SELECT chatter, kind, seq, latest_row, latest_time, unread FROM conversations LIMIT 0")
               .run();
}

}  // namespace

SqliteMessageStore::SqliteMessageStore(const QString& path) : m_path(path) {}

SqliteMessageStore::~SqliteMessageStore() = default;

std::shared_ptr<SqliteMessageStore> SqliteMessageStore::open(const QString& path)
{
    Files::makePath(QFileInfo(path).absolutePath());
    auto store = std::shared_ptr<SqliteMessageStore>(new SqliteMessageStore(path));
    QMutexLocker lock(&store->m_lock);
    if (store->start() == Opening::Failed)
        return nullptr;
    return store;
}

bool SqliteMessageStore::isWaitingForLock() const
{
    QMutexLocker lock(&m_lock);
    return !m_started && m_locked;
}

SqliteConnection* SqliteMessageStore::file() const
{
    if (m_db)
        return m_db.get();
    const auto open = reinterpret_cast<SqliteOpen>(OnDemand::resolve(kSqliteModule, kSqliteEntry));
    if (!open)
        return nullptr;
    QString error;
    // Never waits for another process's lock: the caller may be the GUI thread, and a
    // store held elsewhere is tried again later.
    m_db.reset(open(m_path, 0, &error));
    if (!m_db) {
        KT_WARN(QStringLiteral("message store: %1: %2").arg(QFileInfo(m_path).fileName(), error));
        return nullptr;
    }
    exec(*m_db, "PRAGMA synchronous = NORMAL");
    // Reading the list touches a page per conversation: map the file rather than
    // reading each page with a system call, and keep more of it cached.
    exec(*m_db, "PRAGMA mmap_size = 268435456");
    exec(*m_db, "PRAGMA cache_size = -16384");
    return m_db.get();
}

SqliteConnection* SqliteMessageStore::connection() const
{
    if (!m_started && start() != Opening::Ready)
        return nullptr;
    return m_db.get();
}

SqliteMessageStore::Opening SqliteMessageStore::check(QString* why) const
{
    SqliteConnection* db = file();
    if (!db) {
        *why = QStringLiteral("it cannot be opened");
        return Opening::Damaged;
    }
    // A lock held by another process says nothing of the file: it waits, never moved aside.
    const auto failed = [db, why](const QString& reason) {
        if (db->busy())
            return Opening::Locked;
        *why = reason;
        return Opening::Damaged;
    };
    bool stepFailed = false;
    int version = 0;
    {
        SqliteRows integrity(*db, "PRAGMA quick_check");
        if (!hasRow(integrity, stepFailed) || integrity.text(0) != QLatin1String("ok"))
            return failed(QStringLiteral("it fails its integrity check"));
        SqliteRows rows(*db, "PRAGMA user_version");
        if (!hasRow(rows, stepFailed))
            return failed(QStringLiteral("it fails its integrity check"));
        version = int(rows.integer(0));
    }
    if (version > schemaVersion) {
        *why = QStringLiteral("its version %1 is newer than this code's %2").arg(version).arg(schemaVersion);
        return Opening::Damaged;
    }
    if (version < schemaVersion) {
        bool busy = false;
        const bool migrated = transaction(
            db,
            [version](SqliteConnection& db) {
                if (version == 0) {
                    for (const char* sql : kSchema)
                        if (!exec(db, sql))
                            return false;
                } else if (version == 1) {
                    for (const char* sql : kMigrateFrom1)
                        if (!exec(db, sql))
                            return false;
                }
                return exec(db, "PRAGMA user_version = " + QByteArray::number(schemaVersion));
            },
            &busy);
        if (!migrated) {
            if (busy)
                return Opening::Locked;
            *why = QStringLiteral("its migration from version %1 failed").arg(version);
            return Opening::Damaged;
        }
    }
    if (!hasSchema(*db))
        return failed(QStringLiteral("its tables lack what this code uses"));
    if (!exec(*db, "PRAGMA journal_mode = WAL"))
        return db->busy() ? Opening::Locked : Opening::Failed;
    // The conversation list reads every conversation in order of its first message:
    // in the index's order, without sorting whole rows each time. Made here, not in
    // the schema, so that files made before have it too (a failure is logged).
    exec(*db,
         "CREATE INDEX IF NOT EXISTS conversations_in_order"
         " ON conversations(seq, chatter, kind, unread, latest_row)");
    // A send still delivering belonged to the process that had the file before:
    // its answer will never come, so it opens failed and the user can resend it
    // (same id). The small index finds such rows without reading every message.
    exec(*db,
         "CREATE INDEX IF NOT EXISTS messages_delivering ON messages(delivery)"
         " WHERE delivery = 1");
    static_assert(int(MessageDeliveryState::Delivering) == 1 && int(MessageDeliveryState::Failed) == 3);
    exec(*db, "UPDATE messages SET delivery = 3 WHERE delivery = 1");
    SqliteRows seq(*db,
                   "SELECT max(seq) FROM (SELECT max(seq) AS seq FROM messages"
                   " UNION ALL SELECT max(seq) FROM conversations)");
    if (hasRow(seq, stepFailed))
        m_nextSeq = seq.integer(0) + 1;
    return Opening::Ready;
}

SqliteMessageStore::Opening SqliteMessageStore::start() const
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString why;
        const Opening opening = check(&why);
        m_started = opening == Opening::Ready;
        if (opening == Opening::Locked && !m_locked)
            KT_WARN(QStringLiteral("message store: %1 is locked by another process; it is tried again at "
                                   "each use")
                        .arg(QFileInfo(m_path).fileName()));
        m_locked = opening == Opening::Locked;
        if (opening != Opening::Damaged)
            return opening;
        m_db.reset();
        // Without SQLite there is nothing to move aside for.
        if (attempt > 0 || !QFileInfo::exists(m_path) || !OnDemand::isLoaded(kSqliteModule))
            break;
        m_movedAside = moveAside(m_path);
        KT_WARN(QStringLiteral("message store: %1 moved aside to %2, as %3; a new store starts")
                    .arg(QFileInfo(m_path).fileName(), QFileInfo(m_movedAside).fileName(), why));
    }
    KT_WARN(QStringLiteral("message store: %1 cannot be used").arg(QFileInfo(m_path).fileName()));
    return Opening::Failed;
}

bool SqliteMessageStore::transaction(const std::function<bool(SqliteConnection&)>& fn, bool* busy) const
{
    return transaction(connection(), fn, busy);
}

bool SqliteMessageStore::transaction(SqliteConnection* db, const std::function<bool(SqliteConnection&)>& fn,
                                     bool* busy) const
{
    if (busy)
        *busy = !db && m_locked;
    if (!db)
        return false;
    if (!exec(*db, "BEGIN IMMEDIATE")) {
        if (busy)
            *busy = db->busy();
        return false;
    }
    if (fn(*db) && exec(*db, "COMMIT")) {
        changed();
        return true;
    }
    // Read before the rollback, which sets the connection's error again.
    if (busy)
        *busy = db->busy();
    exec(*db, "ROLLBACK");
    return false;
}

MessagePtr SqliteMessageStore::adopt(const SqliteRows& row, int first) const
{
    // A message someone holds is that object, whatever the row says: no need to decode it.
    const QString id = row.text(first);
    const auto it = m_live.constFind(id);
    if (it != m_live.constEnd()) {
        if (MessagePtr live = it->lock())
            return live;
    }
    const MessagePtr decoded = decodeMessage(row, first, id);
    remember(decoded);
    return decoded;
}

void SqliteMessageStore::remember(const MessagePtr& message) const
{
    message->attachStore(std::const_pointer_cast<SqliteMessageStore>(shared_from_this()));
    m_live.insert(message->messageId(), message);
    if (m_live.size() >= m_livePruneAt) {
        m_live.removeIf([](const auto& entry) { return entry.value().expired(); });
        m_livePruneAt = std::max<int>(256, int(m_live.size()) * 2);
    }
}

QList<MessagePtr> SqliteMessageStore::selectMessages(SqliteConnection& db, const QByteArray& where,
                                                     const QVariantList& values) const
{
    SqliteRows rows(db, "SELECT " + QByteArray(kMessageColumns) + " FROM messages m " + where, values);
    QList<MessagePtr> out;
    while (rows.next())
        out << adopt(rows);
    return out;
}

QList<MessagePtr> SqliteMessageStore::messagesOf(SqliteConnection& db, const QString& chatter) const
{
    return selectMessages(db, "WHERE chatter = ?", {chatter});
}

bool SqliteMessageStore::refreshConversation(SqliteConnection& db, const QString& chatter,
                                             MessageType typeIfNew) const
{
    return exec(db, "INSERT OR IGNORE INTO conversations(chatter, kind, seq) VALUES(?, ?, ?)",
                {chatter, int(typeIfNew), m_nextSeq++}) &&
           recount(db, chatter);
}

SqliteMessageStore::Write SqliteMessageStore::writeMessage(SqliteConnection& db, const MessagePtr& m,
                                                           bool onlyIfNew)
{
    const QString id = m->messageId();
    const QString chatter = m->conversationChatter();
    QString oldChatter;
    {
        bool failed = false;
        SqliteRows q(db, "SELECT chatter FROM messages WHERE id = ?", {id});
        if (hasRow(q, failed)) {
            if (onlyIfNew)
                return Write::Taken;
            oldChatter = q.text(0);
            if (!exec(db, "DELETE FROM messages WHERE id = ?", {id}))
                return Write::Failed;
        } else if (failed) {
            return Write::Failed;
        }
    }
    // Pages end before a time, so two messages of a conversation never share one: a
    // taken time moves on by a millisecond.
    qint64 time = m->timestamp();
    for (;; ++time) {
        bool failed = false;
        SqliteRows taken(db, "SELECT 1 FROM messages WHERE chatter = ? AND time_ms = ?", {chatter, time});
        if (!hasRow(taken, failed)) {
            if (failed)
                return Write::Failed;
            break;
        }
    }
    if (time != m->timestamp())
        m->setTimestamp(time);
    const qint64 seq = m_nextSeq++;
    if (!exec(db,
              "INSERT INTO messages(id, chatter, sender, receiver, kind, time_ms, seq, group_sender,"
              " bodies, ext, is_read, read_acked, delivery)"
              " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {id, chatter, notNull(m->from()), notNull(m->to()), int(m->messageType()), m->timestamp(), seq,
               notNull(m->groupSenderName()), encodeBodies(*m), encodeExt(m->ext()), m->isRead(),
               m->isReadAcked(), int(m->deliveryState())}))
        return Write::Failed;
    const qint64 row = db.lastInsertRowId();

    if (!oldChatter.isEmpty()) {
        // A replaced message may have been the latest or unread anywhere: count again.
        const bool counted = refreshConversation(db, oldChatter, m->messageType()) &&
                             (oldChatter == chatter || refreshConversation(db, chatter, m->messageType()));
        return counted ? Write::Written : Write::Failed;
    }
    // A new message is the newest of its conversation unless it is dated before that.
    if (!exec(db,
              "UPDATE conversations SET unread = unread + ?,"
              " latest_row = CASE WHEN ? >= latest_time THEN ? ELSE latest_row END,"
              " latest_time = max(latest_time, ?) WHERE chatter = ?",
              {m->isRead() ? 0 : 1, m->timestamp(), row, m->timestamp(), chatter}))
        return Write::Failed;
    const bool listed = db.changes() > 0 || refreshConversation(db, chatter, m->messageType());
    return listed ? Write::Written : Write::Failed;
}

// --- conversations ---

QList<ConversationRecord> SqliteMessageStore::conversations() const
{
    QMutexLocker lock(&m_lock);
    QList<ConversationRecord> out;
    SqliteConnection* db = connection();
    if (!db)
        return out;
    SqliteRows rows(*db, "SELECT chatter, kind FROM conversations ORDER BY seq");
    while (rows.next())
        out << ConversationRecord{rows.text(0), MessageType(rows.integer(1))};
    return out;
}

QList<ConversationSummary> SqliteMessageStore::conversationSummaries() const
{
    QMutexLocker lock(&m_lock);
    QList<ConversationSummary> out;
    SqliteConnection* db = connection();
    if (!db)
        return out;
    SqliteRows rows(*db, "SELECT c.chatter, c.kind, c.unread, " + QByteArray(kMessageColumns) +
                             " FROM conversations c LEFT JOIN messages m ON m.row = c.latest_row"
                             " ORDER BY c.seq");
    while (rows.next()) {
        ConversationSummary s{rows.text(0), MessageType(rows.integer(1)), nullptr, int(rows.integer(2))};
        if (!rows.isNull(3))
            s.latestMessage = adopt(rows, 3);
        out << s;
    }
    return out;
}

void SqliteMessageStore::ensureConversation(const ConversationRecord& record)
{
    QMutexLocker lock(&m_lock);
    transaction([&](SqliteConnection& db) {
        bool failed = false;
        SqliteRows q(db, "SELECT 1 FROM conversations WHERE chatter = ?", {record.chatter});
        if (hasRow(q, failed))
            return true;
        return !failed && refreshConversation(db, record.chatter, record.conversationType);
    });
}

bool SqliteMessageStore::removeConversation(const QString& chatter, bool deleteMessages)
{
    QMutexLocker lock(&m_lock);
    QList<MessagePtr> removed;
    bool found = false;
    const bool done = transaction([&](SqliteConnection& db) {
        if (!exec(db, "DELETE FROM conversations WHERE chatter = ?", {chatter}))
            return false;
        found = db.changes() > 0;
        if (!found || !deleteMessages)
            return true;
        removed = messagesOf(db, chatter);
        return exec(db, "DELETE FROM messages WHERE chatter = ?", {chatter});
    });
    if (!done) {
        found = false;
        removed.clear();
    }
    for (const MessagePtr& m : removed) {
        removeOwnFiles(*m);
        m_live.remove(m->messageId());
    }
    return found;
}

void SqliteMessageStore::removeAllConversations(bool deleteMessages)
{
    QMutexLocker lock(&m_lock);
    const bool done = transaction([&](SqliteConnection& db) {
        return exec(db, "DELETE FROM conversations") && (!deleteMessages || exec(db, "DELETE FROM messages"));
    });
    if (done && deleteMessages) {
        m_live.clear();
        // Every attachment file of this store's messages lives in its folder.
        if (!attachmentFolder().isEmpty())
            for (const QString& name : Files::list(attachmentFolder()))
                Files::remove(attachmentFolder() + QLatin1Char('/') + name);
    }
}

// --- messages ---

bool SqliteMessageStore::insertMessage(const MessagePtr& message)
{
    return message && insertMessages({message});
}

bool SqliteMessageStore::insertMessages(const QList<MessagePtr>& messages)
{
    QMutexLocker lock(&m_lock);
    if (!transaction([&](SqliteConnection& db) {
            for (const MessagePtr& m : messages)
                if (m && writeMessage(db, m, false) != Write::Written)
                    return false;
            return true;
        }))
        return false;
    for (const MessagePtr& m : messages) {
        if (m)
            remember(m);
    }
    return true;
}

QList<MessageStore::Received> SqliteMessageStore::insertReceivedMessages(const QList<MessagePtr>& messages)
{
    QMutexLocker lock(&m_lock);
    QList<Received> out;
    bool busy = false;
    const auto write = [&](const QList<MessagePtr>& batch) {
        out.clear();
        return transaction(
            [&](SqliteConnection& db) {
                for (const MessagePtr& m : batch) {
                    const Write written = m ? writeMessage(db, m, true) : Write::Failed;
                    if (written == Write::Failed)
                        return false;
                    out << (written == Write::Written ? Received::Stored : Received::IdTaken);
                }
                return true;
            },
            &busy);
    };
    const auto keep = [&](const QList<MessagePtr>& batch) {
        for (qsizetype i = 0; i < batch.size(); ++i)
            if (out.value(i) == Received::Stored)
                remember(batch[i]);
    };
    if (write(messages)) {
        keep(messages);
        return out;
    }
    if (busy || messages.size() == 1)
        return QList<Received>(messages.size(), busy ? Received::Locked : Received::Failed);
    // One message the file cannot take must not cost the others theirs: each on its own.
    QList<Received> each;
    for (const MessagePtr& m : messages) {
        if (write({m})) {
            keep({m});
            each << out.value(0);
        } else {
            each << (busy ? Received::Locked : Received::Failed);
        }
    }
    return each;
}

bool SqliteMessageStore::updateMessage(const MessagePtr& message)
{
    if (!message)
        return false;
    QMutexLocker lock(&m_lock);
    bool found = false;
    const bool done = transaction([&](SqliteConnection& db) {
        if (!exec(db,
                  "UPDATE messages SET bodies = ?, is_read = ?, read_acked = ?, delivery = ? WHERE id = ?",
                  {encodeBodies(*message), message->isRead(), message->isReadAcked(),
                   int(message->deliveryState()), message->messageId()}))
            return false;
        found = db.changes() > 0;
        return !found || recountUnread(db, message->conversationChatter());
    });
    if (!done || !found)
        return false;
    remember(message);
    return true;
}

bool SqliteMessageStore::removeMessage(const QString& chatter, const QString& messageId)
{
    QMutexLocker lock(&m_lock);
    QList<MessagePtr> removed;
    const bool done = transaction([&](SqliteConnection& db) {
        removed = selectMessages(db, "WHERE id = ? AND chatter = ?", {messageId, chatter});
        if (removed.isEmpty())
            return true;
        return exec(db, "DELETE FROM messages WHERE id = ?", {messageId}) && recount(db, chatter);
    });
    if (!done)
        removed.clear();
    for (const MessagePtr& m : removed) {
        removeOwnFiles(*m);
        m_live.remove(m->messageId());
    }
    return !removed.isEmpty();
}

void SqliteMessageStore::removeAllMessages(const QString& chatter)
{
    QMutexLocker lock(&m_lock);
    QList<MessagePtr> removed;
    const bool done = transaction([&](SqliteConnection& db) {
        removed = messagesOf(db, chatter);
        return exec(db, "DELETE FROM messages WHERE chatter = ?", {chatter}) &&
               exec(db,
                    "UPDATE conversations SET latest_row = NULL, latest_time = 0, unread = 0"
                    " WHERE chatter = ?",
                    {chatter});
    });
    if (!done)
        removed.clear();
    for (const MessagePtr& m : removed) {
        removeOwnFiles(*m);
        m_live.remove(m->messageId());
    }
}

MessagePtr SqliteMessageStore::message(const QString& messageId) const
{
    QMutexLocker lock(&m_lock);
    SqliteConnection* db = connection();
    return db ? selectMessages(*db, "WHERE id = ?", {messageId}).value(0) : nullptr;
}

MessagePtr SqliteMessageStore::latestMessage(const QString& chatter) const
{
    QMutexLocker lock(&m_lock);
    SqliteConnection* db = connection();
    return db ? selectMessages(*db, "WHERE chatter = ? ORDER BY time_ms DESC, seq DESC LIMIT 1", {chatter})
                    .value(0)
              : nullptr;
}

QList<MessagePtr> SqliteMessageStore::messagesBefore(const QString& chatter, qint64 beforeMs, int count) const
{
    if (count <= 0)
        return {};
    QMutexLocker lock(&m_lock);
    SqliteConnection* db = connection();
    if (!db)
        return {};
    QList<MessagePtr> page =
        beforeMs > 0
            ? selectMessages(*db, "WHERE chatter = ? AND time_ms < ? ORDER BY time_ms DESC, seq DESC LIMIT ?",
                             {chatter, beforeMs, count})
            : selectMessages(*db, "WHERE chatter = ? ORDER BY time_ms DESC, seq DESC LIMIT ?",
                             {chatter, count});
    std::reverse(page.begin(), page.end());
    return page;
}

int SqliteMessageStore::unreadCount(const QString& chatter) const
{
    QMutexLocker lock(&m_lock);
    SqliteConnection* db = connection();
    if (!db)
        return 0;
    // A conversation removed without its messages has no row; its messages still count.
    bool failed = false;
    SqliteRows q(*db,
                 "SELECT coalesce((SELECT unread FROM conversations WHERE chatter = ?),"
                 " (SELECT count(*) FROM messages WHERE chatter = ? AND is_read = 0))",
                 {chatter, chatter});
    return hasRow(q, failed) ? int(q.integer(0)) : 0;
}

bool SqliteMessageStore::markRead(const QString& chatter, const QString& messageId, bool read)
{
    QMutexLocker lock(&m_lock);
    bool found = false;
    const bool done = transaction([&](SqliteConnection& db) {
        if (!exec(db, "UPDATE messages SET is_read = ? WHERE id = ? AND chatter = ?",
                  {read, messageId, chatter}))
            return false;
        found = db.changes() > 0;
        return !found || recountUnread(db, chatter);
    });
    if (!done || !found)
        return false;
    if (const MessagePtr live = m_live.value(messageId).lock())
        live->setIsRead(read);
    return true;
}

void SqliteMessageStore::markAllRead(const QString& chatter, bool read)
{
    QMutexLocker lock(&m_lock);
    const bool done = transaction([&](SqliteConnection& db) {
        return exec(db, "UPDATE messages SET is_read = ? WHERE chatter = ? AND is_read != ?",
                    {read, chatter, read}) &&
               recountUnread(db, chatter);
    });
    if (!done)
        return;
    for (const auto& weak : std::as_const(m_live))
        if (const MessagePtr live = weak.lock(); live && live->conversationChatter() == chatter)
            live->setIsRead(read);
}

bool SqliteMessageStore::updateExt(const QString& messageId, const std::optional<QJsonObject>& ext)
{
    QMutexLocker lock(&m_lock);
    bool found = false;
    const bool done = transaction([&](SqliteConnection& db) {
        if (!exec(db, "UPDATE messages SET ext = ? WHERE id = ?", {encodeExt(ext), messageId}))
            return false;
        found = db.changes() > 0;
        return true;
    });
    return done && found;
}

}  // namespace kit
