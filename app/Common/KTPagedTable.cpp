/*
 * Ties a paging core to the view and table a screen hands over. setUpPaging() installs the
 * handlers: the sender switches the activity indicator on and calls the subclass's send(), and the
 * core's settled, refused and failed handlers switch it off, show the message or show the toast.
 * The view and the table are held as QPointers, so the helpers test them at each use and do
 * nothing, or give width 0, once they are gone.
 */
#include "Common/KTPagedTable.h"

#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "kit/core/Log.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

void KTPagedTable::setView(kit::View* view)
{
    m_view = view;
}

kit::View* KTPagedTable::view() const
{
    return m_view;
}

kit::TableView* KTPagedTable::table() const
{
    return m_table;
}

void KTPagedTable::setTable(kit::TableView* table)
{
    m_table = table;
    paging().attach(table);
}

// Needs a virtual paging() that already resolves to a built core. KTPagedTableOf therefore calls
// it in its constructor body, after m_paging exists; in KTPagedTable's own constructor paging()
// would still be pure.
void KTPagedTable::setUpPaging()
{
    m_transferFailed = QStringLiteral("网络不太顺畅哦~");
    KTPagedListCore& list = paging();
    list.setSender([this](const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer) {
        KTViewController::setStatusBarNetworkActivity(true);
        send(request, answer);
    });
    list.setOnSettled([] { KTViewController::setStatusBarNetworkActivity(false); });
    list.setOnRefused([this](const KTReply& answer) { showRefusal(answer); });
    list.setOnFailed([this](const kit::HttpError&) { showTransferFailed(); });
}

KTSuccess KTPagedTable::replyTo(const KTPagedListCore::Answer& answer)
{
    return [answer](const QJsonValue& reply) { answer.reply(reply); };
}

KTFailure KTPagedTable::failTo(const KTPagedListCore::Answer& answer, const QString& call)
{
    // Both captures are copies, because the failure can arrive after send() has returned and its
    // arguments are gone.
    return [answer, call](const kit::HttpError& error) {
        KT_LOG(call + QStringLiteral(" failed: ") + error.message);
        answer.failed(error);
    };
}

void KTPagedTable::showRefusal(const KTReply& answer, std::function<void()> closed)
{
    // Without a view `closed` is dropped too, so it cannot carry work that must happen.
    if (!m_view)
        return;
    auto* notice = new KTAlertView(m_view->bounds(), answer.message(), 1);
    notice->show(m_view, std::move(closed));
}

void KTPagedTable::showTransferFailed() const
{
    if (m_view)
        kit::Toast::show(m_view, m_transferFailed);
}

void KTPagedTable::setFooterHidden(bool hidden) const
{
    if (m_table && m_table->loadMoreFooter())
        m_table->loadMoreFooter()->setHidden(hidden);
}

void KTPagedTable::endFooter() const
{
    if (m_table && m_table->loadMoreFooter())
        m_table->loadMoreFooter()->endRefreshingWithNoMoreData();
}

double KTPagedTable::tableWidth() const
{
    return m_table ? m_table->width() : 0;
}

void KTPagedTable::reloadTableData() const
{
    if (m_table)
        m_table->reloadData();
}
