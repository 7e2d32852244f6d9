#pragma once

#include "kit/messaging/SqliteConnection.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <memory>

namespace kit {

// One statement run on a connection of the SQLite module, its failures logged. The
// message reads that list conversations and page through histories take their rows
// this way: the text comes as the UTF-8 the file holds, without a round trip through
// UTF-16 and a variant per value.
class SqliteRows {
public:
    // Prepares `sql` on `db` and binds `values` (text, integers, flags, null) in order.
    // ok() is false, and the reason logged, when the statement is unusable.
    SqliteRows(SqliteConnection& db, const QByteArray& sql, const QVariantList& values = {});
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    bool ok() const { return m_statement != nullptr; }
    // Steps to the next row; false at the end or on an error (logged).
    bool next();
    // Runs a statement whose rows are not read (a change, a pragma): false on an error.
    bool run();
    // Whether the statement is unusable or its last step failed.
    bool failed() const { return !m_statement || m_statement->failed(); }

    bool isNull(int column) const { return m_statement->isNull(column); }
    qint64 integer(int column) const { return m_statement->integer(column); }
    QString text(int column) const { return m_statement->text(column); }
    QByteArray bytes(int column) const;
    // The column's bytes without a copy: valid until the next step, and a copy of the
    // array still points into the row (take bytes() for what is kept).
    QByteArray rawBytes(int column) const { return m_statement->rawBytes(column); }

private:
    void fail(const char* what) const;

    SqliteConnection& m_db;
    std::unique_ptr<SqliteStatement> m_statement;
};

}  // namespace kit
