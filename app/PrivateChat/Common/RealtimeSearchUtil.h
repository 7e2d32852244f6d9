#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
class SerialQueue;
}

// Filters a collection by the text a user is typing, away from the GUI thread. Each
// request searches a copy of the collection taken when it is made, so the caller may
// change its own list meanwhile; only the latest request's result reaches its block, on
// the GUI thread, and a stop drops any result not yet delivered.
class RealtimeSearchUtil {
public:
    // The text an object offers to the search; nothing when it does not answer.
    using Selector = std::function<std::optional<QString>(const QVariant& object)>;
    // Gets the matches in source order; nothing for a request without a collection.
    using ResultBlock = std::function<void(const std::optional<QVariantList>& results)>;

    static RealtimeSearchUtil& currentUtil();
    ~RealtimeSearchUtil();

    // Without a collection or a text (a null QString) the block is answered at once, with
    // the collection as given, and no search starts. Without a selector only texts match.
    void realtimeSearchWithSource(const std::optional<QVariantList>& source, const QString& searchText,
                                  Selector selector, ResultBlock resultBlock);
    void realtimeSearchStop();

    // Whether `fromString` contains `searchString`, both in lower case; an empty search
    // text is in every text but a missing one.
    static bool realtimeSearchString(const QString& searchString, const QString& fromString);
    // The search itself: an empty text gives the whole source.
    static QVariantList search(const QVariantList& source, const QString& searchText,
                               const Selector& selector);

    // Tests: waits until every queued search has run and its result was handed on.
    void flush();

private:
    RealtimeSearchUtil();

    std::unique_ptr<kit::SerialQueue> m_searchQueue;
    QObject m_context;
    quint64 m_generation = 0;
};
