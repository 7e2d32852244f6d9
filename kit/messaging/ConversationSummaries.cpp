#include "kit/messaging/ConversationSummaries.h"

#include <QMutexLocker>

namespace kit {

std::optional<QList<ConversationSummary>> ConversationSummaries::list(quint64* changes)
{
    QMutexLocker lock(&m_lock);
    *changes = m_changes;
    if (!m_kept)
        return std::nullopt;
    if (!m_listCurrent) {
        m_list.clear();
        m_list.reserve(qsizetype(m_bySeq.size()));
        m_indexOfSeq.clear();
        for (const auto& [seq, summary] : m_bySeq) {
            m_indexOfSeq.insert(seq, m_list.size());
            m_list.append(summary);
        }
        m_listCurrent = true;
    }
    return m_list;
}

void ConversationSummaries::keep(const QList<Row>& rows, quint64 changes)
{
    QMutexLocker lock(&m_lock);
    // A change written meanwhile may be missing from the rows, or not.
    if (m_kept || changes != m_changes)
        return;
    for (const Row& row : rows)
        put(row);
    m_kept = true;
    m_listCurrent = false;
}

bool ConversationSummaries::changeWritten(const QSet<qint64>& messageRows, QSet<qint64>* conversationRows)
{
    QMutexLocker lock(&m_lock);
    ++m_changes;
    if (!m_kept)
        return false;
    for (const qint64 row : messageRows)
        if (const auto it = m_rowOfLatest.constFind(row); it != m_rowOfLatest.constEnd())
            conversationRows->insert(*it);
    return true;
}

void ConversationSummaries::update(const QList<std::pair<qint64, std::optional<Row>>>& rows)
{
    QMutexLocker lock(&m_lock);
    // Forgotten meanwhile: the next whole read brings it all.
    if (!m_kept)
        return;
    for (const auto& [rowid, row] : rows) {
        // A conversation that stays in its place changes in place: the list is not made
        // again (nor copied, once the last one handed out is let go).
        const auto seq = m_seqOfRow.constFind(rowid);
        if (row && m_listCurrent && seq != m_seqOfRow.constEnd() && *seq == row->seq) {
            m_list[m_indexOfSeq.value(row->seq)] = row->summary;
            remove(rowid);
            put(*row);
            m_listCurrent = true;
            continue;
        }
        remove(rowid);
        if (row)
            put(*row);
    }
}

void ConversationSummaries::forget()
{
    QMutexLocker lock(&m_lock);
    ++m_changes;
    m_kept = false;
    m_bySeq.clear();
    m_seqOfRow.clear();
    m_latestOfRow.clear();
    m_rowOfLatest.clear();
    m_list.clear();
    m_indexOfSeq.clear();
    m_listCurrent = false;
}

void ConversationSummaries::put(const Row& row)
{
    m_listCurrent = false;
    m_bySeq[row.seq] = row.summary;
    m_seqOfRow.insert(row.rowid, row.seq);
    if (row.latestRow != 0) {
        m_latestOfRow.insert(row.rowid, row.latestRow);
        m_rowOfLatest.insert(row.latestRow, row.rowid);
    }
}

void ConversationSummaries::remove(qint64 rowid)
{
    const auto seq = m_seqOfRow.constFind(rowid);
    if (seq != m_seqOfRow.constEnd()) {
        m_listCurrent = false;
        m_bySeq.erase(*seq);
        m_seqOfRow.erase(seq);
    }
    if (const auto latest = m_latestOfRow.constFind(rowid); latest != m_latestOfRow.constEnd()) {
        m_rowOfLatest.remove(*latest);
        m_latestOfRow.erase(latest);
    }
}

}  // namespace kit
