#include "MessageBoard/KTUserReleaseList.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTUserReleaseTableCell.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

#include <algorithm>

KTUserReleaseList::KTUserReleaseList(QObject* parent) : QObject(parent)
{
    // A dictionary "objlist" without "lists" is a page of no posts: its profile still counts.
    m_paging.setListMayBeMissing(true);
    m_paging.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_paging.setRecordReader(
        [](const QJsonValue& post) { return KTUserReleaseItem::detailModelWithDict(post); });
    m_paging.setHeightRule(
        [](const KTUserReleaseItemPtr& item) { return KTUserReleaseTableCell::heightForMessageItem(*item); });
    // A post the list holds already (same id, same age text) is not shown twice.
    m_paging.setAcceptRule([](const Items& items, const KTUserReleaseItemPtr& item) {
        return std::none_of(items.cbegin(), items.cend(),
                            [&item](const KTUserReleaseItemPtr& held) { return held->isEqual(item.get()); });
    });
    m_paging.setOnSettled([] { KTViewController::setStatusBarNetworkActivity(false); });
    m_paging.setOnRefused([this](const KTReply& answer) {
        // No further pages until a refresh.
        endOfList();
        if (!m_view)
            return;
        auto* notice = new KTAlertView(m_view->bounds(), answer.message(), 1);
        notice->show(m_view, [] {});
    });
    m_paging.setOnFailed([this](const kit::HttpError&) {
        if (m_view)
            kit::Toast::show(m_view, QStringLiteral("网络不太顺畅哦~"));
        if (m_table && m_table->loadMoreFooter())
            m_table->loadMoreFooter()->setHidden(true);
        if (m_onFailed)
            m_onFailed();
    });
}

void KTUserReleaseList::setTable(kit::TableView* table)
{
    m_table = table;
    m_paging.attach(table);
}

void KTUserReleaseList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    if (m_userReleaseID.isEmpty())
        m_userReleaseID = KTAccessNetInfo::shareKTAccessNetInfo().uuid();
    KTViewController::setStatusBarNetworkActivity(true);
    if (m_table && m_table->loadMoreFooter())
        m_table->loadMoreFooter()->setHidden(false);
    if (m_onLoad)
        m_onLoad();
    // Every request goes through here: the latest one sent is the one the list still wants.
    const quint64 sent = ++m_sent;
    const bool firstPage = request.isFirstPage();
    QPointer<KTUserReleaseList> self(this);
    KTHotMessageInterface::shareInterface().getPrivatePostList(
        m_userReleaseID, QString::number(request.page), QStringLiteral(""),
        [self, answer, sent, firstPage](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("getPrivatePostList－>") + kit::describe(reply));
            const bool current = self && sent == self->m_sent;
            if (current)
                self->readAnswer(reply, firstPage);
            answer.reply(reply);
            // A reply or "objlist" that is no dictionary ends the list.
            const KTReply read = KTReply::status(reply);
            if (current && self && (!read.isDictionary() || (read.isSuccess() && !read.payload().isObject())))
                self->endOfList();
        },
        [answer](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getPrivatePostList failed: ") + error.message);
            answer.failed(error);
        },
        this);
}

void KTUserReleaseList::readAnswer(const QJsonValue& reply, bool firstPage)
{
    const KTReply read = KTReply::status(reply);
    if (!read.isSuccess())
        return;
    if (m_onNewComment)
        m_onNewComment(kit::describe(read.value(QStringLiteral("new_comment"))));
    const QJsonValue payload = read.payload();
    if (!firstPage || !payload.isObject())
        return;
    const qint64 pageCount = kit::integerValue(kit::describe(read.value(QStringLiteral("pagecount"))));
    const QJsonValue info = payload.toObject().value(QStringLiteral("personal_info"));
    if (info.isObject()) {
        const QJsonObject personalInfo = info.toObject();
        // The server's own id for the user, but never an id made of a missing value.
        const QJsonValue userid = personalInfo.value(QStringLiteral("userid"));
        const QString id = userid.isString() || userid.isDouble() ? kit::describe(userid) : QString();
        if (!id.isEmpty())
            m_userReleaseID = id;
        if (m_onFirstPage)
            m_onFirstPage(pageCount, &personalInfo);
    } else if (m_onFirstPage) {
        m_onFirstPage(pageCount, nullptr);
    }
}

void KTUserReleaseList::endOfList()
{
    if (m_table && m_table->loadMoreFooter())
        m_table->loadMoreFooter()->endRefreshingWithNoMoreData();
}

KTUserReleaseItemPtr KTUserReleaseList::itemAt(qint64 row)
{
    const Items& rows = items();
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

qint64 KTUserReleaseList::rowOf(const QString& postID)
{
    const Items& rows = items();
    const auto it = std::find_if(rows.cbegin(), rows.cend(), [&postID](const KTUserReleaseItemPtr& item) {
        return item->postID() == postID;
    });
    return it == rows.cend() ? -1 : qint64(it - rows.cbegin());
}

bool KTUserReleaseList::removePost(const QString& postID)
{
    const qint64 row = rowOf(postID);
    if (row < 0)
        return false;
    items().removeAt(row);
    reloadTable();
    return true;
}

void KTUserReleaseList::reloadTable()
{
    m_paging.invalidateHeights();
    if (m_table)
        m_table->reloadData();
}
