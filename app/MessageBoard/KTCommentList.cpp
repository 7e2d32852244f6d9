/*
 * Loads a post's comments page by page and decides what stands beneath the rows. send() makes the
 * request, and the hooks set on m_paging in the constructor deal with its outcome. The first page
 * also fills the post and likers, then tells the page through the onPost callback. The table's
 * footer view is one of three: an empty view, the invitation for a post without comments, or the
 * failure label shown while no post has arrived.
 */
#include "MessageBoard/KTCommentList.h"

#include "Common/KTHotMessageInterface.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/TableView.h"

#include <QJsonObject>

KTCommentList::KTCommentList(QObject* parent) : KTPagedTableOf(parent)
{
    m_paging.setListMayBeMissing(true);
    m_paging.setRecordReader(
        [](const QJsonValue& comment) { return KTCommentTableItem::detailModelWithDict(comment); });
    m_paging.setHeightRule(
        [](const KTCommentTableItemPtr& item) { return KTCommentTableCell::heightForCommentItem(*item); });
    // The post and its likers come with the first page only.
    m_paging.setPageHead([this](const QJsonValue& payload) {
        // The post and likers go into members of their own, so no rows are returned from here.
        readFirstPage(payload);
        return Comments{};
    });
    m_paging.setOnRefused([this](const KTReply& answer) {
        // The block passed on may run after the list has been destroyed, hence the weak pointer.
        QPointer<KTCommentList> self(this);
        showRefusal(answer, [self] {
            if (!self)
                return;
            self->endFooter();
            self->setFooterHidden(true);
        });
        showFailedNotice(answer.message());
    });
    m_paging.setOnFailed([this](const kit::HttpError&) {
        setFooterHidden(true);
        showTransferFailed();
        showFailedNotice(transferFailedText());
    });
    connect(&m_paging, &KTPagedListCore::rowsChanged, this, &KTCommentList::pageShown);
}

void KTCommentList::setTable(kit::TableView* table)
{
    KTPagedTable::setTable(table);
    // One empty view is made and reused whenever the table should show nothing under its rows.
    if (!m_noFooter)
        m_noFooter = new kit::View(QRectF());
    table->setTableFooterView(m_noFooter);
}

void KTCommentList::setEmptyFooter(QWidget* footer)
{
    // Only remembered here; it appears when showEmptyFooterWhenEmpty() next runs on an empty list.
    m_emptyFooter = footer;
}

void KTCommentList::setFailedNotice(kit::Label* label)
{
    m_failedNotice = label;
}

const KTCommentSubjectItemPtr& KTCommentList::post()
{
    // Callers write through the result without a null check, so a record is made if none has
    // arrived.
    if (!m_post)
        m_post = std::make_shared<KTCommentSubjectItem>();
    return m_post;
}

void KTCommentList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    KTHotMessageInterface::shareInterface().getCommentListWithPostID(
        m_postID, QString::number(request.page),
        [answer](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("getCommentList->") + kit::describe(reply));
            answer.reply(reply);
        },
        failTo(answer, QStringLiteral("getPostsAndComments")), this);
}

void KTCommentList::readFirstPage(const QJsonValue& payload)
{
    // Undoes the hiding done by an earlier failure, refusal or last page.
    setFooterHidden(false);
    const QJsonObject objlist = payload.toObject();
    const QJsonValue subject = objlist.value(QStringLiteral("subject"));
    // A first page without the post keeps the one shown.
    if (subject.isObject()) {
        m_post = KTCommentSubjectItem::detailModelWithDict(subject);
        // Set before the callback, so that code run from it already finds hasPost() true.
        m_hasPost = true;
        if (m_onPost)
            m_onPost();
    }
    // Unlike the post, the likers are not kept when a first page lacks them: the list becomes
    // empty.
    const QJsonValue likers = objlist.value(QStringLiteral("likelist"));
    m_likers = likers.isArray() ? likers.toArray() : QJsonArray();
}

void KTCommentList::pageShown()
{
    // On the last page the loading footer is hidden and the invitation may appear. On any other
    // page the empty view is put back, which also takes down a failure label left from before.
    if (m_paging.footer() == KTPagedListCore::Footer::NoMoreData) {
        setFooterHidden(true);
        showEmptyFooterWhenEmpty();
    } else if (table()) {
        table()->setTableFooterView(m_noFooter);
    }
}

void KTCommentList::showFailedNotice(const QString& text)
{
    // Once the post shows, a failed reload keeps it and says so in the toast only.
    if (m_hasPost || !m_failedNotice || !table() || text.trimmed().isEmpty())
        return;
    m_failedNotice->setText(text.trimmed() + QStringLiteral("\n下拉可重新加载"));
    table()->setTableFooterView(m_failedNotice);
}

void KTCommentList::showEmptyFooterWhenEmpty()
{
    // Falls back to the empty view when no invitation was set or it has since been deleted.
    if (table())
        table()->setTableFooterView(comments().isEmpty() && m_emptyFooter ? m_emptyFooter.data()
                                                                          : m_noFooter.data());
}

bool KTCommentList::removeComment(const QString& commentID)
{
    return removeWhere([&commentID](const KTCommentTableItemPtr& c) { return c->commentID() == commentID; });
}
