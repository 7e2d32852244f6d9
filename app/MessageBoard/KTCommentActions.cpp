#include "MessageBoard/KTCommentActions.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTReply.h"
#include "Common/KTServerValues.h"
#include "Common/KTWebLink.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTFollowHelper.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "UserTopic/KTTopicDetail.h"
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

KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

void logAnswer(const char* label, const QJsonValue& reply)
{
    KT_LOG(QString::fromUtf8(label) + kit::describe(reply));
}

}  // namespace

KTCommentActions::KTCommentActions(KTUserComment* page) : QObject(page), m_page(page) {}

// ---------------------------------------------------------------------------------------
// Pages the post and the comments open

void KTCommentActions::openUserPosts(const QString& userID)
{
    auto* page = new KTUserReleaseMessage;
    page->setUserReleaseID(userID);
    m_page->pushScreen(page);
}

void KTCommentActions::postAuthor()
{
    openUserPosts(m_page->objectCellItem()->userID());
}

void KTCommentActions::commentAuthor(kit::Button* sender)
{
    // The reply target's name opens the commenter's page too, as the avatar does.
    if (const KTCommentTableItemPtr comment =
            sender ? m_page->list().commentAt(sender->tag() - 10000) : nullptr)
        openUserPosts(comment->userID());
}

void KTCommentActions::liker(qint64 index)
{
    const QJsonArray& likers = m_page->likeHeaderArray();
    if (index < 0 || index >= likers.size())
        return;
    openUserPosts(kit::describe(likers.at(index).toObject().value(QStringLiteral("userid"))));
}

void KTCommentActions::comeFrom()
{
    auto* page = new KTTopicDetail;
    page->setTopicId(m_page->objectCellItem()->topicID());
    page->setDismissBlock([](bool) {});
    m_page->pushScreen(page);
}

void KTCommentActions::photo(kit::Button* sender)
{
    const KTCommentSubjectItemPtr& post = m_page->objectCellItem();
    if (!sender || !post->attachment())
        return;
    auto* viewer = new KTBrowseURLPhotos;
    viewer->setPhotoImageUrls(*post->attachment());
    viewer->setPhotoIndex(sender->tag() - KTUserComment::kMessageObjectButton1Tag);
    m_page->pushScreen(viewer, false);
}

void KTCommentActions::webLink()
{
    if (!KTWebLink::internetGateOpen()) {
        auto* failer = new KTNetworkFailer;
        failer->setTitle(QStringLiteral("找不到网页"));
        m_page->pushScreen(failer);
        return;
    }
    const QUrl url = KTWebLink::webURL(m_page->objectCellItem()->url());
    if (!url.isValid()) {
        KT_LOG(QStringLiteral("post link is not a web address; not opened"));
        return;
    }
    auto* page = new KTWebViewController;
    page->setUrl(url);
    m_page->pushScreen(page);
}

// ---------------------------------------------------------------------------------------
// Likes and the favourite: the page changes at once, the answers are only logged

void KTCommentActions::likeComment(kit::Button* sender)
{
    const KTCommentTableItemPtr comment = sender ? m_page->list().commentAt(sender->tag() - 10000) : nullptr;
    if (!comment)
        return;
    if (comment->isLike() == u"99") {
        kit::Toast::show(m_page->viewBg(), QStringLiteral("您已经为此评论点过赞了!"));
        return;
    }
    kit::Toast::show(m_page->viewBg(), QStringLiteral("点赞成功"));
    sender->setImage(kit::Image::named(QStringLiteral("HotMessageSupport")), kit::ControlStateNormal);
    comment->setIsLike(QStringLiteral("99"));
    comment->setLikeCount(QString::number(KTServerValues::saturatedAdd(comment->likeCountValue(), 1)));
    m_page->list().reloadTable();
    KTHotMessageInterface::shareInterface().supportPostWithID(
        comment->commentID(), QStringLiteral("comment"),
        [](const QJsonValue& reply) { logAnswer("supportPostWithID->", reply); }, {});
}

void KTCommentActions::likePost(kit::Button* sender)
{
    const KTCommentSubjectItemPtr post = m_page->objectCellItem();
    if (post->isLike() != u"1") {
        kit::Toast::show(m_page->viewBg(), QStringLiteral("用户已点过赞!"));
        return;
    }
    kit::Toast::show(m_page->viewBg(), QStringLiteral("点赞成功"));
    if (sender)
        sender->setImage(kit::Image::named(QStringLiteral("HotMessageSupport")), kit::ControlStateNormal);
    post->setIsLike(QStringLiteral("99"));
    post->setLikeCount(QString::number(KTServerValues::saturatedAdd(post->likeCountValue(), 1)));
    KTHotMessageInterface::shareInterface().supportPostWithID(
        post->postID(), QStringLiteral("post"),
        [](const QJsonValue& reply) { logAnswer("supportPostWithID->", reply); }, {});
    // The signed-in user shows first among the likers at once.
    m_page->likeHeaderArray().prepend(QJsonObject{{QStringLiteral("avatar"), session().avatar()},
                                                  {QStringLiteral("userid"), session().uuid()}});
    m_page->list().reloadTable();
}

void KTCommentActions::collect(kit::Button* sender)
{
    m_page->setIsCollection(true);
    const KTCommentSubjectItemPtr post = m_page->objectCellItem();
    const bool adding = post->isCollect() == u"1";
    kit::Toast::show(m_page->viewBg(), adding ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏成功"));
    if (sender)
        sender->setImage(kit::Image::named(adding ? QStringLiteral("HotMessageCollect")
                                                  : QStringLiteral("HotMessageNoCollect")),
                         kit::ControlStateNormal);
    post->setIsCollect(adding ? QStringLiteral("99") : QStringLiteral("1"));
    // A count never goes below 0, and it is folded again from the raw number.
    post->setCollectcount(QString::number(
        qMax<qint64>(0, KTServerValues::saturatedAdd(post->collectcountValue(), adding ? 1 : -1))));
    KTHotMessageInterface::shareInterface().collectionWithPostID(
        post->postID(), adding ? QStringLiteral("add") : QStringLiteral("cancel"),
        [](const QJsonValue& reply) { logAnswer("collectionWithPostID->", reply); }, {});
    m_page->list().reloadTable();
}

// ---------------------------------------------------------------------------------------
// Following the author

void KTCommentActions::attention()
{
    // The tap does what the button shows: "＋关注" for every relation but "1" and "3".
    const QString& status = m_page->objectCellItem()->attentionStatus();
    if (status == u"1" || status == u"3")
        attentionCancel();
    else
        attentionAdd();
}

void KTCommentActions::attentionAdd()
{
    const KTCommentSubjectItemPtr post = m_page->objectCellItem();
    post->setAttentionStatus(QStringLiteral("1"));
    m_page->list().reloadTable();
    QPointer<KTUserComment> page(m_page);
    // The notice's follow type is the button's state once the follow is accepted: a second
    // tap meanwhile took the follow back.
    KTFollowHelper::follow(
        {post->userID(), post->nickName(), post->avatorUrl(), post->followStatus()},
        [post] { return kit::intValue(post->attentionStatus()); }, m_page,
        [page] {
            if (page)
                page->sendMessageFailAlertView();
        });
}

void KTCommentActions::attentionCancel()
{
    const KTCommentSubjectItemPtr post = m_page->objectCellItem();
    post->setAttentionStatus(QStringLiteral("0"));
    m_page->list().reloadTable();
    KTFollowHelper::unfollow(post->userID());
}

void KTCommentActions::sendMessageFailAlertView()
{
    kit::View* view = m_page->viewBg();
    auto* notice = new KTAlertView(view->bounds(), KTFollowHelper::protectedNoticeText(), 2);
    notice->show(view, [] {});
}

// ---------------------------------------------------------------------------------------
// The long press: deletion of one's own comment, report of another's

void KTCommentActions::longPress(kit::LongPressGestureRecognizer* recognizer)
{
    m_page->replayText()->resignFirstResponder();
    if (!recognizer || recognizer->state() != kit::GestureRecognizer::Began)
        return;
    kit::TableView* table = m_page->commentTable();
    const auto indexPath =
        table->indexPathForRowAtPoint(recognizer->locationInView(table->contentContainer()));
    if (!indexPath || indexPath->section == 0)
        return;
    const KTCommentTableItemPtr comment = m_page->list().commentAt(indexPath->row);
    if (!comment)
        return;
    m_longPressIndex = indexPath->row;
    m_longPressCommentID = comment->commentID();
    const bool own = comment->userID() == session().uuid();
    KTActionSheetWithOthersButtonTitles({own ? QStringLiteral("删除") : QStringLiteral("举报")}, m_page);
}

void KTCommentActions::sheetClicked()
{
    // The comments may have been reloaded under the sheet: act on the pressed one or on nothing.
    KTCommentTableItemPtr comment;
    for (const KTCommentTableItemPtr& held : m_page->commentArray())
        if (held->commentID() == m_longPressCommentID)
            comment = held;
    if (!comment)
        return;
    if (comment->userID() == session().uuid()) {
        deleteComment(comment->commentID());
        return;
    }
    auto* report = new KTMessageReport;
    report->setReportMessageType(QStringLiteral("comment"));
    report->setReportID(comment->commentID());
    m_page->pushScreen(report);
}

void KTCommentActions::deleteComment(const QString& commentID)
{
    QPointer<KTUserComment> page(m_page);
    KTHotMessageInterface::shareInterface().deleteRecordWithID(
        commentID, QStringLiteral("comment"),
        [page, commentID](const QJsonValue& reply) {
            logAnswer("deleteRecord->", reply);
            if (!page || !KTReply::status(reply).isSuccess())
                return;
            auto* notice = new KTAlertView(page->viewBg()->bounds(), QStringLiteral("删除成功!"), 0);
            notice->show(page->view(), [page, commentID] {
                // Removed by id: the list may have been reloaded or paged meanwhile.
                if (!page || !page->list().removeComment(commentID))
                    return;
                const KTCommentSubjectItemPtr post = page->objectCellItem();
                post->setCommentCount(QString::number(
                    qMax<qint64>(0, KTServerValues::saturatedAdd(post->commentCountValue(), -1))));
                page->list().reloadTable();
                page->list().showEmptyFooterWhenEmpty();
            });
        },
        {}, this);
}
