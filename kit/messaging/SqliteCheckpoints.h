#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kit {

class SqliteConnection;

// A store's journal copied into its file (a checkpoint), and kept from growing without
// bound. The copies are made off every writer's turn and off the writing thread, on a
// connection of their own: a copy ends with a flush to disk, which a busy disk can make
// last a second, and the GUI thread writes too. The writer's own turn only empties a
// journal that a flood made long.
class SqliteCheckpoints {
public:
    // About as often as SQLite's own automatic checkpoint when a flood is written in batches.
    static constexpr int changesApart = 16;
    // The journal only restarts from its beginning when a checkpoint has copied all of it
    // by the time the next change begins, which the copies off the writer's turn seldom
    // manage while batches follow each other: past this size the writer copies the rest
    // itself on its turn and empties the journal (readers never wait for it).
    static constexpr qint64 journalRestartAt = 16 * 1024 * 1024;
    // What a journal that restarted keeps of its file.
    static constexpr qint64 journalKept = 4 * 1024 * 1024;

    explicit SqliteCheckpoints(const QString& path);
    // Nothing touches the file once it is gone: a copy under way ends first.
    ~SqliteCheckpoints();
    SqliteCheckpoints(const SqliteCheckpoints&) = delete;
    SqliteCheckpoints& operator=(const SqliteCheckpoints&) = delete;

    // The file is ready on `writer`: a journal left long (by a process killed mid-flood)
    // is copied in and emptied now, and the copies are made on a connection from `open`
    // from now on; without one, the writer copies the journal itself.
    void start(SqliteConnection& writer, const std::function<SqliteConnection*()>& open);
    // After each change the writer committed, on its turn.
    void afterCommit(SqliteConnection& writer);
    // Closes the connection of the copies (once a copy under way ends); start() opens again.
    void close();
    // The journal file's size in bytes (0 when there is none).
    qint64 journalSize() const;

private:
    // Copies the journal into the file on a thread of the pool, unless a copy is queued.
    void copySoon();

    struct Copier;  // shared with the copies queued
    const QString m_journal;
    const std::shared_ptr<Copier> m_copier;
    int m_changesSinceCopy = 0;
};

}  // namespace kit
