#include "kit/messaging/SqliteOtherWriters.h"

#include "kit/messaging/SqliteRows.h"

#include <QMutexLocker>

namespace kit {

std::optional<qint64> SqliteOtherWriters::dataVersion(SqliteConnection& db)
{
    SqliteRows version(db, "PRAGMA data_version");
    if (!version.next())
        return std::nullopt;
    return version.integer(0);
}

void SqliteOtherWriters::start(const std::function<SqliteConnection*()>& open)
{
    QMutexLocker lock(&m_lock);
    if (!m_watch)
        m_watch.reset(open());
    m_watchSaw = m_watch ? dataVersion(*m_watch) : std::nullopt;
}

void SqliteOtherWriters::close()
{
    QMutexLocker lock(&m_lock);
    m_watch.reset();
    m_watchSaw.reset();
}

bool SqliteOtherWriters::watchMoved()
{
    const std::optional<qint64> now = m_watch ? dataVersion(*m_watch) : std::nullopt;
    const bool moved = !now || now != m_watchSaw;
    m_watchSaw = now;
    return moved;
}

bool SqliteOtherWriters::beforeOwnChange(SqliteConnection& writer)
{
    // The writer's own commits were all taken as seen: whatever moved is another's.
    bool changed = false;
    {
        QMutexLocker lock(&m_lock);
        changed = watchMoved();
    }
    m_writerSaw = dataVersion(writer);
    return changed;
}

bool SqliteOtherWriters::afterOwnCommit(SqliteConnection& writer)
{
    {
        QMutexLocker lock(&m_lock);
        if (m_watch)
            m_watchSaw = dataVersion(*m_watch);
    }
    // Another's commit that came between this one and the watch's look is in what the
    // watch saw: the writer's own version, read after that look, tells it.
    const std::optional<qint64> now = dataVersion(writer);
    return !now || now != m_writerSaw;
}

void SqliteOtherWriters::look(const std::function<void()>& forget)
{
    QMutexLocker lock(&m_lock);
    if (watchMoved())
        forget();
}

}  // namespace kit
