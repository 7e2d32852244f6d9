/*
 * Holds a conversation list in memory along with a log of which chatter changed at which version.
 * A reader that finds no list gets the change count, reads the rows itself and offers them to
 * keep(), which refuses them if the count has moved. From then on a writer calls changeWritten(),
 * reads the named rows again and passes them to update(), which edits the list and logs the
 * changes that changesSince() reports. One mutex guards this state; the private helpers don't lock
 * and rely on their caller holding it.
 */
#include "kit/messaging/ConversationSummaries.h"

#include <QMutexLocker>
#include <algorithm>

namespace kit {

ConversationSummaries::ConversationSummaries() : m_id(newConversationList()) {}

std::optional<QList<ConversationSummary>> ConversationSummaries::list(quint64* changes)
{
    QMutexLocker lock(&m_lock);
    *changes = m_changes;
    if (!m_kept)
        return std::nullopt;
    return m_list;
}

std::optional<ConversationChanges> ConversationSummaries::changesSince(const ConversationListMark& mark,
                                                                       quint64* changes)
{
    QMutexLocker lock(&m_lock);
    *changes = m_changes;
    if (!m_kept)
        return std::nullopt;
    const ConversationListMark now{m_id, m_version};
    // With m_firstVersion 5 and m_version 9, marks 5 to 9 get a difference, which is empty for 9;
    // marks 4 and 10 get the whole list.
    if (mark.list != m_id || mark.version < m_firstVersion || mark.version > m_version)
        return ConversationChanges{true, m_list, {}, now};
    ConversationChanges out{false, {}, {}, now};
    for (auto it = m_log.upper_bound(mark.version); it != m_log.end(); ++it) {
        const Logged& logged = it->second;
        // The log holds only the place, so the summary handed out is the list's present one.
        const qsizetype at = logged.order ? indexOf(*logged.order, logged.chatter) : -1;
        if (at >= 0)
            out.changed.append(m_list.at(at));
        else
            out.removed.append(logged.chatter);
    }
    return out;
}

ConversationListMark ConversationSummaries::keep(const QList<Row>& rows, quint64 changes)
{
    QMutexLocker lock(&m_lock);
    // A change written meanwhile may be missing from the rows, or not.
    if (m_kept || changes != m_changes)
        return {};
    m_list.reserve(rows.size());
    for (const Row& row : rows)
        insert(row);
    m_kept = true;
    // forget() leaves m_version alone, so this step puts marks from an earlier kept list below
    // m_firstVersion.
    m_firstVersion = ++m_version;
    return {m_id, m_version};
}

bool ConversationSummaries::changeWritten(const QSet<qint64>& messageRows, QSet<qint64>* conversationRows)
{
    QMutexLocker lock(&m_lock);
    ++m_changes;
    if (!m_kept)
        return false;
    // A changed message that is some conversation's latest alters that conversation's summary, so
    // its row must be read again too.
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
        const auto was = m_rows.constFind(rowid);
        // Old names are collected even for rows that stay. Those also in changed are skipped
        // below, which leaves the names that were removed or replaced.
        if (was != m_rows.constEnd())
            gone.insert(was->chatter);
        if (row)
            changed.insert(row->summary.chatter, row->summary.order);
        // One that keeps its place and name is replaced in place.
        if (row && was != m_rows.constEnd() && was->order == row->summary.order &&
            was->chatter == row->summary.chatter) {
            // Place and name are the same before and after, so indexOf finds the entry and the
            // list stays sorted.
            m_list[indexOf(was->order, was->chatter)] = row->summary;
            setLatest(rowid, was->latestRow, row->latestRow);
            m_rows[rowid].latestRow = row->latestRow;
            continue;
        }
        // The old entry must go first: insert() overwrites m_rows, and with it the place needed to
        // find the old summary.
        if (was != m_rows.constEnd())
            erase(rowid);
        if (row)
            insert(*row);
    }
    for (const QString& chatter : std::as_const(gone))
        if (!changed.contains(chatter))
            log(chatter, std::nullopt);
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
        log(it.key(), it.value());
}

bool ConversationSummaries::forget()
{
    QMutexLocker lock(&m_lock);
    // Counting this as a change makes keep() refuse rows whose count was taken before it.
    ++m_changes;
    const bool wasKept = std::exchange(m_kept, false);
    m_list.clear();
    m_rows.clear();
    m_rowOfLatest.clear();
    m_log.clear();
    m_loggedAt.clear();
    m_removedLogged = 0;
    return wasKept;
}

qsizetype ConversationSummaries::indexOf(qint64 order, const QString& chatter) const
{
    // Two processes writing the file may give two conversations one place.
    auto it = std::lower_bound(m_list.cbegin(), m_list.cend(), order,
                               [](const ConversationSummary& s, qint64 o) { return s.order < o; });
    for (; it != m_list.cend() && it->order == order; ++it)
        if (it->chatter == chatter)
            return it - m_list.cbegin();
    return -1;
}

void ConversationSummaries::insert(const Row& row)
{
    const qint64 order = row.summary.order;
    // A new entry goes behind those of equal order: in 2, 5, 5, 8 another 5 lands at index 3.
    const auto at = std::upper_bound(m_list.cbegin(), m_list.cend(), order,
                                     [](qint64 o, const ConversationSummary& s) { return o < s.order; });
    m_list.insert(at - m_list.cbegin(), row.summary);
    m_rows.insert(row.rowid, {order, row.latestRow, row.summary.chatter});
    setLatest(row.rowid, 0, row.latestRow);
}

void ConversationSummaries::erase(qint64 rowid)
{
    // The row must be present, as update() checks, because its entry tells where the summary
    // stands.
    const Entry entry = m_rows.take(rowid);
    m_list.removeAt(indexOf(entry.order, entry.chatter));
    setLatest(rowid, entry.latestRow, 0);
}

void ConversationSummaries::setLatest(qint64 rowid, qint64 was, qint64 now)
{
    if (was == now)
        return;
    if (was != 0)
        m_rowOfLatest.remove(was);
    if (now != 0)
        m_rowOfLatest.insert(now, rowid);
}

void ConversationSummaries::log(const QString& chatter, std::optional<qint64> order)
{
    // A chatter has one log entry, moved to the newest version. Logged at 6 and again at 10, it is
    // reported once to a reader with mark 5.
    if (const auto at = m_loggedAt.constFind(chatter); at != m_loggedAt.constEnd()) {
        const auto logged = m_log.find(*at);
        if (!logged->second.order)
            --m_removedLogged;
        m_log.erase(logged);
    }
    m_log.emplace(++m_version, Logged{chatter, order});
    m_loggedAt.insert(chatter, m_version);
    // The 1001st removal in the log empties it. If that one got version 1500, a reader with mark
    // 1499 now falls below m_firstVersion.
    if (!order && ++m_removedLogged > kRemovedLogged) {
        // Readers from before this read the whole list again.
        m_log.clear();
        m_loggedAt.clear();
        m_removedLogged = 0;
        m_firstVersion = m_version;
    }
}

}  // namespace kit
