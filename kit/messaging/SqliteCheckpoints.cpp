#include "kit/messaging/SqliteCheckpoints.h"

#include "kit/messaging/SqliteRows.h"

#include <sys/stat.h>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <atomic>

namespace kit {

struct SqliteCheckpoints::Copier {
    QMutex lock;  // one copy at a time on the connection
    std::unique_ptr<SqliteConnection> db;
    std::atomic<bool> queued{false};
};

SqliteCheckpoints::SqliteCheckpoints(const QString& path)
    : m_journal(path + QStringLiteral("-wal")), m_copier(std::make_shared<Copier>())
{
}

SqliteCheckpoints::~SqliteCheckpoints()
{
    close();
}

void SqliteCheckpoints::start(SqliteConnection& writer, const std::function<SqliteConnection*()>& open)
{
    m_changesSinceCopy = 0;
    SqliteRows(writer, "PRAGMA journal_size_limit = " + QByteArray::number(journalKept)).run();
    if (journalSize() > journalKept)
        SqliteRows(writer, "PRAGMA wal_checkpoint(TRUNCATE)").run();
    QMutexLocker lock(&m_copier->lock);
    if (!m_copier->db)
        m_copier->db.reset(open());
    // Without a connection of its own, the writer copies the journal itself.
    if (m_copier->db)
        SqliteRows(writer, "PRAGMA wal_autocheckpoint = 0").run();
}

void SqliteCheckpoints::afterCommit(SqliteConnection& writer)
{
    if (journalSize() > journalRestartAt) {
        // Never waits: a reader still on frames of the journal, or the other copy under
        // way, leaves it for the next change.
        SqliteRows(writer, "PRAGMA wal_checkpoint(TRUNCATE)").run();
    } else if (++m_changesSinceCopy >= changesApart) {
        m_changesSinceCopy = 0;
        copySoon();
    }
}

void SqliteCheckpoints::close()
{
    QMutexLocker lock(&m_copier->lock);
    m_copier->db.reset();
}

qint64 SqliteCheckpoints::journalSize() const
{
    struct stat info {};
    return ::stat(QFile::encodeName(m_journal).constData(), &info) == 0 ? info.st_size : 0;
}

void SqliteCheckpoints::copySoon()
{
    if (m_copier->queued.exchange(true))
        return;
    QThreadPool::globalInstance()->start([copier = m_copier] {
        copier->queued = false;
        QMutexLocker lock(&copier->lock);
        // Never waits for a reader or a writer: what they still use is copied next time.
        if (copier->db)
            SqliteRows(*copier->db, "PRAGMA wal_checkpoint(PASSIVE)").run();
    });
}

}  // namespace kit
