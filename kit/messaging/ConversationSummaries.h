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
// all its cached pages at its first read after a change). Safe from any thread.
class ConversationSummaries {
public:
    // One conversation as the file holds it.
    struct Row {
        qint64 rowid = 0;      // the conversation row's
        qint64 seq = 0;        // the list's order
        qint64 latestRow = 0;  // its latest message's row; 0 for none
        ConversationSummary summary;
    };

    // The list in order, when one is kept; else the count of changes to pass to keep().
    std::optional<QList<ConversationSummary>> list(quint64* changes);
    // Keeps the list read whole, unless a change was written since `changes` was read.
    void keep(const QList<Row>& rows, quint64 changes);
    // Counts a change written. Whether a list is kept: then the writer reads again the
    // conversations it touched (and those whose latest message it changed) for update().
    bool changeWritten(const QSet<qint64>& messageRows, QSet<qint64>* conversationRows);
    // Each conversation read again after a change: its row, or none where it is gone.
    void update(const QList<std::pair<qint64, std::optional<Row>>>& rows);
    // Keeps no list until the next whole read (a change not told row by row).
    void forget();

private:
    void put(const Row& row);
    void remove(qint64 rowid);

    QMutex m_lock;
    bool m_kept = false;
    quint64 m_changes = 0;
    std::map<qint64, ConversationSummary> m_bySeq;
    QHash<qint64, qint64> m_seqOfRow;
    QHash<qint64, qint64> m_latestOfRow;
    QHash<qint64, qint64> m_rowOfLatest;
    QList<ConversationSummary> m_list;  // m_bySeq as a list, made again when it changed
    QHash<qint64, qsizetype> m_indexOfSeq;
    bool m_listCurrent = false;
};

}  // namespace kit
