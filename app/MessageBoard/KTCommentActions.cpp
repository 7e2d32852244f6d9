/*
 * Turns touches on comment rows into list changes, requests and new screens. A handler first looks
 * up its comment in the shared list and does nothing if there is none. The long press works in two
 * steps: longPress records the comment's id and opens a sheet, and the sheet's answer leads to
 * deletion or to the report screen. A like edits the record before its request goes out, while a
 * deletion edits the list only after the server has confirmed it and the success notice has run
 * its block.
 */
#include "MessageBoard/KTCommentActions.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTApp.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTListTables.h"
#include "Common/KTReply.h"
#include "Common/KTServerValues.h"
#include "MessageBoard/KTCommentList.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "Post/KTPostActions.h"
#include "Post/KTPostHost.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Image.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

#include <QJsonObject>
#include <QPointer>

namespace {

using KTApp::session;

void logAnswer(const char* label, const QJsonValue& reply)
{
    KT_LOG(QString::fromUtf8(label) + kit::describe(reply));
}

}  // namespace

KTCommentActions::KTCommentActions(KTCommentList& list, KTPostHost& host, QObject* parent)
    : QObject(parent), m_list(list), m_host(host)
{
}

// ---------------------------------------------------------------------------------------
// Pages the comments open

void KTCommentActions::openUserPosts(const QString& userID)
{
    auto* page = new KTUserReleaseMessage;
    page->setUserReleaseID(userID);
    m_host.pushScreen(page, true);
}

// The tag carries the row, so 10003 means row 3. A null sender or a row without a comment opens
// nothing.
void KTCommentActions::commentAuthor(kit::Button* sender)
{
    // The reply target's name opens the commenter's page too, as the avatar does.
    if (const KTCommentTableItemPtr comment =
            sender ? m_list.commentAt(sender->tag() - kControlTagBase) : nullptr)
        openUserPosts(comment->userID());
}

void KTCommentActions::liker(qint64 index)
{
    const QJsonArray& likers = m_list.likers();
    // The likers are replaced whenever a first page arrives, so an index taken from an avatar may
    // no longer fit the list.
    if (index < 0 || index >= likers.size())
        return;
    // describe() is used because toString() would give an empty string for an id sent as a number.
    openUserPosts(kit::describe(likers.at(index).toObject().value(QStringLiteral("userid"))));
}

// ---------------------------------------------------------------------------------------
// A comment's like: the page changes at once, the answer is only logged

void KTCommentActions::likeComment(kit::Button* sender)
{
    const KTCommentTableItemPtr comment =
        sender ? m_list.commentAt(sender->tag() - kControlTagBase) : nullptr;
    if (!comment)
        return;
    // "99" is the mark of a liked comment, the same value written below after a successful tap. A
    // second tap therefore ends here with a notice and sends nothing.
    if (comment->isLike() == u"99") {
        kit::Toast::show(m_host.postNoticeView(), QStringLiteral("您已经为此评论点过赞了!"));
        return;
    }
    kit::Toast::show(m_host.postNoticeView(), QStringLiteral("点赞成功"));
    sender->setImage(kit::Image::named(QStringLiteral("HotMessageSupport")), kit::ControlStateNormal);
    // The mark and the count are changed before the table reloads, so the redrawn row shows both,
    // and before the request, so a tap made while it is under way is already refused.
    comment->setIsLike(QStringLiteral("99"));
    comment->setLikeCount(QString::number(KTServerValues::saturatedAdd(comment->likeCountValue(), 1)));
    m_list.reloadTable();
    KTHotMessageInterface::shareInterface().supportPostWithID(
        comment->commentID(), QStringLiteral("comment"),
        [](const QJsonValue& reply) { logAnswer("supportPostWithID->", reply); }, {});
}

// ---------------------------------------------------------------------------------------
// The long press: deletion of one's own comment, report of another's

void KTCommentActions::longPress(kit::LongPressGestureRecognizer* recognizer)
{
    const auto indexPath = KTListTables::pressedRow(recognizer);
    // Section 0 is not a comment section, so a press there opens no sheet.
    if (!indexPath || indexPath->section == 0)
        return;
    const KTCommentTableItemPtr comment = m_list.commentAt(indexPath->row);
    if (!comment)
        return;
    // The row is kept only for longPressIndex(); the sheet's answer goes by the id.
    m_longPressIndex = indexPath->row;
    m_longPressCommentID = comment->commentID();
    const bool own = comment->userID() == session().uuid();
    KTActionSheetWithOthersButtonTitles({own ? QStringLiteral("删除") : QStringLiteral("举报")}, this);
}

void KTCommentActions::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int)
{
    // The comments may have been reloaded under the sheet: act on the pressed one or on nothing.
    KTCommentTableItemPtr comment;
    // The loop runs to the end, so if an id occurred twice the last record would be used.
    for (const KTCommentTableItemPtr& held : m_list.comments())
        if (held->commentID() == m_longPressCommentID)
            comment = held;
    if (!comment)
        return;
    // Ownership is worked out again from the record and the current session, not remembered from
    // the moment the sheet opened.
    if (comment->userID() == session().uuid()) {
        deleteComment(comment->commentID());
        return;
    }
    if (kit::ViewController* report =
            KTPostActions::reportScreen(QStringLiteral("comment"), comment->commentID()))
        m_host.pushScreen(report, true);
}

// Asks the server first and leaves the list alone until it agrees. Both the request and the notice
// take time, so each closure holds this object weakly and checks it again.
void KTCommentActions::deleteComment(const QString& commentID)
{
    QPointer<KTCommentActions> self(this);
    KTHotMessageInterface::shareInterface().deleteRecordWithID(
        commentID, QStringLiteral("comment"),
        [self, commentID](const QJsonValue& reply) {
            logAnswer("deleteRecord->", reply);
            // One null view covers both cases: this object is gone, or the page has no view to
            // show a notice in.
            kit::View* view = self ? self->m_host.postNoticeView() : nullptr;
            if (!view || !KTReply::status(reply).isSuccess())
                return;
            auto* notice = new KTAlertView(view->bounds(), QStringLiteral("删除成功!"), 0);
            notice->show(view, [self, commentID] {
                // Removed by id: the list may have been reloaded or paged meanwhile.
                if (!self || !self->m_list.removeComment(commentID))
                    return;
                const KTCommentSubjectItemPtr post = self->m_list.post();
                // Reached only when a comment was really removed, so the count never drops for one
                // already gone. It stops at zero: 5 becomes 4, and 0 stays 0.
                post->setCommentCount(QString::number(
                    qMax<qint64>(0, KTServerValues::saturatedAdd(post->commentCountValue(), -1))));
                self->m_list.reloadTable();
                // Must follow the removal, because it picks the footer by whether the list is
                // empty now.
                self->m_list.showEmptyFooterWhenEmpty();
            });
        },
        {}, this);
}
