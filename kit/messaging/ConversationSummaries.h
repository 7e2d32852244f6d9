#pragma once

#include "kit/messaging/MessageStore.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <map>
#include <optional>
#include <utility>

namespace kit {

// A store's conversation list kept in memory from its first whole read on, and brought
// up to date by the writer after each change for the conversations the change touched:
// the list read right after a change costs no read of the file (a read connection drops
// all its cached pages at its first read after a change). It logs which conversations
// each change touched, so that a reader asks for those alone. Safe from any thread.
class ConversationSummaries {
public:
    ConversationSummaries();
    // One conversation as the file holds it; its place in the list is summary.order.
    struct Row {
        qint64 rowid = 0;      // the conversation row's
        qint64 latestRow = 0;  // its latest message's row; 0 for none
        ConversationSummary summary;
    };

    // The list in order, when one is kept; else the count of changes to pass to keep().
    std::optional<QList<ConversationSummary>> list(quint64* changes);
    // What changed since `mark`, or the whole list for a mark of another list or one from
    // before it was kept; none (and the count as list()) when no list is kept.
    std::optional<ConversationChanges> changesSince(const ConversationListMark& mark, quint64* changes);
    // Keeps the list read whole, unless a change was written since `changes` was read:
    // then the mark of the rows kept, else an empty one (its reader reads whole again).
    ConversationListMark keep(const QList<Row>& rows, quint64 changes);
    // Counts a change written. Whether a list is kept: then the writer reads again the
    // conversations it touched (and those whose latest message it changed) for update().
    bool changeWritten(const QSet<qint64>& messageRows, QSet<qint64>* conversationRows);
    // Each conversation read again after a change: its row, or none where it is gone.
    void update(const QList<std::pair<qint64, std::optional<Row>>>& rows);
    // Keeps no list until the next whole read (a change not told row by row); whether
    // one was kept.
    bool forget();

private:
    // Where a conversation row stands in the list, and which message row is its latest.
    struct Entry {
        qint64 order = 0;
        qint64 latestRow = 0;
        QString chatter;
    };
    // The list's index of the conversation `chatter` at `order`; -1 when it is not there.
    qsizetype indexOf(qint64 order, const QString& chatter) const;
    void insert(const Row& row);
    void erase(qint64 rowid);
    void setLatest(qint64 rowid, qint64 was, qint64 now);
    // A conversation changed: its place in the list, or none where it is gone.
    void log(const QString& chatter, std::optional<qint64> order);

    // Removed conversations logged at most: past it, older marks read the whole list.
    static constexpr int kRemovedLogged = 1000;

    QMutex m_lock;
    const quint64 m_id;  // no other list's
    quint64 m_version = 0;
    quint64 m_firstVersion = 0;  // an older mark reads the whole list
    struct Logged {
        QString chatter;
        std::optional<qint64> order;
    };
    std::map<quint64, Logged> m_log;  // by version: each conversation's last change
    QHash<QString, quint64> m_loggedAt;
    int m_removedLogged = 0;
    bool m_kept = false;
    quint64 m_changes = 0;
    // One entry per conversation, in order: a conversation that keeps its place is
    // replaced in place, so the list handed out is never made again for it.
    QList<ConversationSummary> m_list;
    QHash<qint64, Entry> m_rows;          // by conversation row
    QHash<qint64, qint64> m_rowOfLatest;  // a latest message's row: its conversation's row
};

}  // namespace kit
