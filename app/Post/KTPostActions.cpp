/*
 * Carries out what a reader does with a post: opening its pages, liking, collecting, following,
 * reporting and deleting. The host supplies the view for notices, pushes the screens, and finds,
 * reloads or removes posts, so this code needs no knowledge of the page around it. Likes,
 * favourites and follows change the shared item at once, without waiting for the server. Deletion
 * works the other way round: the host removes the post after a successful answer. A long press
 * spans two calls, pressed() and the sheet's answer, joined by the post id kept in
 * m_longPressPostID.
 */
#include "Post/KTPostActions.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAppState.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTFollowHelper.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTListTables.h"
#include "Common/KTNavigator.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTReply.h"
#include "Common/KTServerValues.h"
#include "Common/KTWebLink.h"
#include "Post/KTPostHost.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Image.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

#include <QPointer>

namespace {

void logAnswer(const char* label, const QJsonValue& reply)
{
    KT_LOG(QString::fromUtf8(label) + kit::describe(reply));
}

}  // namespace

KTPostActions::KTPostActions(KTPostHost& host, QObject* parent) : QObject(parent), m_host(host) {}

void KTPostActions::showNotice(const QString& text, int alertType, std::function<void()> then)
{
    // The callback travels with the notice, so when the host has no view to show it on, `then` is
    // not called either.
    kit::View* view = m_host.postNoticeView();
    if (!view)
        return;
    auto* notice = new KTAlertView(view->bounds(), text, alertType);
    notice->show(view, std::move(then));
}

// ---------------------------------------------------------------------------------------
// Pages a post opens

void KTPostActions::comment(KTMessageTableItemPtr post)
{
    // commentHere() returning true means the host took the comment itself; otherwise the post's
    // own page opens.
    if (post && !m_host.commentHere(post))
        openPost(post);
}

void KTPostActions::openPost(KTMessageTableItemPtr post)
{
    if (!post)
        return;
    if (kit::ViewController* page = KTNavigator::shared().post(post->postID(), [](bool) {}))
        m_host.pushScreen(page, true);
}

void KTPostActions::openAuthor(KTMessageTableItemPtr post)
{
    if (!post)
        return;
    if (kit::ViewController* page = KTNavigator::shared().userPosts(post->userID())) {
        page->setHidesBottomBarWhenPushed(true);
        m_host.pushScreen(page, true);
    }
}

void KTPostActions::openTopic(KTMessageTableItemPtr post)
{
    if (!post)
        return;
    if (kit::ViewController* page = KTNavigator::shared().topic(post->topicID(), [](bool) {}))
        m_host.pushScreen(page, true);
}

void KTPostActions::openPhoto(KTMessageTableItemPtr post, int photoIndex)
{
    // The list is optional and is dereferenced below, so its presence is tested first. An empty
    // list still passes, and photoIndex goes on unchecked.
    if (!post || !post->attachment())
        return;
    if (kit::ViewController* viewer = KTNavigator::shared().photos(*post->attachment(), photoIndex))
        m_host.pushScreen(viewer, false);
}

void KTPostActions::openWebLink(KTMessageTableItemPtr post)
{
    if (!post)
        return;
    if (kit::ViewController* screen = webLinkScreen(post->url()))
        m_host.pushScreen(screen, true);
}

kit::ViewController* KTPostActions::webLinkScreen(const QString& url)
{
    // The network gate comes before the address check, so while it is closed even a malformed
    // address yields the failure page. With the gate open, a malformed one yields null and
    // openWebLink() pushes nothing.
    if (!KTWebLink::internetGateOpen()) {
        auto* failer = new KTNetworkFailer;
        failer->setTitle(QStringLiteral("找不到网页"));
        return failer;
    }
    const QUrl web = KTWebLink::webURL(url);
    if (!web.isValid()) {
        KT_LOG(QStringLiteral("post link is not a web address; not opened"));
        return nullptr;
    }
    return KTNavigator::shared().webPage(web);
}

// ---------------------------------------------------------------------------------------
// Likes and favourites: shown at once, the answers only logged

void KTPostActions::like(KTMessageTableItemPtr post, kit::Button* sender)
{
    if (!post)
        return;
    // The text "1" alone lets a like through; "99" and other values end at the toast, with no
    // request sent.
    if (post->isLike() != u"1") {
        kit::Toast::show(m_host.postNoticeView(), QStringLiteral("用户已点过赞!"));
        return;
    }
    kit::Toast::show(m_host.postNoticeView(), QStringLiteral("点赞成功"));
    if (sender)
        sender->setImage(kit::Image::named(QStringLiteral("HotMessageSupport")), kit::ControlStateNormal);
    // The flag changes before the server answers, so a second tap on this item stops at the test
    // above. A raw count of 9999 then becomes 10000 and shows as "1万＋".
    post->setIsLike(QStringLiteral("99"));
    // From the raw count, folded again: "1万＋" stays in ten-thousands.
    post->setLikeCount(QString::number(KTServerValues::saturatedAdd(post->likeCountValue(), 1)));
    KTHotMessageInterface::shareInterface().supportPostWithID(
        post->postID(), QStringLiteral("post"),
        [](const QJsonValue& reply) { logAnswer("supportPostWithID->", reply); }, {});
    emit liked(post);
    m_host.reloadPost(post);
}

void KTPostActions::collect(KTMessageTableItemPtr post, kit::Button* sender)
{
    if (!post)
        return;
    // Sent before the flag and count change, so a directly connected slot still reads the old
    // state; liked() goes out after its changes.
    emit collected(post);
    // Decided once, before setIsCollect() flips the flag: the toast, image, count and request
    // below must agree on the direction.
    const bool adding = post->isCollect() == u"1";
    kit::Toast::show(m_host.postNoticeView(),
                     adding ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏成功"));
    if (sender)
        sender->setImage(kit::Image::named(adding ? QStringLiteral("HotMessageCollect")
                                                  : QStringLiteral("HotMessageNoCollect")),
                         kit::ControlStateNormal);
    post->setIsCollect(adding ? QStringLiteral("99") : QStringLiteral("1"));
    // Cancelling at a count of 0 would give -1, which qMax raises back to 0.
    post->setCollectcount(QString::number(
        qMax<qint64>(0, KTServerValues::saturatedAdd(post->collectcountValue(), adding ? 1 : -1))));
    KTHotMessageInterface::shareInterface().collectionWithPostID(
        post->postID(), adding ? QStringLiteral("add") : QStringLiteral("cancel"),
        [](const QJsonValue& reply) { logAnswer("collectionWithPostID->", reply); }, {});
    m_host.reloadPost(post);
}

// ---------------------------------------------------------------------------------------
// Follows and their relation notices

void KTPostActions::follow(KTMessageTableItemPtr post)
{
    // The own post's button is never shown: "-1" does nothing.
    if (!post || post->attentionStatus() == u"-1")
        return;
    if (m_followToasts) {
        // Reachability is checked when toasts are on. Returning here leaves the item's status as
        // it was and sends nothing; with toasts off the follow goes ahead without this check.
        if (!KTAppState::isNetworkReachable()) {
            kit::Toast::show(m_host.postNoticeView(), QStringLiteral("关注失败，请检查网络设置!"));
            return;
        }
        kit::Toast::show(m_host.postNoticeView(), QStringLiteral("关注成功"));
    }
    const QString status = post->attentionStatus();
    // "1" and "3" are the states in which the user already follows the author, so the tap
    // unfollows; "0" and "2" go on to the follow below.
    if (status == u"1" || status == u"3") {
        post->setAttentionStatus(QStringLiteral("0"));
        m_host.reloadPost(post);
        KTFollowHelper::unfollow(post->userID());
        return;
    }
    post->setAttentionStatus(QStringLiteral("1"));
    m_host.reloadPost(post);
    QPointer<KTPostActions> self(this);
    // The helper gets the server's original relation as a value, but the current one as a
    // function, which reads the status at the moment it is called. That function holds the shared
    // pointer, so the item outlives a list reload in between. The notice callback tests the
    // QPointer because this object may be gone by then.
    KTFollowHelper::follow(
        {post->userID(), post->nickName(), post->avatorUrl(), post->followStatus()},
        [post] { return kit::intValue(post->attentionStatus()); }, this,
        [self] {
            if (self)
                self->showNotice(KTFollowHelper::protectedNoticeText(), 2);
        });
}

// ---------------------------------------------------------------------------------------
// The long press: report of another's post, deletion of one's own

void KTPostActions::longPress(
    kit::LongPressGestureRecognizer* recognizer,
    const std::function<KTMessageTableItemPtr(kit::TableView* table, qint64 row)>& postAt)
{
    kit::TableView* table = nullptr;
    const auto indexPath = KTListTables::pressedRow(recognizer, &table);
    // postAt() is asked when the press hit a row, and it may still return null; in both cases
    // without a post no sheet opens.
    if (const KTMessageTableItemPtr post = indexPath ? postAt(table, indexPath->row) : nullptr)
        pressed(post);
}

void KTPostActions::pressed(KTMessageTableItemPtr post)
{
    // The id is kept instead of the item, so the sheet's answer can look the post up afresh. There
    // is one slot: a later press replaces the earlier id.
    m_longPressPostID = post->postID();
    // The author's own post offers deletion, another's offers a report. The tag carries this
    // choice to the click handler, which does not compare the user ids again.
    if (post->userID() == KTAccessNetInfo::shareKTAccessNetInfo().uuid())
        KTActionSheetWithOthersButtonTitlesAndTag({QStringLiteral("删除")}, this, kDeleteSheetTag);
    else
        KTActionSheetWithOthersButtonTitlesAndTag({QStringLiteral("举报")}, this, kReportSheetTag);
}

void KTPostActions::KTActionSheet_clickedButtonAtIndex(KTActionSheet* sheet, int buttonIndex)
{
    // Button 1 performs the sheet's action; another index leaves the post alone.
    if (!sheet || buttonIndex != 1)
        return;
    // The list may have been reloaded under the sheet: act on the pressed post or on nothing.
    const KTMessageTableItemPtr post = m_host.postWithID(m_longPressPostID);
    if (!post)
        return;
    if (sheet->tag() == kDeleteSheetTag)
        deletePost(post->postID());
    else
        report(post);
}

void KTPostActions::report(KTMessageTableItemPtr post)
{
    if (kit::ViewController* report = reportScreen(QStringLiteral("post"), post->postID()))
        m_host.pushScreen(report, true);
}

kit::ViewController* KTPostActions::reportScreen(const QString& type, const QString& id)
{
    return KTNavigator::shared().reportRecord(type, id);
}

void KTPostActions::deletePost(const QString& postID)
{
    QPointer<KTPostActions> self(this);
    KTHotMessageInterface::shareInterface().deleteRecordWithID(
        postID, QStringLiteral("post"),
        [self, postID](const QJsonValue& reply) {
            // Logged ahead of the tests below, since logAnswer() is a free function and needs no
            // living object.
            logAnswer("deleteRecord->", reply);
            const KTReply answer = KTReply::status(reply);
            // An answer that is not a dictionary says nothing: nothing is shown.
            if (!self || !answer.isDictionary())
                return;
            // On a refusal the server's own message is shown and the host's list is left
            // untouched.
            if (!answer.isSuccess()) {
                self->showNotice(answer.message(), 1);
                return;
            }
            // The notice has a callback of its own, so the QPointer is tested a second time there:
            // the page may close after the answer arrives but before that callback runs, and
            // m_host can be reached only through a living object.
            self->showNotice(QStringLiteral("贴子删除成功!"), 0, [self, postID] {
                // Removed by id: the row it had may hold another post by now.
                if (self)
                    self->m_host.removePost(postID);
            });
        },
        {}, this);
}
