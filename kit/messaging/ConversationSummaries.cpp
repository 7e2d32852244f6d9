#include "kit/messaging/ConversationSummaries.h"

#include <QMutexLocker>
#include <atomic>

namespace kit {

namespace {
std::atomic<quint64> lists{0};
}  // namespace

ConversationSummaries::ConversationSummaries() : m_id(++lists) {}

std::optional<QList<ConversationSummary>> ConversationSummaries::list(quint64* changes)
{
    QMutexLocker lock(&m_lock);
    *changes = m_changes;
    if (!m_kept)
        return std::nullopt;
    return currentList();
}

std::optional<ConversationChanges> ConversationSummaries::changesSince(const ConversationListMark& mark,
                                                                       quint64* changes)
{
    QMutexLocker lock(&m_lock);
    *changes = m_changes;
    if (!m_kept)
        return std::nullopt;
    const ConversationListMark now{m_id, m_version};
    if (mark.list != m_id || mark.version < m_firstVersion || mark.version > m_version)
        return ConversationChanges{true, currentList(), {}, now};
    ConversationChanges out{false, {}, {}, now};
    for (auto it = m_log.upper_bound(mark.version); it != m_log.end(); ++it) {
        const auto summary = it->second.seq ? m_bySeq.find(*it->second.seq) : m_bySeq.end();
        if (summary != m_bySeq.end())
            out.changed.append(summary->second);
        else
            out.removed.append(it->second.chatter);
    }
    return out;
}

const QList<ConversationSummary>& ConversationSummaries::currentList()
{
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

ConversationListMark ConversationSummaries::keep(const QList<Row>& rows, quint64 changes)
{
    QMutexLocker lock(&m_lock);
    // A change written meanwhile may be missing from the rows, or not.
    if (m_kept || changes != m_changes)
        return {};
    for (const Row& row : rows)
        put(row);
    m_kept = true;
    m_listCurrent = false;
    m_firstVersion = ++m_version;
    return {m_id, m_version};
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
    // Logged once they are all in: a conversation both removed and made again here is there.
    QSet<QString> gone;
    QHash<QString, qint64> changed;
    for (const auto& [rowid, row] : rows) {
        if (const auto was = m_seqOfRow.constFind(rowid); was != m_seqOfRow.constEnd())
            if (const auto summary = m_bySeq.find(*was); summary != m_bySeq.end())
                gone.insert(summary->second.chatter);
        if (row)
            changed.insert(row->summary.chatter, row->seq);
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
    for (const QString& chatter : std::as_const(gone))
        if (!changed.contains(chatter))
            log(chatter, std::nullopt);
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
        log(it.key(), it.value());
}

void ConversationSummaries::log(const QString& chatter, std::optional<qint64> seq)
{
    if (const auto at = m_loggedAt.constFind(chatter); at != m_loggedAt.constEnd()) {
        const auto logged = m_log.find(*at);
        if (!logged->second.seq)
            --m_removedLogged;
        m_log.erase(logged);
    }
    m_log.emplace(++m_version, Logged{chatter, seq});
    m_loggedAt.insert(chatter, m_version);
    if (!seq && ++m_removedLogged > kRemovedLogged) {
        // Readers from before this read the whole list again.
        m_log.clear();
        m_loggedAt.clear();
        m_removedLogged = 0;
        m_firstVersion = m_version;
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
    m_log.clear();
    m_loggedAt.clear();
    m_removedLogged = 0;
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
