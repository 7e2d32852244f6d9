#pragma once

#include <QMutex>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

class SqliteConnection;

// Tells a store when a connection other than its writer (another process, the sqlite3
// shell) committed to its file: what the store keeps in memory of the file holds no
// more. The file's data version tells it, as a connection sees it: it moves with every
// commit of any other connection. The writer's own moves only with others' commits, but
// is the writer's alone, and a reader's moves with the writer's commits too: so a
// connection of its own watches, and the writer takes each of its commits as seen right
// after it, its own version telling whether another's came in between.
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

    std::optional<qint64> m_writerSaw;  // the writer's, within its transaction
    QMutex m_lock;                      // the watching connection's
    std::unique_ptr<SqliteConnection> m_watch;
    std::optional<qint64> m_watchSaw;
};

}  // namespace kit
