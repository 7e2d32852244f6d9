#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace kit {

// A read-only statement run straight on a Qt SQLite connection's handle. The message
// reads that list conversations and page through histories take their rows this way:
// the text comes as the UTF-8 the file holds, without a round trip through UTF-16 and a
// cached variant per value.
class SqliteRows {
public:
    // Prepares `sql` on `db` and binds `values` (text, integers, null) in order.
    // ok() is false, and the reason logged, when the handle or the statement is unusable.
    SqliteRows(const QSqlDatabase& db, const QByteArray& sql, const QVariantList& values = {});
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    bool ok() const { return m_statement != nullptr; }
    // Steps to the next row; false at the end or on an error (logged).
    bool next();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    QByteArray bytes(int column) const;
    // The column's bytes without a copy: valid until the next step, and a copy of the
    // array still points into the row (take bytes() for what is kept).
    QByteArray rawBytes(int column) const;

private:
    void fail(const char* what) const;

    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

}  // namespace kit
