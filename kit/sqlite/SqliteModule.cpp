// The module that carries SQLite: connections to the message store's files.
#include "kit/messaging/SqliteConnection.h"

#include <sqlite3.h>
#include <QHash>
#include <QList>
#include <QVariant>
#include <memory>

namespace {

// Prepared statements kept for another use: the store runs the same few statements for
// every message, and preparing one costs about as much as running it.
struct StatementPool {
    static constexpr int maxTexts = 64;   // statements of other texts are not kept
    static constexpr int maxPerText = 2;  // one runs inside another's rows at the most
    // Holds just the statements nobody is using, by exact SQL text. A text whose statements are
    // all out keeps its key with an empty list, and so still counts towards maxTexts.
    QHash<QByteArray, QList<sqlite3_stmt*>> idle;
    // Set when the connection goes away; from then on statements handed back are finalized.
    bool closed = false;

    // Removes the statement from the pool, so a nested use of the same text cannot get the one
    // already running. Null tells the caller to prepare a new one.
    sqlite3_stmt* take(const QByteArray& sql)
    {
        const auto it = idle.find(sql);
        return it == idle.end() || it->isEmpty() ? nullptr : it->takeLast();
    }
    // Resetting, like finalizing, leaves the connection's error at the statement's last
    // (a lock another process holds is told that way). Bindings are all made again.
    void give(const QByteArray& sql, sqlite3_stmt* statement)
    {
        const auto it = idle.find(sql);
        // A new text is refused once 64 keys exist, a known text once it has 2 idle statements: a
        // third one handed back is finalized.
        if (closed || (it == idle.end() ? idle.size() >= maxTexts : it->size() >= maxPerText)) {
            sqlite3_finalize(statement);
            return;
        }
        sqlite3_reset(statement);
        idle[sql].append(statement);
    }
    // Reaches the idle statements only; those still in use come back through give later and are
    // finalized there.
    void close()
    {
        closed = true;
        for (const QList<sqlite3_stmt*>& list : std::as_const(idle))
            for (sqlite3_stmt* statement : list)
                sqlite3_finalize(statement);
        idle.clear();
    }
};

// Borrows a prepared statement for its lifetime and hands it back on destruction. Holding the pool
// by shared pointer lets the pool outlive the Connection while statements are still out.
class Statement : public kit::SqliteStatement {
public:
    Statement(std::shared_ptr<StatementPool> pool, const QByteArray& sql, sqlite3_stmt* statement)
        : m_pool(std::move(pool)), m_sql(sql), m_statement(statement)
    {
    }
    ~Statement() override { m_pool->give(m_sql, m_statement); }

    // SQLite numbers parameters from 1. The values must cover every parameter, since a reused
    // statement keeps its earlier bindings.
    bool bind(const QVariantList& values) override
    {
        int index = 1;
        for (const QVariant& v : values) {
            int rc = SQLITE_OK;
            switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
                case QMetaType::UnknownType:
                    rc = sqlite3_bind_null(m_statement, index);
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(m_statement, index, v.toLongLong());
                    break;
                // Everything else is bound as text, a double or an unsigned 64-bit number
                // included. SQLITE_TRANSIENT has SQLite copy the bytes, which are gone at the end
                // of this block.
                default: {
                    const QByteArray utf8 = v.toString().toUtf8();
                    rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                           SQLITE_TRANSIENT);
                }
            }
            if (rc != SQLITE_OK) {
                m_failed = true;
                return false;
            }
            ++index;
        }
        return true;
    }

    // False means either the end of the rows or an error; failed tells which.
    bool next() override
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        m_failed = rc != SQLITE_DONE;
        return false;
    }
    bool failed() const override { return m_failed; }

    bool isNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const override
    {
        // The text has to be fetched before its length, because fetching may convert the value to
        // UTF-8 and change the byte count. SQL NULL gives a null string, empty text an empty one.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
    }
    // The array points into SQLite's memory without copying. It holds only until the next step or
    // until the statement is reset or finalized, so a caller who keeps the bytes must make a deep
    // copy.
    QByteArray rawBytes(int column) const override
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QByteArray::fromRawData(data, sqlite3_column_bytes(m_statement, column));
    }

private:
    std::shared_ptr<StatementPool> m_pool;
    QByteArray m_sql;
    sqlite3_stmt* m_statement;
    bool m_failed = false;
};

class Connection : public kit::SqliteConnection {
public:
    explicit Connection(sqlite3* handle) : m_handle(handle) {}
    // Idle statements go first. sqlite3_close_v2 then tolerates statements still in use: the
    // handle is freed when the last of them is finalized.
    ~Connection() override
    {
        m_pool->close();
        sqlite3_close_v2(m_handle);
    }

    // Reuses an idle statement or prepares a new one. Null means the SQL could not be prepared,
    // and error then has the reason.
    std::unique_ptr<kit::SqliteStatement> prepare(const QByteArray& sql) override
    {
        sqlite3_stmt* statement = m_pool->take(sql);
        if (!statement && sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &statement,
                                             nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        return std::make_unique<Statement>(m_pool, sql, statement);
    }
    QString error() const override { return QString::fromUtf8(sqlite3_errmsg(m_handle)); }
    bool busy() const override
    {
        // The low byte is the primary code, so extended ones match too: 517 (SQLITE_BUSY_SNAPSHOT)
        // & 0xff is 5, SQLITE_BUSY.
        const int rc = sqlite3_errcode(m_handle) & 0xff;
        return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    }
    bool cannotOpen() const override { return (sqlite3_errcode(m_handle) & 0xff) == SQLITE_CANTOPEN; }
    qint64 changes() const override { return sqlite3_changes64(m_handle); }
    qint64 lastInsertRowId() const override { return sqlite3_last_insert_rowid(m_handle); }
    // An empty hook unregisters the callback, which is why rowChanged can call m_rowHook
    // unchecked.
    void setRowHook(RowHook hook) override
    {
        m_rowHook = std::move(hook);
        sqlite3_update_hook(m_handle, m_rowHook ? &Connection::rowChanged : nullptr, this);
    }

private:
    // Runs while SQLite is still stepping the statement, so the hook must not change the database
    // through this connection.
    static void rowChanged(void* self, int op, const char*, const char* table, sqlite3_int64 row)
    {
        const RowChange change = op == SQLITE_INSERT   ? RowChange::Inserted
                                 : op == SQLITE_DELETE ? RowChange::Deleted
                                                       : RowChange::Updated;
        static_cast<Connection*>(self)->m_rowHook(change, table, row);
    }

    sqlite3* m_handle;
    RowHook m_rowHook;
    std::shared_ptr<StatementPool> m_pool = std::make_shared<StatementPool>();
};

}  // namespace

// Creates the file when it is missing. The caller owns the returned connection; on failure the
// result is null and error, if given, holds the reason.
extern "C" Q_DECL_EXPORT kit::SqliteConnection* kt_sqlite_open(const QString& path, int busyTimeoutMs,
                                                               QString* error)
{
    sqlite3* handle = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails; it carries the message and must
    // still be closed, in that order. It is null when memory for it ran out, and then the general
    // text for the code is used.
    if (rc != SQLITE_OK) {
        if (error)
            *error =
                handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    return new Connection(handle);
}
