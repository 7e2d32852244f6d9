#pragma once

#include "Common/KTReply.h"
#include "kit/ui/Forward.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
struct HttpError;
}  // namespace kit

// A list that pages through a server's answers: what every paged list shares, whatever its
// records. It keeps the page cursor, sends at most one request at a time (a load-more while
// a reload is out is not sent; a reload while a load-more is out goes and supersedes it),
// drops answers to superseded requests, tells a first page by the page its request asked
// for, ends the header's and the footer's refreshing on every outcome, and stores a first
// page in the user defaults when the list has a cache. The screen keeps what is its own:
// the request it sends (the sender), how an element becomes a record, and what it shows on
// a refusal or a failed transfer. Not a widget: attach() lets it drive a table's header,
// footer and reload.
class KTPagedListCore : public QObject {
    Q_OBJECT
public:
    enum class Footer { Idle, Refreshing, NoMoreData };

    // One page request. `cursor` is what the server pages from besides the page number
    // (a last id, a time); a first page always asks from the first cursor.
    struct Request {
        qint64 page = 1;
        QString cursor;
        bool isFirstPage() const { return page == 1; }
    };

    // Hands one request's outcome back. Copies share the request; only the first outcome
    // counts, and none once a newer request superseded it or the list is gone.
    class Answer {
    public:
        void reply(const QJsonValue& reply) const;
        void failed(const kit::HttpError& error) const;

    private:
        friend class KTPagedListCore;
        QPointer<KTPagedListCore> m_list;
        quint64 m_generation = 0;
        Request m_request;
    };
    using Sender = std::function<void(const Request& request, const Answer& answer)>;

    explicit KTPagedListCore(QObject* parent = nullptr);
    ~KTPagedListCore() override;

    // --- what the screen sets up once ---
    void setSender(Sender sender) { m_sender = std::move(sender); }
    // Elements per full page (10); a shorter page ends the list unless an end rule says otherwise.
    void setPageSize(int size) { m_pageSize = size; }
    int pageSize() const { return m_pageSize; }
    // The cursor of a first page ("0").
    void setFirstCursor(const QString& cursor);
    // How the answer is read: the community server's {"status", "objlist", "mags"} by default.
    void setEnvelope(const KTReply::Envelope& envelope) { m_envelope = envelope; }
    // The key of the records' list in the answer's "objlist" ("lists"); empty when "objlist"
    // is the list itself.
    void setListKey(const QString& key) { m_listKey = key; }
    // Whether the list sits in the answer itself under the list key, beside the status (the
    // account server's notices), rather than in its "objlist". Off by default.
    void setListInReply(bool inReply) { m_listInReply = inReply; }
    // Whether a dictionary "objlist" without the list is a page of no elements (read all the
    // same, for what else it carries), and so is an answer without a list where the list is
    // "objlist" itself or sits in the answer; any other answer without a dictionary "objlist"
    // then only ends the refreshing and leaves the footer as it was. Off by default: both
    // end the list.
    void setListMayBeMissing(bool may) { m_listMayBeMissing = may; }
    // The user default that keeps the last first page's "objlist"; none by default.
    void setCacheKey(const QString& key) { m_cacheKey = key; }
    QString cacheKey() const { return m_cacheKey; }
    // Whether the cache keeps the whole answer (for what the screen reads beside the list)
    // rather than its "objlist". Off by default.
    void setCachesWholeReply(bool whole) { m_cachesWholeReply = whole; }
    // Whether an answer without elements is no page at all: it ends the list and leaves the
    // rows, the cursor and the cache as they were. Off by default: a first page of none
    // empties the rows.
    void setEmptyPageKeepsRows(bool keeps) { m_emptyPageKeepsRows = keeps; }
    // Whether a refused answer ends the list (the footer shows no more data). Off by
    // default: the footer stays usable.
    void setRefusalEndsList(bool ends) { m_refusalEndsList = ends; }
    // Whether a failed transfer ends the list. On by default; off, the footer stays usable
    // and the next load-more asks for the same page again.
    void setFailureEndsList(bool ends) { m_failureEndsList = ends; }
    // Whether an answer is the list's last page, from the elements it held (counted before
    // any were skipped) and the answer; by default a page shorter than the page size.
    void setEndRule(std::function<bool(int received, const KTReply& answer)> rule)
    {
        m_endRule = std::move(rule);
    }
    // Called once for every answer that counts, before anything else (the activity indicator).
    void setOnSettled(std::function<void()> fn) { m_onSettled = std::move(fn); }
    // Called with every answer that counts, read or not, right after settling: what the
    // screen reads beside the list, whatever the status.
    void setOnAnswer(std::function<void(const KTReply& answer)> fn) { m_onAnswer = std::move(fn); }
    // A dictionary whose status is not a success: the screen shows its message.
    void setOnRefused(std::function<void(const KTReply& answer)> fn) { m_onRefused = std::move(fn); }
    // A failed transfer.
    void setOnFailed(std::function<void(const kit::HttpError& error)> fn) { m_onFailed = std::move(fn); }
    // The table whose header, footer and rows follow the list (optional).
    void attach(kit::TableView* table);
    kit::TableView* table() const;

    // --- paging ---
    // Asks for page 1 from the first cursor, superseding whatever is out. Always sent.
    void reload();
    // Asks for the next page; not sent (false) while another request is out.
    bool loadMore();
    // Asks for a given page: page 1 is a reload; any other page goes from the current
    // cursor, and only when nothing is out (false otherwise).
    bool requestPage(qint64 page);
    // Back to the start state: next load-more page 2, first cursor. Drops what is out.
    void resetPaging();
    // The page the next load-more asks for (1 while a reload is out).
    qint64 pageIndex() const { return m_pageIndex; }
    QString cursor() const { return m_cursor; }
    void setCursor(const QString& cursor) { m_cursor = cursor; }
    bool isLoading() const { return m_inFlight; }
    Footer footer() const { return m_footer; }
    // The request whose answer is being handled (or was handled last): what the screen's
    // refusal, failure and rows-changed handlers read the page from.
    const Request& answeredRequest() const { return m_answeredRequest; }

signals:
    // The rows changed by an answer (the attached table shows them already).
    void rowsChanged();

protected:
    // Puts a page's records into the rows: replacing them on a first page. `payload` is
    // the answer's "objlist".
    virtual void takePage(const QJsonArray& elements, const QJsonValue& payload, bool firstPage) = 0;
    // The cursor after the rows now held, or nothing to keep the cursor as it is.
    virtual std::optional<QString> cursorAfterRows() const = 0;
    // How many rows are held.
    virtual int heldRows() = 0;
    // Shows the changed rows in the attached table: a first page reloads it, a next page
    // inserts the rows it added below those the table has (rowsKept()).
    virtual void rowsDidChange();
    // The rows an answer left as they were, in front of those it added; -1 when it
    // replaced them all.
    int rowsKept() const { return m_rowsKept; }
    // Whether a next page's records go above the rows held (see KTPagedList::setPagesGoAbove).
    bool m_pagesGoAbove = false;

private:
    void send(const Request& request);
    void answered(const Answer& answer, const QJsonValue& reply);
    void failed(const Answer& answer, const kit::HttpError& error);
    bool isCurrent(const Answer& answer) const;
    void settle();
    void setFooter(Footer footer);

    Sender m_sender;
    int m_pageSize = 10;
    QString m_firstCursor = QStringLiteral("0");
    KTReply::Envelope m_envelope = KTReply::statusEnvelope();
    QString m_listKey = QStringLiteral("lists");
    QString m_cacheKey;
    bool m_listMayBeMissing = false;
    bool m_listInReply = false;
    bool m_cachesWholeReply = false;
    bool m_emptyPageKeepsRows = false;
    bool m_refusalEndsList = false;
    bool m_failureEndsList = true;
    std::function<bool(int, const KTReply&)> m_endRule;
    std::function<void()> m_onSettled;
    std::function<void(const KTReply&)> m_onAnswer;
    std::function<void(const KTReply&)> m_onRefused;
    std::function<void(const kit::HttpError&)> m_onFailed;
    struct Attached;
    std::unique_ptr<Attached> m_attached;

    qint64 m_pageIndex = 2;
    QString m_cursor = QStringLiteral("0");
    quint64 m_generation = 0;
    bool m_inFlight = false;
    Footer m_footer = Footer::Idle;
    Request m_answeredRequest;
    int m_rowsKept = -1;

protected:
    // The first-page cache's "objlist", as stored (Undefined when there is none).
    QJsonValue cachedPayload() const;
    QJsonArray elementsOf(const QJsonValue& payload) const;
    std::optional<QJsonArray> listOf(const KTReply& answer) const;
};

// The rows of a paged list and how an answer's elements become them. `Record` is what a
// row shows (a shared pointer to a record class, usually).
template <typename Record>
class KTPagedList : public KTPagedListCore {
public:
    using Rows = QList<Record>;

    explicit KTPagedList(QObject* parent = nullptr) : KTPagedListCore(parent) {}

    // How one element of the answer's list becomes a record. Only dictionaries are read: an
    // element that is anything else is no record and is skipped (the page still counts it).
    void setRecordReader(std::function<Record(const QJsonValue& element)> reader)
    {
        m_reader = std::move(reader);
    }
    // Records put before a first page's rows (a pinned post), from the page's "objlist".
    void setPageHead(std::function<Rows(const QJsonValue& payload)> head) { m_head = std::move(head); }
    // Whether an answer's record joins the rows (a list that skips what it holds already).
    void setAcceptRule(std::function<bool(const Rows& rows, const Record& record)> rule)
    {
        m_accept = std::move(rule);
    }
    // The cursor after a full page and after the cache replay, from the rows then held. A
    // null or empty text (the last row has no id) keeps the cursor as it is.
    void setCursorRule(std::function<QString(const Rows& rows)> rule) { m_cursorRule = std::move(rule); }
    // A row's height from its record alone; kept per row until the rows change.
    void setHeightRule(std::function<double(const Record& record)> rule) { m_heightRule = std::move(rule); }
    // Whether a next page's records go above the rows held, in the page's order (a list read
    // from the bottom up, older pages above). Off by default: below.
    void setPagesGoAbove(bool above) { m_pagesGoAbove = above; }

    // The rows, in display order. On first access they are the cached first page.
    Rows& rows()
    {
        if (!m_rowsLoaded) {
            m_rowsLoaded = true;
            m_rows = cachedRows();
        }
        return m_rows;
    }
    int count() { return int(rows().size()); }
    bool contains(int row) { return row >= 0 && row < count(); }

    // The cached first page as records: its elements, after the page head when there are
    // any; the cursor follows the replayed rows. Empty (cursor untouched) when the cache
    // has no elements.
    Rows cachedRows()
    {
        Rows out;
        const QJsonValue payload = cachedPayload();
        const QJsonArray elements = elementsOf(payload);
        if (elements.isEmpty() || !m_reader)
            return out;
        for (const QJsonValue& element : elements) {
            if (element.isObject())
                out.append(m_reader(element));
        }
        if (m_head)
            out = m_head(payload) + out;
        if (const auto cursor = cursorAfter(out))
            setCursor(*cursor);
        return out;
    }

    // A row's height, measured once per record at a width (the table's): a next page's
    // rows are measured, the rows held before are not again; a first page, another width
    // or rows edited outside the list measure again. Heights measured on a cell (rather
    // than from the record) belong here too, per row.
    double rowHeight(int row, double width = 0)
    {
        if (!contains(row) || !m_heightRule)
            return 0;
        if (m_heights.size() != m_rows.size() || width != m_heightsWidth)
            m_heights = QList<double>(m_rows.size(), -1);
        m_heightsWidth = width;
        double& height = m_heights[row];
        if (height < 0)
            height = m_heightRule(m_rows.at(row));
        return height;
    }
    // Rows were edited in place (a record changed): measure again.
    void invalidateHeights() { m_heights.clear(); }
    // Removes a row with its height; the others keep theirs.
    void removeRow(int row)
    {
        if (!contains(row))
            return;
        if (m_heights.size() == m_rows.size())
            m_heights.removeAt(row);
        m_rows.removeAt(row);
    }

protected:
    void takePage(const QJsonArray& elements, const QJsonValue& payload, bool firstPage) override
    {
        // A first page replaces the rows: the cache (just rewritten) is not replayed first.
        if (firstPage)
            m_rowsLoaded = true;
        Rows& held = rows();
        // Heights kept for the rows held stay theirs; the added rows are measured when asked.
        const bool heightsHeld = !firstPage && !m_pagesGoAbove && m_heights.size() == held.size();
        auto keepHeights = qScopeGuard([&] {
            if (heightsHeld)
                m_heights.resize(held.size(), -1);
            else
                m_heights.clear();
        });
        if (firstPage) {
            held.clear();
            if (m_head)
                held = m_head(payload);
        }
        if (!m_reader)
            return;
        Rows above;
        for (const QJsonValue& element : elements) {
            if (!element.isObject())
                continue;
            Record record = m_reader(element);
            if (m_accept && !m_accept(held, record))
                continue;
            if (m_pagesGoAbove && !firstPage)
                above.append(std::move(record));
            else
                held.append(std::move(record));
        }
        if (!above.isEmpty())
            held = above + held;
    }
    std::optional<QString> cursorAfterRows() const override { return cursorAfter(m_rows); }
    int heldRows() override { return count(); }

private:
    std::optional<QString> cursorAfter(const Rows& rows) const
    {
        if (!m_cursorRule || rows.isEmpty())
            return std::nullopt;
        QString cursor = m_cursorRule(rows);
        if (cursor.isEmpty())
            return std::nullopt;
        return cursor;
    }

    Rows m_rows;
    bool m_rowsLoaded = false;
    QList<double> m_heights;
    double m_heightsWidth = 0;
    std::function<Record(const QJsonValue&)> m_reader;
    std::function<Rows(const QJsonValue&)> m_head;
    std::function<bool(const Rows&, const Record&)> m_accept;
    std::function<QString(const Rows&)> m_cursorRule;
    std::function<double(const Record&)> m_heightRule;
};
