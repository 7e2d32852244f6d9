#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

// What the SQLite module (kit/sqlite, which carries SQLite) hands out: header-only, so
// that the module, which uses Qt and plain C++ only, never calls into the kit. The
// message store loads it when it opens its first file.
namespace kit {

// One prepared statement. Text comes as the UTF-8 the file holds.
class SqliteStatement {
public:
    virtual ~SqliteStatement() = default;
    // Binds `values` (text, integers, flags, null) in order from the first parameter;
    // false when one cannot be bound.
    virtual bool bind(const QVariantList& values) = 0;
    // Steps to the next row: true on a row; false at the end or on an error (failed()).
    virtual bool next() = 0;
    virtual bool failed() const = 0;

    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual QString text(int column) const = 0;
    // The column's bytes without a copy: valid until the next step.
    virtual QByteArray rawBytes(int column) const = 0;
};

// One connection to a database file, to be used by one thread at a time.
class SqliteConnection {
public:
    enum class RowChange { Inserted, Updated, Deleted };
    using RowHook = std::function<void(RowChange change, const char* table, qint64 row)>;
    virtual ~SqliteConnection() = default;
    // Nullptr when `sql` cannot be prepared (error() says why).
    virtual std::unique_ptr<SqliteStatement> prepare(const QByteArray& sql) = 0;
    // The last error of the connection.
    virtual QString error() const = 0;
    // Whether the last error was a lock another connection holds (it may pass).
    virtual bool busy() const = 0;
    // Whether the last error was a file (the database or its journal) that could not be
    // opened: no access to it, or no descriptor left. It says nothing of the file's content.
    virtual bool cannotOpen() const = 0;
    // Rows changed by the last statement that changed rows.
    virtual qint64 changes() const = 0;
    virtual qint64 lastInsertRowId() const = 0;
    // Calls `hook` (none: nothing) for each row a statement of this connection inserts,
    // updates or deletes, as it does (a change rolled back afterwards was told too). A
    // DELETE without WHERE, which empties a table at once, tells nothing.
    virtual void setRowHook(RowHook hook) = 0;
};

// The module's entry: opens (or makes) the file at `path`; a statement waits up to
// `busyTimeoutMs` for a lock another connection holds. Nullptr, and `error` set, when it cannot.
using SqliteOpen = SqliteConnection* (*)(const QString& path, int busyTimeoutMs, QString* error);
inline constexpr const char* kSqliteModule = "kit_sqlite";
inline constexpr const char* kSqliteEntry = "kt_sqlite_open";

}  // namespace kit
