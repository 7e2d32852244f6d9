/*
 * Runs text filters on a serial queue and lets only the newest result through. Each search takes
 * the next number from m_generation, works on its own copies, and has its number compared again on
 * delivery. The instance is shared, so a request from one place also replaces a pending one from
 * another.
 */
#include "PrivateChat/Common/RealtimeSearchUtil.h"

#include "kit/core/SerialQueue.h"

RealtimeSearchUtil& RealtimeSearchUtil::currentUtil()
{
    static RealtimeSearchUtil util;
    return util;
}

RealtimeSearchUtil::RealtimeSearchUtil()
    : m_searchQueue(std::make_unique<kit::SerialQueue>(QStringLiteral("RealtimeSearchUtil")))
{
}

RealtimeSearchUtil::~RealtimeSearchUtil() = default;

void RealtimeSearchUtil::realtimeSearchWithSource(const std::optional<QVariantList>& source,
                                                  const QString& searchText, Selector selector,
                                                  ResultBlock resultBlock)
{
    if (!resultBlock)
        return;
    if (!source || searchText.isNull()) {
        resultBlock(source);
        return;
    }
    const quint64 generation = ++m_generation;
    // The static search uses no members, only what is captured here. The selector runs on the
    // queue too, so it must not touch GUI objects.
    m_searchQueue->run([snapshot = *source, searchText,
                        selector = std::move(selector)] { return search(snapshot, searchText, selector); },
                       &m_context,
                       [this, generation, resultBlock = std::move(resultBlock)](QVariantList results) {
                           // A later request or a stop makes this result stale.
                           if (generation == m_generation)
                               resultBlock(results);
                       });
}

void RealtimeSearchUtil::realtimeSearchStop()
{
    // A search already queued or running still finishes; its number just no longer matches.
    ++m_generation;
}

bool RealtimeSearchUtil::realtimeSearchString(const QString& searchString, const QString& fromString)
{
    // Null means a missing text and fails even against an empty search, so it is tested before
    // emptiness.
    if (searchString.isNull() || fromString.isNull())
        return false;
    if (fromString.isEmpty() && !searchString.isEmpty())
        return false;
    if (searchString.isEmpty())
        return true;
    return fromString.toLower().contains(searchString.toLower());
}

QVariantList RealtimeSearchUtil::search(const QVariantList& source, const QString& searchText,
                                        const Selector& selector)
{
    if (searchText.isEmpty())
        return source;
    // Lowered once here, since every candidate is compared with it.
    const QString needle = searchText.toLower();
    QVariantList results;
    for (const QVariant& object : source) {
        QString candidate;
        if (selector) {
            // An object that does not answer keeps the empty candidate and never matches.
            candidate = selector(object).value_or(QString()).toLower();
        } else if (object.typeId() == QMetaType::QString) {
            // Without a selector only values that hold a QString take part; numbers are skipped,
            // not converted.
            candidate = object.toString().toLower();
        } else {
            continue;
        }
        if (candidate.contains(needle))
            results << object;
    }
    return results;
}

void RealtimeSearchUtil::flush()
{
    m_searchQueue->flush();
}
