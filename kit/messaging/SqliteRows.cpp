#include "kit/messaging/SqliteRows.h"

#include "kit/core/Log.h"

#include <sqlite3.h>
#include <QSqlDriver>

namespace kit {

SqliteRows::SqliteRows(const QSqlDatabase& db, const QByteArray& sql, const QVariantList& values)
{
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        KT_LOG(QStringLiteral("message store: no SQLite handle"));
        return;
    }
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
    if (!m_handle ||
        sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
        fail("prepare");
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return;
    }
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
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK) {
            fail("bind");
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            return;
        }
        ++index;
    }
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_statement);
}

bool SqliteRows::next()
{
    if (!m_statement)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail("step");
    return false;
}

bool SqliteRows::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteRows::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column)) : QString();
}

QByteArray SqliteRows::bytes(int column) const
{
    const QByteArray raw = rawBytes(column);
    return QByteArray(raw.constData(), raw.size());
}

QByteArray SqliteRows::rawBytes(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray::fromRawData(data, sqlite3_column_bytes(m_statement, column));
}

void SqliteRows::fail(const char* what) const
{
    KT_LOG(
        QStringLiteral("message store: %1: %2")
            .arg(QLatin1String(what), QString::fromUtf8(m_handle ? sqlite3_errmsg(m_handle) : "no handle")));
}

}  // namespace kit
