#include "MessageBoard/KTMessageBoardList.h"

#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTPostActions.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/ViewController.h"

#include <algorithm>

namespace {

const QString kTransferFailed = QStringLiteral("网络不太顺畅哦~ ");

}  // namespace

KTMessageBoardList::KTMessageBoardList(Kind kind, QObject* parent)
    : QObject(parent), m_kind(kind), m_actions(new KTPostActions(*this, this))
{
    const bool newest = isNewest();
    m_paging.setCacheKey(newest ? QStringLiteral("kRecordNewMessageHistoryInfo")
                                : QStringLiteral("kRecordHotMessageHistoryInfo"));
    m_paging.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_paging.setRecordReader(
        [](const QJsonValue& post) { return KTMessageTableItem::detailModelWithDict(post); });
    m_paging.setHeightRule(
        [](const KTMessageTableItemPtr& item) { return KTMessageTableCell::heightForMessageItem(*item); });
    if (newest) {
        // The pinned post comes first; the next page follows the last post shown.
        m_paging.setPageHead([](const QJsonValue& objlist) {
            const QJsonValue superdata = objlist[QStringLiteral("superdata")];
            return superdata.isObject() ? ItemList{KTMessageTableItem::detailModelWithDict(superdata)}
                                        : ItemList{};
        });
        // A last post without an id ("(null)" or "<null>" as text) is no cursor: the list
        // keeps paging from the last good one.
        m_paging.setCursorRule([](const ItemList& items) {
            const QString id = items.last()->postID();
            const bool absent = id == kit::describe(QJsonValue(QJsonValue::Undefined)) ||
                                id == kit::describe(QJsonValue(QJsonValue::Null));
            return absent ? QString() : id;
        });
    } else {
        // A post the list holds already (same id, same time text) is not shown twice.
        m_paging.setAcceptRule([](const ItemList& items, const KTMessageTableItemPtr& item) {
            return std::none_of(items.cbegin(), items.cend(), [&item](const KTMessageTableItemPtr& held) {
                return held->isEqual(item.get());
            });
        });
    }
    m_paging.setOnSettled([] { KTViewController::setStatusBarNetworkActivity(false); });
    m_paging.setOnRefused([this](const KTReply& answer) {
        if (!m_view)
            return;
        auto* notice = new KTAlertView(m_view->bounds(), answer.message(), 1);
        notice->show(m_view, [] {});
    });
    m_paging.setOnFailed([this](const kit::HttpError&) {
        if (m_view)
            kit::Toast::show(m_view, kTransferFailed);
    });
}

QString KTMessageBoardList::pageName() const
{
    return isNewest() ? QStringLiteral("KTMessageBoard") : QStringLiteral("KTMessageBoard2");
}

void KTMessageBoardList::setTable(kit::TableView* table)
{
    m_table = table;
    m_paging.attach(table);
}

void KTMessageBoardList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    KTViewController::setStatusBarNetworkActivity(true);
    KTHotMessageInterface::shareInterface().getPostListWithOrder(
        isNewest() ? QStringLiteral("1") : QStringLiteral("2"), QString::number(request.page), request.cursor,
        [answer](const QJsonValue& reply) { answer.reply(reply); },
        [answer](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getPostList failed: ") + error.message);
            answer.failed(error);
        },
        this);
}

KTMessageTableItemPtr KTMessageBoardList::itemAt(qint64 row)
{
    const ItemList& rows = items();
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

double KTMessageBoardList::rowHeight(qint64 row)
{
    return m_paging.rowHeight(int(row), m_table ? m_table->width() : 0);
}

KTMessageTableItemPtr KTMessageBoardList::postWithID(const QString& postID)
{
    return findPost(items(), postID);
}

void KTMessageBoardList::pushScreen(kit::ViewController* screen, bool animated)
{
    if (m_pusher)
        m_pusher(screen, animated);
    else
        kit::releaseController(screen);
}

bool KTMessageBoardList::removePostWithID(const QString& postID)
{
    ItemList& rows = items();
    const auto gone = std::find_if(rows.begin(), rows.end(), [&postID](const KTMessageTableItemPtr& item) {
        return item->postID() == postID;
    });
    if (gone == rows.end())
        return false;
    // The other rows keep their heights.
    m_paging.removeRow(int(gone - rows.begin()));
    if (m_table)
        m_table->reloadData();
    return true;
}

void KTMessageBoardList::reloadTable()
{
    m_paging.invalidateHeights();
    if (m_table)
        m_table->reloadData();
}
