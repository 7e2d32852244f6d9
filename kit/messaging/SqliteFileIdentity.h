#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <optional>
#include <utility>

namespace kit {

// The file a store's connections opened, told apart from one put at its path since (a
// restore from a backup). SQLite leaves the journal of a file that moved where it was (it
// copies nothing into a file it no longer finds at the path): once every connection to
// the old file is closed, its journal goes, so that the new file never meets it. Safe
// from any thread.
class SqliteFileIdentity {
public:
    // A file's device and inode; none when there is no file.
    using Id = std::optional<std::pair<quint64, quint64>>;
    static Id of(const QString& path);

    explicit SqliteFileIdentity(const QString& path) : m_path(path) {}

    // The file the connections opened; none before the first.
    Id opened() const;
    // Takes `file` as the one the connections opened.
    void take(Id file);
    // Whether the file at the path is not (or no longer) the one opened.
    bool isReplaced() const;
    // Notes the journal files beside the file opened, once it is ready.
    void noteJournals();
    // Once every connection to the replaced file is closed: removes its own journal
    // files (never ones put beside the new file), and takes no file as opened.
    void leave();

private:
    const QString m_path;
    mutable QMutex m_lock;
    Id m_opened;
    QList<std::pair<QString, Id>> m_journals;  // by suffix
};

}  // namespace kit
