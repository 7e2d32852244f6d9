/*
 * Drives a server list page by page, from request to table update. reload and loadMore end in
 * send, which stamps each request with a generation and hands it to the screen's sender. The
 * outcome returns through Answer to answered or failed, which drop it unless isCurrent holds, then
 * settle before doing anything more. A usable page goes to the subclass through takePage, after
 * which the page index, cursor and footer move on and rowsDidChange updates the table.
 */
#include "Common/KTPagedList.h"

#include "Common/KTUtility.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/TableView.h"

#include <QJsonObject>

// The QPointer turns null when the table is destroyed, so callers of table() must check it.
struct KTPagedListCore::Attached {
    QPointer<kit::TableView> table;
};

KTPagedListCore::KTPagedListCore(QObject* parent) : QObject(parent), m_attached(std::make_unique<Attached>())
{
}

// Defined here because unique_ptr needs the complete Attached type to delete it.
KTPagedListCore::~KTPagedListCore() = default;

void KTPagedListCore::setFirstCursor(const QString& cursor)
{
    // A cursor that has already moved past the start is kept; only one still at the old start
    // follows.
    if (m_cursor == m_firstCursor)
        m_cursor = cursor;
    m_firstCursor = cursor;
}

void KTPagedListCore::attach(kit::TableView* table)
{
    m_attached->table = table;
}

kit::TableView* KTPagedListCore::table() const
{
    return m_attached->table;
}

void KTPagedListCore::reload()
{
    m_pageIndex = 1;
    m_cursor = m_firstCursor;
    send(Request{1, m_firstCursor});
}

bool KTPagedListCore::loadMore()
{
    // One request per list: the page a reload brings decides what "more" is.
    if (m_inFlight)
        return false;
    setFooter(Footer::Refreshing);
    // After a reload that failed the index is still 1, so this asks for the first page again.
    requestPage(m_pageIndex);
    return true;
}

bool KTPagedListCore::requestPage(qint64 page)
{
    if (page <= 1) {
        reload();
        return true;
    }
    // One request per list: the page a reload brings decides what "more" is.
    if (m_inFlight)
        return false;
    send(Request{page, m_cursor});
    return true;
}

void KTPagedListCore::resetPaging()
{
    // Makes the answer to a request still out fail isCurrent.
    ++m_generation;
    m_inFlight = false;
    m_pageIndex = 2;
    m_cursor = m_firstCursor;
}

void KTPagedListCore::send(const Request& request)
{
    ++m_generation;  // whatever is out now answers a superseded request
    m_inFlight = true;
    Answer answer;
    answer.m_list = this;
    answer.m_generation = m_generation;
    answer.m_request = request;
    // Runs last, so that a sender that answers at once already finds its request current.
    if (m_sender)
        m_sender(request, answer);
}

void KTPagedListCore::Answer::reply(const QJsonValue& reply) const
{
    if (m_list)
        m_list->answered(*this, reply);
}

void KTPagedListCore::Answer::failed(const kit::HttpError& error) const
{
    if (m_list)
        m_list->failed(*this, error);
}

bool KTPagedListCore::isCurrent(const Answer& answer) const
{
    // The flag drops a second outcome of the same request, the generation a superseded one: if a
    // reload takes generation 5 while 4 is out, the answer to 4 is ignored.
    return m_inFlight && answer.m_generation == m_generation;
}

void KTPagedListCore::settle()
{
    m_inFlight = false;
    if (m_onSettled)
        m_onSettled();
    if (kit::TableView* t = table(); t && t->refreshHeader())
        t->refreshHeader()->endRefreshing();
}

void KTPagedListCore::setFooter(Footer footer)
{
    m_footer = footer;
}

void KTPagedListCore::answered(const Answer& answer, const QJsonValue& reply)
{
    if (!isCurrent(answer))
        return;
    // Set before settle, so the callbacks below can already read which page was answered.
    m_answeredRequest = answer.m_request;
    settle();
    kit::TableView* t = table();
    kit::LoadMoreFooter* footer = t ? t->loadMoreFooter() : nullptr;
    auto noMoreData = [&] {
        setFooter(Footer::NoMoreData);
        if (footer)
            footer->endRefreshingWithNoMoreData();
    };
    // Leaves a NoMoreData state alone; only a refreshing footer goes back to idle.
    auto endFooterRefreshing = [&] {
        if (m_footer == Footer::Refreshing)
            setFooter(Footer::Idle);
        if (footer && footer->isRefreshing())
            footer->endRefreshing();
    };
    auto malformed = [&] {
        if (m_listMayBeMissing)
            endFooterRefreshing();
        else
            noMoreData();
    };
    const KTReply read(reply, m_envelope);
    if (m_onAnswer)
        m_onAnswer(read);
    if (!read.isDictionary()) {
        malformed();
        return;
    }
    if (!read.isSuccess()) {
        // The rows stay; a footer that asked would otherwise spin on.
        if (m_refusalEndsList)
            noMoreData();
        else
            endFooterRefreshing();
        if (m_onRefused)
            m_onRefused(read);
        return;
    }
    std::optional<QJsonArray> elements = listOf(read);
    // With the key "lists", an "objlist" of {"total": 3} becomes an empty page here, while a plain
    // string there still counts as malformed.
    if (!elements && m_listMayBeMissing &&
        (m_listInReply || m_listKey.isEmpty() || read.payload().isObject()))
        elements = QJsonArray();
    if (!elements) {
        malformed();
        return;
    }
    if (elements->isEmpty() && m_emptyPageKeepsRows) {
        noMoreData();
        return;
    }
    const Request& request = answer.m_request;
    if (request.isFirstPage() && !m_cacheKey.isEmpty())
        KTUtility::setUserDefaults(m_cachesWholeReply ? reply : read.payload(), m_cacheKey);
    // Must be read before takePage adds rows. For a next page, heldRows may first load the cached
    // rows, so they count as kept.
    m_rowsKept = request.isFirstPage() ? -1 : heldRows();
    takePage(*elements, read.payload(), request.isFirstPage());
    const int received = int(elements->size());
    // With a page size of 10, 7 elements end the list and 10 do not; a list of exactly 20 ends on
    // an empty third page.
    const bool last = m_endRule ? m_endRule(received, read) : received < m_pageSize;
    if (last) {
        noMoreData();
    } else {
        // Counted from the answered request, so a page asked for directly through requestPage also
        // moves the index on.
        m_pageIndex = request.page + 1;
        setFooter(Footer::Idle);
        if (footer)
            footer->endRefreshing();
        if (const auto cursor = cursorAfterRows())
            m_cursor = *cursor;
    }
    // Comes last, so rowsChanged handlers see the new footer, page index and cursor.
    rowsDidChange();
}

void KTPagedListCore::failed(const Answer& answer, const kit::HttpError& error)
{
    if (!isCurrent(answer))
        return;
    m_answeredRequest = answer.m_request;
    settle();
    kit::LoadMoreFooter* footer = table() ? table()->loadMoreFooter() : nullptr;
    // Neither branch touches the page index or cursor, so a later load-more repeats the failed
    // page.
    if (m_failureEndsList) {
        setFooter(Footer::NoMoreData);
        if (footer)
            footer->endRefreshingWithNoMoreData();
    } else {
        if (m_footer == Footer::Refreshing)
            setFooter(Footer::Idle);
        if (footer && footer->isRefreshing())
            footer->endRefreshing();
    }
    if (m_onFailed)
        m_onFailed(error);
}

void KTPagedListCore::rowsDidChange()
{
    if (kit::TableView* t = table()) {
        const int rows = heldRows();
        // Rows placed above shift the index of those already shown, so inserting at the end would
        // not do.
        if (m_rowsKept < 0 || m_rowsKept > rows || m_pagesGoAbove) {
            t->reloadData();
        } else if (rows > m_rowsKept) {
            QList<kit::IndexPath> added;
            // With 10 rows kept and 17 held, rows 10 to 16 are inserted. When nothing was added
            // the table is left alone, but the signal still goes out.
            for (int row = m_rowsKept; row < rows; ++row)
                added.append({0, row});
            t->insertRowsAtIndexPaths(added);
        }
    }
    emit rowsChanged();
}

QJsonValue KTPagedListCore::cachedPayload() const
{
    if (m_cacheKey.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonValue stored = KTUtility::getUserDefaults(m_cacheKey);
    return m_cachesWholeReply ? stored.toObject().value(QStringLiteral("objlist")) : stored;
}

QJsonArray KTPagedListCore::elementsOf(const QJsonValue& payload) const
{
    // A value of the wrong type converts to an empty array, so an absent or mismatched cache
    // simply replays no rows.
    if (m_listKey.isEmpty())
        return payload.toArray();
    return payload.toObject().value(m_listKey).toArray();
}

// Unlike elementsOf, keeps a missing list (nullopt) apart from an empty one, because answered
// treats the two differently.
std::optional<QJsonArray> KTPagedListCore::listOf(const KTReply& answer) const
{
    if (m_listInReply) {
        const QJsonValue list = answer.value(m_listKey);
        return list.isArray() ? std::optional<QJsonArray>(list.toArray()) : std::nullopt;
    }
    if (!m_listKey.isEmpty())
        return answer.list(m_listKey);
    const QJsonValue payload = answer.payload();
    if (!payload.isArray())
        return std::nullopt;
    return payload.toArray();
}
