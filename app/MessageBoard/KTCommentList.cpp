#include "MessageBoard/KTCommentList.h"

#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

#include <QJsonObject>
#include <algorithm>

KTCommentList::KTCommentList(QObject* parent) : QObject(parent)
{
    m_paging.setListMayBeMissing(true);
    m_paging.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_paging.setRecordReader(
        [](const QJsonValue& comment) { return KTCommentTableItem::detailModelWithDict(comment); });
    m_paging.setHeightRule(
        [](const KTCommentTableItemPtr& item) { return KTCommentTableCell::heightForCommentItem(*item); });
    // The post and its likers come with the first page only.
    m_paging.setPageHead([this](const QJsonValue& payload) {
        readFirstPage(payload);
        return Comments{};
    });
    m_paging.setOnSettled([] { KTViewController::setStatusBarNetworkActivity(false); });
    m_paging.setOnRefused([this](const KTReply& answer) {
        if (!m_view)
            return;
        QPointer<KTCommentList> self(this);
        auto* notice = new KTAlertView(m_view->frame(), answer.message(), 1);
        notice->show(m_view, [self] {
            if (!self || !self->m_table || !self->m_table->loadMoreFooter())
                return;
            self->m_table->loadMoreFooter()->endRefreshingWithNoMoreData();
            self->hideFooter();
        });
    });
    m_paging.setOnFailed([this](const kit::HttpError&) {
        hideFooter();
        if (m_view)
            kit::Toast::show(m_view, QStringLiteral("网络不太顺畅哦~"));
    });
    connect(&m_paging, &KTPagedListCore::rowsChanged, this, &KTCommentList::pageShown);
}

void KTCommentList::setTable(kit::TableView* table)
{
    m_table = table;
    m_paging.attach(table);
    if (!m_noFooter)
        m_noFooter = new kit::View(QRectF());
    table->setTableFooterView(m_noFooter);
}

const KTCommentSubjectItemPtr& KTCommentList::post()
{
    if (!m_post)
        m_post = std::make_shared<KTCommentSubjectItem>();
    return m_post;
}

KTCommentTableItemPtr KTCommentList::commentAt(qint64 row)
{
    const Comments& rows = comments();
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

void KTCommentList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    KTViewController::setStatusBarNetworkActivity(true);
    KTHotMessageInterface::shareInterface().getCommentListWithPostID(
        m_postID, QString::number(request.page),
        [answer](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("getCommentList->") + kit::describe(reply));
            answer.reply(reply);
        },
        [answer](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getPostsAndComments failed: ") + error.message);
            answer.failed(error);
        },
        this);
}

void KTCommentList::readFirstPage(const QJsonValue& payload)
{
    if (m_table && m_table->loadMoreFooter())
        m_table->loadMoreFooter()->setHidden(false);
    const QJsonObject objlist = payload.toObject();
    const QJsonValue subject = objlist.value(QStringLiteral("subject"));
    // A first page without the post keeps the one shown.
    if (subject.isObject()) {
        m_post = KTCommentSubjectItem::detailModelWithDict(subject);
        m_hasPost = true;
        if (m_onPost)
            m_onPost();
    }
    const QJsonValue likers = objlist.value(QStringLiteral("likelist"));
    m_likers = likers.isArray() ? likers.toArray() : QJsonArray();
}

void KTCommentList::pageShown()
{
    if (m_paging.footer() == KTPagedListCore::Footer::NoMoreData) {
        hideFooter();
        showEmptyFooterWhenEmpty();
    } else if (m_table) {
        m_table->setTableFooterView(m_noFooter);
    }
}

void KTCommentList::showEmptyFooterWhenEmpty()
{
    if (m_table)
        m_table->setTableFooterView(comments().isEmpty() && m_emptyFooter ? m_emptyFooter.data()
                                                                          : m_noFooter.data());
}

void KTCommentList::hideFooter()
{
    if (m_table && m_table->loadMoreFooter())
        m_table->loadMoreFooter()->setHidden(true);
}

bool KTCommentList::removeComment(const QString& commentID)
{
    Comments& rows = comments();
    const auto gone = std::find_if(rows.begin(), rows.end(), [&commentID](const KTCommentTableItemPtr& c) {
        return c->commentID() == commentID;
    });
    if (gone == rows.end())
        return false;
    rows.erase(gone);
    reloadTable();
    return true;
}

void KTCommentList::reloadTable()
{
    m_paging.invalidateHeights();
    if (m_table)
        m_table->reloadData();
}
