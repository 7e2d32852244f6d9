#include "kit/messaging/SqliteFileIdentity.h"

#include <sys/stat.h>
#include <QFile>
#include <QMutexLocker>

namespace kit {

SqliteFileIdentity::Id SqliteFileIdentity::of(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair(quint64(info.st_dev), quint64(info.st_ino));
}

SqliteFileIdentity::Id SqliteFileIdentity::opened() const
{
    QMutexLocker lock(&m_lock);
    return m_opened;
}

void SqliteFileIdentity::take(Id file)
{
    QMutexLocker lock(&m_lock);
    m_opened = file;
}

bool SqliteFileIdentity::isReplaced() const
{
    const Id now = of(m_path);
    QMutexLocker lock(&m_lock);
    return now != m_opened;
}

void SqliteFileIdentity::noteJournals()
{
    QList<std::pair<QString, Id>> journals;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        journals.append({suffix, of(m_path + suffix)});
    QMutexLocker lock(&m_lock);
    m_journals = journals;
}

void SqliteFileIdentity::leave()
{
    QMutexLocker lock(&m_lock);
    for (const auto& [suffix, id] : std::as_const(m_journals))
        if (id && of(m_path + suffix) == id)
            QFile::remove(m_path + suffix);
    m_journals.clear();
    m_opened.reset();
}

}  // namespace kit
