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
#include <QSet>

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

// The conversation list's columns: the conversation's, then its latest message's.
const QByteArray kSummaries = "SELECT c.rowid, c.seq, c.latest_row, c.chatter, c.kind, c.unread, " +
                              QByteArray(kMessageColumns) +
                              " FROM conversations c LEFT JOIN messages m ON m.row = c.latest_row";
constexpr int kSummaryMessage = 6;

ConversationSummaries::Row summaryRow(const SqliteRows& row, MessagePtr latest)
{
    return {
        row.integer(0),
        row.isNull(2) ? 0 : row.integer(2),
        {row.text(3), MessageType(row.integer(4)), std::move(latest), int(row.integer(5)), row.integer(1)}};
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

using FileId = SqliteFileIdentity::Id;

// Connections never wait for another process's lock: the caller may be the GUI thread,
// and a store held elsewhere is tried again later. `file` is the identity of the file
// the connection must open: a connection to another one is closed before it reads a
// page, which would open the journal beside it. Unset, it is set to the file opened.
SqliteConnection* openConnection(const QString& path, bool mapped, FileId* file, QString* why = nullptr)
{
    const auto open = reinterpret_cast<SqliteOpen>(OnDemand::resolve(kSqliteModule, kSqliteEntry));
    if (!open)
        return nullptr;
    QString error;
    SqliteConnection* db = open(path, 0, &error);
    if (!db) {
        if (why)
            *why = error;
        else
            KT_WARN(QStringLiteral("message store: %1: %2").arg(QFileInfo(path).fileName(), error));
        return nullptr;
    }
    // Opening reads no page: the file opened is the one at the path now, but for a
    // rename in between, which makes it look replaced (and the store start again).
    const FileId opened = SqliteFileIdentity::of(path);
    if (*file && opened != *file) {
        delete db;
        return nullptr;
    }
    *file = opened;
    // Reading the list touches a page per conversation: keep more of it cached.
    exec(*db, "PRAGMA cache_size = -16384");
    exec(*db, mapped ? "PRAGMA mmap_size = 268435456" : "PRAGMA mmap_size = 0");
    return db;
}

}  // namespace

// A read connection lent to one reader for one read.
class SqliteMessageStore::Reader {
public:
    explicit Reader(const SqliteMessageStore& store) : m_store(store), m_db(store.borrowReader()) {}
    ~Reader()
    {
        if (m_db)
            m_store.giveBack(std::move(m_db));
    }
    SqliteConnection* get() const { return m_db.get(); }

private:
    const SqliteMessageStore& m_store;
    std::unique_ptr<SqliteConnection> m_db;
};

void SqliteMessageStore::Turns::lock()
{
    QMutexLocker lock(&m_mutex);
    const quint64 mine = m_next++;
    while (m_serving != mine)
        m_turnDone.wait(&m_mutex);
}

void SqliteMessageStore::Turns::unlock()
{
    QMutexLocker lock(&m_mutex);
    ++m_serving;
    m_turnDone.wakeAll();
}

SqliteMessageStore::SqliteMessageStore(const QString& path) : m_path(path), m_checkpoints(path), m_file(path)
{
}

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
    return !m_started && m_lastTry == Opening::Locked;
}

bool SqliteMessageStore::isWaitingToOpen() const
{
    return !m_started && m_lastTry == Opening::Unavailable;
}

SqliteConnection* SqliteMessageStore::file(QString* why) const
{
    if (!m_db) {
        // The writer maps the file rather than reading each page with a system call: its
        // own changes keep the map.
        FileId opened;
        m_db.reset(openConnection(m_path, true, &opened, why));
        if (m_db) {
            exec(*m_db, "PRAGMA synchronous = NORMAL");
            m_db->setRowHook([this](SqliteConnection::RowChange change, const char* table, qint64 row) {
                if (qstrcmp(table, "conversations") == 0)
                    m_changedConversations.insert(row);
                else if (change == SqliteConnection::RowChange::Updated && qstrcmp(table, "messages") == 0)
                    m_changedMessages.insert(row);
            });
        }
        m_file.take(opened);
    }
    return m_db.get();
}

SqliteConnection* SqliteMessageStore::connection() const
{
    if (m_started && m_file.isReplaced())
        closeReplaced();
    if (!m_started && start() != Opening::Ready)
        return nullptr;
    return m_db.get();
}

void SqliteMessageStore::closeReplaced() const
{
    KT_WARN(QStringLiteral("message store: %1 was replaced by another file; the store starts again on it")
                .arg(QFileInfo(m_path).fileName()));
    {
        // Readers from now on wait for the writer's turn, which this holds.
        QMutexLocker lock(&m_readersLock);
        m_started = false;
        while (m_lent > 0)
            m_readerBack.wait(&m_readersLock);
        m_readers.clear();
    }
    m_checkpoints.close();
    m_otherWriters.close();
    m_db.reset();
    m_file.leave();
    m_takenTimes.clear();
    m_summaries.forget();
    afterChange([this] { m_live.clear(); });
    changed();
}

std::unique_ptr<SqliteConnection> SqliteMessageStore::borrowReader() const
{
    // A second time at most: after the writer's turn has opened the file, or opened the
    // one that replaced it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileId opened;
        {
            QMutexLocker lock(&m_readersLock);
            if (m_started && !m_file.isReplaced()) {
                ++m_lent;
                if (!m_readers.empty()) {
                    std::unique_ptr<SqliteConnection> reader = std::move(m_readers.back());
                    m_readers.pop_back();
                    return reader;
                }
                opened = m_file.opened();
            }
        }
        if (opened) {
            // A reader drops its map of the file at its first read after each change the
            // writer made (and all its cached pages): unmapping and faulting the pages in
            // again cost a read after a change ten times what reading the pages it needs does.
            std::unique_ptr<SqliteConnection> reader(openConnection(m_path, false, &opened));
            if (reader) {
                exec(*reader, "PRAGMA query_only = 1");
                return reader;
            }
            giveBack(nullptr);
        }
        // Opening is the writer's (a store another process held at opening is tried again).
        QMutexLocker lock(&m_lock);
        if (!connection())
            return nullptr;
    }
    return nullptr;
}

void SqliteMessageStore::giveBack(std::unique_ptr<SqliteConnection> reader) const
{
    // As many as read at once are kept: the GUI thread and the chat screen's queue.
    constexpr size_t kept = 4;
    QMutexLocker lock(&m_readersLock);
    --m_lent;
    m_readerBack.wakeAll();
    if (reader && m_readers.size() < kept)
        m_readers.push_back(std::move(reader));
}

SqliteMessageStore::Opening SqliteMessageStore::check(QString* why) const
{
    SqliteConnection* db = file(why);
    if (!db) {
        // What is there may be whole: it is left where it is.
        if (QFileInfo::exists(m_path) && OnDemand::isLoaded(kSqliteModule))
            return Opening::Unavailable;
        *why = QStringLiteral("it cannot be opened");
        return Opening::Damaged;
    }
    // A lock held by another process, or a journal that cannot be opened, says nothing of
    // the file: it waits, never moved aside.
    const auto failed = [db, why](const QString& reason) {
        if (db->busy())
            return Opening::Locked;
        if (db->cannotOpen()) {
            *why = db->error();
            return Opening::Unavailable;
        }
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
        return db->busy() ? Opening::Locked : db->cannotOpen() ? Opening::Unavailable : Opening::Failed;
    // The conversation list reads every conversation in order of its first message:
    // in the index's order, without sorting whole rows each time. Made here, not in
    // the schema, so that files made before have it too (a failure is logged).
    exec(*db,
         "CREATE INDEX IF NOT EXISTS conversations_in_order"
         " ON conversations(seq, chatter, kind, unread, latest_row)");
    // A send still delivering may belong to a process that had the file before: the
    // chat manager takes it up (messagesDelivering()). The small index finds such rows
    // without reading every message.
    exec(*db,
         "CREATE INDEX IF NOT EXISTS messages_delivering ON messages(delivery)"
         " WHERE delivery = 1");
    const auto connectionToIt = [this] {
        FileId opened = m_file.opened();
        return openConnection(m_path, false, &opened);
    };
    m_checkpoints.start(*db, connectionToIt);
    m_file.noteJournals();
    SqliteRows seq(*db,
                   "SELECT max(seq) FROM (SELECT max(seq) AS seq FROM messages"
                   " UNION ALL SELECT max(seq) FROM conversations)");
    if (hasRow(seq, stepFailed))
        m_nextSeq = seq.integer(0) + 1;
    // What another process writes from here on is told apart from the store's own writes.
    m_otherWriters.start(connectionToIt);
    return Opening::Ready;
}

SqliteMessageStore::Opening SqliteMessageStore::start() const
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString why;
        const Opening opening = check(&why);
        const QString name = QFileInfo(m_path).fileName();
        // Once while it lasts.
        if (opening == Opening::Locked && m_lastTry != Opening::Locked)
            KT_WARN(QStringLiteral("message store: %1 is locked by another process; it is tried again at "
                                   "each use")
                        .arg(name));
        if (opening == Opening::Unavailable && m_lastTry != Opening::Unavailable)
            KT_WARN(QStringLiteral("message store: %1 cannot be opened (%2); it is left where it is and "
                                   "tried again at each use")
                        .arg(name, why));
        if (opening == Opening::Unavailable)
            m_db.reset();
        m_lastTry = opening;
        // Readers go by it without the writer's lock, once the file is ready.
        m_started = opening == Opening::Ready;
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
        *busy = !db && (m_lastTry == Opening::Locked || m_lastTry == Opening::Unavailable);
    if (!db)
        return false;
    if (!exec(*db, "BEGIN IMMEDIATE")) {
        if (busy)
            *busy = db->busy();
        return false;
    }
    m_changedConversations.clear();
    m_changedMessages.clear();
    if (m_otherWriters.beforeOwnChange(*db))
        forgetList();
    if (fn(*db) && exec(*db, "COMMIT")) {
        updateSummaries(*db);
        changed();
        m_checkpoints.afterCommit(*db);
        if (m_otherWriters.afterOwnCommit(*db))
            forgetList();
        return true;
    }
    // Read before the rollback, which sets the connection's error again.
    if (busy)
        *busy = db->busy();
    exec(*db, "ROLLBACK");
    // The times the change took are free again.
    m_takenTimes.clear();
    return false;
}

void SqliteMessageStore::updateSummaries(SqliteConnection& db) const
{
    QSet<qint64> conversations = std::exchange(m_changedConversations, {});
    if (!m_summaries.changeWritten(std::exchange(m_changedMessages, {}), &conversations))
        return;
    QList<std::pair<qint64, std::optional<ConversationSummaries::Row>>> rows;
    for (const qint64 rowid : std::as_const(conversations)) {
        SqliteRows q(db, kSummaries + " WHERE c.rowid = ?", {rowid});
        if (!q.next()) {
            if (q.failed()) {
                m_summaries.forget();
                return;
            }
            rows.append({rowid, std::nullopt});
            continue;
        }
        MessagePtr latest;
        if (!q.isNull(kSummaryMessage)) {
            const QString id = q.text(kSummaryMessage);
            QMutexLocker lock(&m_liveLock);
            latest = liveMessage(id);
            if (!latest) {
                latest = decodeMessage(q, kSummaryMessage, id);
                latest->attachStore(std::const_pointer_cast<SqliteMessageStore>(shared_from_this()));
                m_live.insert(id, latest);
            }
        }
        rows.append({rowid, summaryRow(q, std::move(latest))});
    }
    m_summaries.update(rows);
}

void SqliteMessageStore::lookForOtherWriters() const
{
    m_otherWriters.look([this] { forgetList(); });
}

void SqliteMessageStore::forgetList() const
{
    // What the conversations took from the list is read again too.
    if (m_summaries.forget())
        changed();
}

MessagePtr SqliteMessageStore::liveMessage(const QString& id) const
{
    const auto it = m_live.constFind(id);
    return it == m_live.constEnd() ? nullptr : it->lock();
}

void SqliteMessageStore::pruneLive() const
{
    if (m_live.size() >= m_livePruneAt) {
        m_live.removeIf([](const auto& entry) { return entry.value().expired(); });
        m_livePruneAt = std::max<int>(256, int(m_live.size()) * 2);
    }
}

void SqliteMessageStore::remember(const MessagePtr& message) const
{
    message->attachStore(std::const_pointer_cast<SqliteMessageStore>(shared_from_this()));
    QMutexLocker lock(&m_liveLock);
    m_live.insert(message->messageId(), message);
    pruneLive();
}

void SqliteMessageStore::afterChange(const std::function<void()>& onLive) const
{
    QMutexLocker lock(&m_liveLock);
    if (onLive)
        onLive();
    ++m_liveChanges;
}

template <class Row>
QList<Row> SqliteMessageStore::readRows(const QByteArray& sql, const QVariantList& values, int first,
                                        Row (*read)(const SqliteRows& row, MessagePtr message),
                                        MessagePtr& (*messageOf)(Row& row), bool* wasCurrent) const
{
    // Changes to stored messages come one at a time and are short: a read that met one
    // is read once or twice more, and the third time its messages simply are not shared.
    constexpr int reads = 3;
    const Reader reader(*this);
    if (!reader.get())
        return {};
    for (int attempt = 1;; ++attempt) {
        quint64 seen = 0;
        {
            QMutexLocker lock(&m_liveLock);
            seen = m_liveChanges;
        }
        QList<Row> out;
        QList<std::pair<qsizetype, QString>> decoded;
        bool failed = false;
        {
            SqliteRows rows(*reader.get(), sql, values);
            while (rows.next()) {
                MessagePtr m;
                if (!rows.isNull(first)) {
                    // A message someone holds is that object, whatever the row says: no need
                    // to decode it.
                    QString id = rows.text(first);
                    {
                        QMutexLocker lock(&m_liveLock);
                        m = liveMessage(id);
                    }
                    if (!m) {
                        m = decodeMessage(rows, first, id);
                        decoded.append({out.size(), std::move(id)});
                    }
                }
                out.append(read(rows, std::move(m)));
            }
            failed = rows.failed();
        }
        // The statement is done, and with it the read's view of the file.
        QMutexLocker lock(&m_liveLock);
        const bool current = m_liveChanges == seen;
        if (!current && attempt < reads)
            continue;
        if (wasCurrent)
            *wasCurrent = current && !failed;
        const auto self = std::const_pointer_cast<SqliteMessageStore>(shared_from_this());
        for (const auto& [at, id] : std::as_const(decoded)) {
            MessagePtr& m = messageOf(out[at]);
            std::weak_ptr<Message>& live = m_live[id];
            // Another reader may have been first.
            if (MessagePtr earlier = live.lock()) {
                m = std::move(earlier);
                continue;
            }
            m->attachStore(self);
            if (current)
                live = m;
        }
        pruneLive();
        return out;
    }
}

namespace {
MessagePtr messageRow(const SqliteRows&, MessagePtr message)
{
    return message;
}
MessagePtr& messageOfRow(MessagePtr& row)
{
    return row;
}
}  // namespace

QList<MessagePtr> SqliteMessageStore::readMessages(const QByteArray& where, const QVariantList& values) const
{
    return readRows("SELECT " + QByteArray(kMessageColumns) + " FROM messages m " + where, values, 0,
                    messageRow, messageOfRow);
}

QList<MessagePtr> SqliteMessageStore::selectMessages(SqliteConnection& db, const QByteArray& where,
                                                     const QVariantList& values) const
{
    SqliteRows rows(db, "SELECT " + QByteArray(kMessageColumns) + " FROM messages m " + where, values);
    QList<MessagePtr> out;
    while (rows.next()) {
        const QString id = rows.text(0);
        MessagePtr live;
        {
            QMutexLocker lock(&m_liveLock);
            live = liveMessage(id);
        }
        out << (live ? live : decodeMessage(rows, 0, id));
    }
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
    if (!oldChatter.isEmpty())
        m_takenTimes.remove(oldChatter);  // its time may be free now
    const std::optional<qint64> time = freeTime(db, chatter, m->timestamp());
    if (!time)
        return Write::Failed;
    if (*time != m->timestamp())
        m->setTimestamp(*time);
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

// Pages end before a time, so two messages of a conversation never share one: a taken
// time moves on by a millisecond, to the first free one after it.
std::optional<qint64> SqliteMessageStore::freeTime(SqliteConnection& db, const QString& chatter, qint64 time)
{
    const auto isTaken = [&](qint64 t, bool& failed) {
        SqliteRows taken(db, "SELECT 1 FROM messages WHERE chatter = ? AND time_ms = ?", {chatter, t});
        return hasRow(taken, failed);
    };
    bool failed = false;
    if (!isTaken(time, failed))
        return failed ? std::nullopt : std::optional(time);
    // The run of taken times this one falls in is skipped whole: a thousand messages of one
    // time cost a thousand looks, not half a million.
    TakenTimes& run = m_takenTimes[chatter];
    const bool inRun = run.from <= time && time <= run.to + 1;
    qint64 free = inRun ? std::max(time, run.to) + 1 : time + 1;
    while (isTaken(free, failed))
        ++free;
    if (failed) {
        m_takenTimes.remove(chatter);
        return std::nullopt;
    }
    run = {inRun ? run.from : time, free};
    return free;
}

// --- conversations ---

QList<ConversationRecord> SqliteMessageStore::conversations() const
{
    QList<ConversationRecord> out;
    const Reader reader(*this);
    if (!reader.get())
        return out;
    SqliteRows rows(*reader.get(), "SELECT chatter, kind FROM conversations ORDER BY seq");
    while (rows.next())
        out << ConversationRecord{rows.text(0), MessageType(rows.integer(1))};
    return out;
}

namespace {
MessagePtr& latestOfSummary(ConversationSummaries::Row& row)
{
    return row.summary.latestMessage;
}
}  // namespace

QList<ConversationSummary> SqliteMessageStore::conversationSummaries() const
{
    lookForOtherWriters();
    quint64 changes = 0;
    if (auto kept = m_summaries.list(&changes))
        return *kept;
    return readSummaries(changes, nullptr);
}

ConversationChanges SqliteMessageStore::conversationChangesSince(const ConversationListMark& mark) const
{
    lookForOtherWriters();
    quint64 changes = 0;
    if (auto kept = m_summaries.changesSince(mark, &changes))
        return *kept;
    ConversationChanges out;
    out.changed = readSummaries(changes, &out.mark);
    return out;
}

QList<ConversationSummary> SqliteMessageStore::readSummaries(quint64 changes,
                                                             ConversationListMark* mark) const
{
    bool current = false;
    const QList<ConversationSummaries::Row> rows =
        readRows(kSummaries + " ORDER BY c.seq", {}, kSummaryMessage, summaryRow, latestOfSummary, &current);
    // Kept only with the live messages: a message read twice is the same object.
    if (current) {
        const ConversationListMark kept = m_summaries.keep(rows, changes);
        if (mark)
            *mark = kept;
    }
    QList<ConversationSummary> out;
    out.reserve(rows.size());
    for (const ConversationSummaries::Row& row : rows)
        out.append(row.summary);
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
    if (!done)
        return false;
    forgetRemoved(chatter, removed);
    return found;
}

void SqliteMessageStore::removeAllConversations(bool deleteMessages)
{
    QMutexLocker lock(&m_lock);
    const bool done = transaction([&](SqliteConnection& db) {
        return exec(db, "DELETE FROM conversations") && (!deleteMessages || exec(db, "DELETE FROM messages"));
    });
    // Emptied at once, the tables told no row.
    if (done)
        m_summaries.forget();
    if (!done || !deleteMessages)
        return;
    m_takenTimes.clear();
    afterChange([this] { m_live.clear(); });
    // Every attachment file of this store's messages lives in its folder.
    if (!attachmentFolder().isEmpty())
        for (const QString& name : Files::list(attachmentFolder()))
            Files::remove(attachmentFolder() + QLatin1Char('/') + name);
}

void SqliteMessageStore::forgetRemoved(const QString& chatter, const QList<MessagePtr>& removed) const
{
    if (removed.isEmpty())
        return;
    m_takenTimes.remove(chatter);
    afterChange([&] {
        for (const MessagePtr& m : removed)
            m_live.remove(m->messageId());
    });
    for (const MessagePtr& m : removed)
        removeOwnFiles(*m);
}

// --- messages ---

bool SqliteMessageStore::insertMessage(const MessagePtr& message)
{
    return message && insertMessages({message});
}

bool SqliteMessageStore::insertMessages(const QList<MessagePtr>& messages)
{
    QMutexLocker lock(&m_lock);
    // Live before the change is seen: a reader of a replaced row takes the new object.
    if (!transaction([&](SqliteConnection& db) {
            for (const MessagePtr& m : messages) {
                if (!m)
                    continue;
                if (writeMessage(db, m, false) != Write::Written)
                    return false;
                remember(m);
            }
            return true;
        }))
        return false;
    afterChange();
    return true;
}

QList<MessageStore::Received> SqliteMessageStore::insertReceivedMessages(const QList<MessagePtr>& messages)
{
    QMutexLocker lock(&m_lock);
    QList<Received> out;
    bool busy = false;
    // Only new rows are written: no reader can have read them before, so no read needs
    // reading again. Each is live before the change is seen, so a reader that meets it
    // takes that object.
    const auto write = [&](const QList<MessagePtr>& batch) {
        out.clear();
        return transaction(
            [&](SqliteConnection& db) {
                for (const MessagePtr& m : batch) {
                    const Write written = m ? writeMessage(db, m, true) : Write::Failed;
                    if (written == Write::Failed)
                        return false;
                    if (written == Write::Written)
                        remember(m);
                    out << (written == Write::Written ? Received::Stored : Received::IdTaken);
                }
                return true;
            },
            &busy);
    };
    if (write(messages))
        return out;
    if (busy || messages.size() == 1)
        return QList<Received>(messages.size(), busy ? Received::Locked : Received::Failed);
    // One message the file cannot take must not cost the others theirs: each on its own.
    QList<Received> each;
    for (const MessagePtr& m : messages)
        each << (write({m}) ? out.value(0) : busy ? Received::Locked : Received::Failed);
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
        if (found)
            remember(message);
        return !found || recountUnread(db, message->conversationChatter());
    });
    if (!done || !found)
        return false;
    afterChange();
    return true;
}

void SqliteMessageStore::updateMessages(const QList<MessagePtr>& messages)
{
    writeEach(
        messages,
        [](SqliteConnection& db, const Message& message) {
            return exec(
                db, "UPDATE messages SET bodies = ?, is_read = ?, read_acked = ?, delivery = ? WHERE id = ?",
                {encodeBodies(message), message.isRead(), message.isReadAcked(), int(message.deliveryState()),
                 message.messageId()});
        },
        true);
}

void SqliteMessageStore::writeReadAcked(const QList<MessagePtr>& messages)
{
    // The flag counts for no unread total: nothing is counted again.
    writeEach(
        messages,
        [](SqliteConnection& db, const Message& message) {
            return exec(db, "UPDATE messages SET read_acked = ? WHERE id = ?",
                        {message.isReadAcked(), message.messageId()});
        },
        false);
}

void SqliteMessageStore::writeEach(const QList<MessagePtr>& messages,
                                   const std::function<bool(SqliteConnection&, const Message&)>& write,
                                   bool recount)
{
    QMutexLocker lock(&m_lock);
    QList<MessagePtr> found;
    const bool done = transaction([&](SqliteConnection& db) {
        QSet<QString> chatters;
        for (const MessagePtr& message : messages) {
            if (!message)
                continue;
            if (!write(db, *message))
                return false;
            if (db.changes() > 0) {
                found << message;
                chatters.insert(message->conversationChatter());
            }
        }
        if (recount)
            for (const QString& chatter : std::as_const(chatters))
                if (!recountUnread(db, chatter))
                    return false;
        return true;
    });
    if (!done || found.isEmpty())
        return;
    for (const MessagePtr& message : std::as_const(found))
        remember(message);
    afterChange();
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
        return false;
    forgetRemoved(chatter, removed);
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
    if (done)
        forgetRemoved(chatter, removed);
}

MessagePtr SqliteMessageStore::message(const QString& messageId) const
{
    return readMessages("WHERE id = ?", {messageId}).value(0);
}

QList<MessagePtr> SqliteMessageStore::messagesDelivering() const
{
    static_assert(int(MessageDeliveryState::Delivering) == 1);
    return readMessages("WHERE delivery = 1 ORDER BY time_ms, seq", {});
}

MessagePtr SqliteMessageStore::latestMessage(const QString& chatter) const
{
    return readMessages("WHERE chatter = ? ORDER BY time_ms DESC, seq DESC LIMIT 1", {chatter}).value(0);
}

QList<MessagePtr> SqliteMessageStore::messagesBefore(const QString& chatter, qint64 beforeMs, int count) const
{
    if (count <= 0)
        return {};
    QList<MessagePtr> page =
        beforeMs > 0
            ? readMessages("WHERE chatter = ? AND time_ms < ? ORDER BY time_ms DESC, seq DESC LIMIT ?",
                           {chatter, beforeMs, count})
            : readMessages("WHERE chatter = ? ORDER BY time_ms DESC, seq DESC LIMIT ?", {chatter, count});
    std::reverse(page.begin(), page.end());
    return page;
}

int SqliteMessageStore::unreadCount(const QString& chatter) const
{
    const Reader reader(*this);
    if (!reader.get())
        return 0;
    // A conversation removed without its messages has no row; its messages still count.
    bool failed = false;
    SqliteRows q(*reader.get(),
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
    afterChange([&] {
        if (const MessagePtr live = liveMessage(messageId))
            live->setIsRead(read);
    });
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
    afterChange([&] {
        for (const auto& weak : std::as_const(m_live))
            if (const MessagePtr live = weak.lock(); live && live->conversationChatter() == chatter)
                live->setIsRead(read);
    });
}

void SqliteMessageStore::markMessagesRead(const QString& chatter, const QStringList& messageIds, bool read)
{
    QMutexLocker lock(&m_lock);
    QStringList found;
    const bool done = transaction([&](SqliteConnection& db) {
        for (const QString& id : messageIds) {
            if (!exec(db, "UPDATE messages SET is_read = ? WHERE id = ? AND chatter = ?",
                      {read, id, chatter}))
                return false;
            if (db.changes() > 0)
                found << id;
        }
        return found.isEmpty() || recountUnread(db, chatter);
    });
    if (!done || found.isEmpty())
        return;
    afterChange([&] {
        for (const QString& id : std::as_const(found))
            if (const MessagePtr live = liveMessage(id))
                live->setIsRead(read);
    });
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
    if (!done || !found)
        return false;
    afterChange();
    return true;
}

}  // namespace kit
