/*
 * Runs one statement over a connection: the constructor prepares and binds it, next() steps
 * through its rows, and a null m_statement marks one that could not be made ready.
 */
#include "kit/messaging/SqliteRows.h"

#include "kit/core/Log.h"

namespace kit {

SqliteRows::SqliteRows(SqliteConnection& db, const QByteArray& sql, const QVariantList& values)
    : m_db(db), m_statement(db.prepare(sql))
{
    if (!m_statement) {
        fail("prepare");
        return;
    }
    if (!m_statement->bind(values)) {
        fail("bind");
        m_statement.reset();
    }
}

bool SqliteRows::next()
{
    if (!m_statement)
        return false;
    if (m_statement->next())
        return true;
    if (m_statement->failed())
        fail("step");
    return false;
}

bool SqliteRows::run()
{
    // An empty result is a success: next() gives false, but the step did not fail.
    return ok() && (next() || !m_statement->failed());
}

QByteArray SqliteRows::bytes(int column) const
{
    const QByteArray raw = rawBytes(column);
    return QByteArray(raw.constData(), raw.size());
}

void SqliteRows::fail(const char* what) const
{
    KT_WARN(QStringLiteral("message store: %1: %2").arg(QLatin1String(what), m_db.error()));
}

}  // namespace kit
