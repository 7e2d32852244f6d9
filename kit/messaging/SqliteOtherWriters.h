#pragma once

#include <QMutex>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

class SqliteConnection;

// Tells a store when a connection other than its writer (another process, the sqlite3
// shell) committed to its file: what the store keeps in memory of the file holds no
// more. It reads SQLite's data version, which a connection sees move with every commit of
// any other connection and never with its own, on two connections:
// - The watching connection (this class's own, which never writes) sees every commit
//   move its version, the writer's too. Any thread can read it at any time: a look reads
//   it. The writer's commits are told apart by taking each as seen right after it
//   (afterOwnCommit), so a move since then is another connection's commit.
// - The writer's connection sees only others' commits move its version, but can be read
//   only on the writer's turn. Read at the start of a change and again after its commit,
//   it tells whether another connection committed in between, where the watch could take
//   that commit as the writer's own.
class SqliteOtherWriters {
public:
    // Watches with the connection from `open` (with none, every look says another
    // wrote); the file as it is now is the one known.
    void start(const std::function<SqliteConnection*()>& open);
    // Closes the watching connection; start() opens again.
    void close();
    // On the writer's turn, inside its transaction before its statements: whether another
    // connection committed since the last look or the writer's last commit.
    bool beforeOwnChange(SqliteConnection& writer);
    // On the writer's turn, right after its commit: takes that commit as seen; whether
    // another connection committed since the transaction began.
    bool afterOwnCommit(SqliteConnection& writer);
    // From any thread: calls `forget` when another connection committed since the last
    // look or the writer's last commit, before any other look answers.
    void look(const std::function<void()>& forget);

private:
    // A connection's data version now; none when it cannot be read.
    static std::optional<qint64> dataVersion(SqliteConnection& db);
    // Whether the watch's moved since it last looked. Needs m_lock.
    bool watchMoved();

    // The writer connection's version at the start of its change: moved by others only.
    std::optional<qint64> m_writerSaw;
    QMutex m_lock;  // the watching connection's
    std::unique_ptr<SqliteConnection> m_watch;
    // The watch's version at the last look or the writer's last commit: moved by any commit.
    std::optional<qint64> m_watchSaw;
};

}  // namespace kit
