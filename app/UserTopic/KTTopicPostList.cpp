#include "UserTopic/KTTopicPostList.h"

#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTViewController.h"
#include "UserTopic/KTTopicDetailCell.h"
#include "kit/core/Log.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

#include <algorithm>

KTTopicPostList::KTTopicPostList(QObject* parent) : QObject(parent)
{
    m_paging.setListKey(QString());
    m_paging.setEmptyPageKeepsRows(true);
    m_paging.setRefusalEndsList(true);
    m_paging.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_paging.setRecordReader(
        [](const QJsonValue& post) { return KTMessageTableItem::detailModelWithDict(post); });
    m_paging.setCursorRule([](const ItemList& items) { return items.last()->postID(); });
    m_paging.setHeightRule(
        [](const KTMessageTableItemPtr& item) { return KTTopicDetailCell::heightForMessageItem(*item); });
    m_paging.setOnSettled([] { KTViewController::setStatusBarNetworkActivity(false); });
    m_paging.setOnRefused([this](const KTReply& answer) {
        if (!m_view)
            return;
        auto* notice = new KTAlertView(m_view->bounds(), answer.message(), 1);
        notice->show(m_view, [] {});
    });
    m_paging.setOnFailed([this](const kit::HttpError&) {
        if (m_view)
            kit::Toast::show(m_view, QStringLiteral("网络不太顺畅哦~"));
    });
}

void KTTopicPostList::setTable(kit::TableView* table)
{
    m_table = table;
    m_paging.attach(table);
}

KTMessageTableItemPtr KTTopicPostList::itemAt(qint64 row)
{
    const ItemList& rows = items();
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

bool KTTopicPostList::removePost(const QString& postID)
{
    ItemList& rows = items();
    const auto gone = std::find_if(rows.begin(), rows.end(), [&postID](const KTMessageTableItemPtr& item) {
        return item->postID() == postID;
    });
    if (gone == rows.end())
        return false;
    rows.erase(gone);
    reloadTable();
    return true;
}

void KTTopicPostList::reloadTable()
{
    m_paging.invalidateHeights();
    if (m_table)
        m_table->reloadData();
}

void KTTopicPostList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    KTViewController::setStatusBarNetworkActivity(true);
    KTHotMessageInterface::shareInterface().getTopicDetailWithTopicID(
        m_topicId, QString::number(request.page), request.cursor,
        [answer](const QJsonValue& reply) { answer.reply(reply); },
        [answer](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getTopicsAndPosts failed: ") + error.message);
            answer.failed(error);
        },
        this);
}
