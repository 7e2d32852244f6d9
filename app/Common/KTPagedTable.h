#pragma once

#include "Common/KTPagedList.h"
#include "Common/KTServerClient.h"
#include "kit/ui/Forward.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <algorithm>

// A paged list that a screen's table shows: the view its notices go to, the table it
// drives, the paging calls the screens make, and what every such list does alike (the
// activity indicator while a page is out, a refused page's message over the view, the
// transfer toast). A list adds the request it sends and what its answers carry besides
// the rows. Not a widget: the screen builds the view and the table and hands them over.
class KTPagedTable : public QObject {
    Q_OBJECT
public:
    void setView(kit::View* view);
    kit::View* view() const;
    void setTable(kit::TableView* table);
    kit::TableView* table() const;

    void reload() { paging().reload(); }
    bool loadMore() { return paging().loadMore(); }
    bool requestPage(qint64 page) { return paging().requestPage(page); }
    void resetPaging() { paging().resetPaging(); }
    // The page the next load-more asks for.
    qint64 pageIndex() const { return paging().pageIndex(); }
    bool isLoading() const { return paging().isLoading(); }
    // What the server pages from besides the page number ("0" for a first page).
    QString lastId() const { return paging().cursor(); }

    virtual KTPagedListCore& paging() = 0;
    const KTPagedListCore& paging() const { return const_cast<KTPagedTable*>(this)->paging(); }

protected:
    explicit KTPagedTable(QObject* parent) : QObject(parent) {}
    // Sets up what every list does alike; the list's own handlers may replace the refusal's
    // and the failure's afterwards.
    void setUpPaging();
    // Sends one page request; the activity indicator is on already.
    virtual void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer) = 0;
    // The two outcomes of a server call, handed to `answer`; a failure is logged under `call`.
    static KTSuccess replyTo(const KTPagedListCore::Answer& answer);
    static KTFailure failTo(const KTPagedListCore::Answer& answer, const QString& call);
    // A refused page's message as a notice over the view; `closed` runs when it goes.
    void showRefusal(
        const KTReply& answer, std::function<void()> closed = [] {});
    // The toast for a failed transfer.
    void showTransferFailed() const;
    // The toast's text ("网络不太顺畅哦~").
    void setTransferFailedText(const QString& text) { m_transferFailed = text; }
    const QString& transferFailedText() const { return m_transferFailed; }
    // The table's load-more footer shows (or not); nothing without a table or footer.
    void setFooterHidden(bool hidden) const;
    // The footer says there is nothing more.
    void endFooter() const;
    // The table's width (0 without one), and its rows shown again.
    double tableWidth() const;
    void reloadTableData() const;

private:
    QPointer<kit::View> m_view;
    QPointer<kit::TableView> m_table;
    QString m_transferFailed;
};

// The rows of such a list, of one record type.
template <typename Record>
class KTPagedTableOf : public KTPagedTable {
public:
    using Rows = QList<Record>;

    KTPagedListCore& paging() override { return m_paging; }
    using KTPagedTable::paging;

    // The rows; on first access the cached first page, if the list has a cache.
    Rows& items() { return m_paging.rows(); }
    // The record of a row, or none.
    Record itemAt(qint64 row)
    {
        const Rows& rows = items();
        return row >= 0 && row < rows.size() ? rows.at(row) : Record{};
    }
    // A row's height, kept until the rows or the table's width change.
    double rowHeight(qint64 row) { return m_paging.rowHeight(int(row), tableWidth()); }
    // The row of the first record `match` takes, or -1.
    template <typename Match>
    qint64 rowWhere(Match match)
    {
        const Rows& rows = items();
        const auto it = std::find_if(rows.cbegin(), rows.cend(), match);
        return it == rows.cend() ? -1 : qint64(it - rows.cbegin());
    }
    // Removes the first record `match` takes (the other rows keep their heights) and
    // reloads the table; false when the list holds none.
    template <typename Match>
    bool removeWhere(Match match)
    {
        const qint64 row = rowWhere(match);
        if (row < 0)
            return false;
        m_paging.removeRow(int(row));
        reloadTableData();
        return true;
    }
    // Records edited in place: measure again and reload the table.
    void reloadTable()
    {
        m_paging.invalidateHeights();
        reloadTableData();
    }

protected:
    explicit KTPagedTableOf(QObject* parent) : KTPagedTable(parent) { setUpPaging(); }

    KTPagedList<Record> m_paging;
};
