/*
 * Turns taps, long presses and sheet choices on a topic page into changed posts, server requests
 * and new screens. A tap is resolved to its post by itemOfControl; likes, favourites and follows
 * write that post first, have the list redraw from it, and then send the request. A long press
 * takes two steps: longPress records the post's id and opens a sheet, and sheetClicked looks the
 * post up again through pressedItem. Answers may come after the page has closed, so the callbacks
 * that use its objects hold them by QPointer.
 */
#include "UserTopic/KTTopicDetailActions.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAppState.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTReply.h"
#include "Common/KTServerValues.h"
#include "Common/KTWebLink.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTFollowHelper.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "UserTopic/KTTopicDetail.h"
#include "UserTopic/KTTopicPostList.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Image.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

#include <QPointer>
#include <algorithm>

// The page is also the QObject parent, so this object is deleted with it and m_page is used
// without a null check.
KTTopicDetailActions::KTTopicDetailActions(KTTopicDetail* page) : QObject(page), m_page(page) {}

// Undoes the tag's offset: a control tagged 10003 belongs to row 3. The result may be null, and
// each tap handler stops on that before it changes or opens anything.
KTMessageTableItemPtr KTTopicDetailActions::itemOfControl(const kit::Control* control) const
{
    if (!control)
        return nullptr;
    return m_page->list().itemAt(qint64(control->tag()) - kControlTagBase);
}

// ---------------------------------------------------------------------------------------
// Pages a post opens

void KTTopicDetailActions::comment(kit::Button* sender)
{
    if (const KTMessageTableItemPtr item = itemOfControl(sender))
        openComments(item);
}

// Needs a non-null item, since it reads the id straight away; comment() checks before calling. The
// dismiss block is empty because nothing on this page changes when the comments close.
void KTTopicDetailActions::openComments(const KTMessageTableItemPtr& item)
{
    auto* page = new KTUserComment;
    page->setPostID(item->postID());
    page->setDismissBlock([](bool) {});
    m_page->pushScreen(page);
}

void KTTopicDetailActions::headImage(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    auto* page = new KTUserReleaseMessage;
    page->setUserReleaseID(item->userID());
    page->setHidesBottomBarWhenPushed(true);
    m_page->pushScreen(page);
}

void KTTopicDetailActions::photo(kit::Button* sender, int photoIndex)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    // The attachment is dereferenced below, so a post without one has to stop here.
    if (!item || !item->attachment())
        return;
    auto* viewer = new KTBrowseURLPhotos;
    viewer->setPhotoImageUrls(*item->attachment());
    viewer->setPhotoIndex(photoIndex);
    m_page->pushScreen(viewer, false);
}

void KTTopicDetailActions::webLink(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    // The gate is asked before the address is parsed: while it is closed, a post with an unusable
    // link shows the failure screen too. An invalid address with the gate open is only logged, and
    // no screen opens.
    if (!KTWebLink::internetGateOpen()) {
        auto* failer = new KTNetworkFailer;
        failer->setTitle(QStringLiteral("找不到网页"));
        m_page->pushScreen(failer);
        return;
    }
    const QUrl url = KTWebLink::webURL(item->url());
    if (!url.isValid()) {
        KT_LOG(QStringLiteral("post link is not a web address; not opened"));
        return;
    }
    auto* page = new KTWebViewController;
    page->setUrl(url);
    m_page->pushScreen(page);
}

// ---------------------------------------------------------------------------------------
// Likes and favourites: shown at once; the answers are only logged

void KTTopicDetailActions::like(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    // "1" means the like can still be given, and a given one is stored as "99". A second tap
    // therefore ends here with a toast, and the count goes up once. There is no way back from "99"
    // in this method.
    if (item->isLike() != u"1") {
        kit::Toast::show(m_page->topicInfoBG(), QStringLiteral("用户已点过赞!"));
        return;
    }
    kit::Toast::show(m_page->topicInfoBG(), QStringLiteral("点赞成功"));
    sender->setImage(kit::Image::named(QStringLiteral("HotMessageSupport")), kit::ControlStateNormal);
    item->setIsLike(QStringLiteral("99"));
    // Counted on the raw number and folded again: "9999" and one more reads "1万＋".
    item->setLikeCount(QString::number(KTServerValues::saturatedAdd(item->likeCountValue(), 1)));
    // The redraw comes after both writes to the item, so the row is rebuilt with the new state and
    // count.
    m_page->list().reloadTable();
    KTHotMessageInterface::shareInterface().supportPostWithID(
        item->postID(), QStringLiteral("post"),
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("supportPostWithID->") + kit::describe(reply)); },
        {});
}

void KTTopicDetailActions::collect(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    // As with likes, "1" is the state in which the post can still be added; any other value makes
    // the tap a removal. The flag is read once, before setIsCollect changes it, because the toast,
    // the image, the count and the request must all agree on the direction.
    const bool adding = item->isCollect() == u"1";
    kit::Toast::show(m_page->topicInfoBG(),
                     adding ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏成功"));
    sender->setImage(kit::Image::named(adding ? QStringLiteral("HotMessageCollect")
                                              : QStringLiteral("HotMessageNoCollect")),
                     kit::ControlStateNormal);
    item->setIsCollect(adding ? QStringLiteral("99") : QStringLiteral("1"));
    // A count never goes below 0.
    const qint64 count =
        qMax<qint64>(0, KTServerValues::saturatedAdd(item->collectcountValue(), adding ? 1 : -1));
    // Adding to 7 stores "8" and removing from 7 stores "6"; removing from 0 gives -1, which is
    // raised to "0".
    item->setCollectcount(QString::number(count));
    m_page->list().reloadTable();
    KTHotMessageInterface::shareInterface().collectionWithPostID(
        item->postID(), adding ? QStringLiteral("add") : QStringLiteral("cancel"),
        [](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("collectionWithPostID->") + kit::describe(reply));
        },
        {});
}

// ---------------------------------------------------------------------------------------
// Follows and their relation notices

void KTTopicDetailActions::attention(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    // The own post's button is never shown: "-1" does nothing.
    if (!item || item->attentionStatus() == u"-1")
        return;
    // Checked before any status is written, so an offline tap leaves the post and its button as
    // they were.
    if (!KTAppState::isNetworkReachable()) {
        kit::Toast::show(m_page->topicInfoBG(), QStringLiteral("关注失败，请检查网络设置!"));
        return;
    }
    kit::Toast::show(m_page->topicInfoBG(), QStringLiteral("关注成功"));
    // The tap does what the button shows: "＋关注" for every relation but "1" and "3".
    const QString status = item->attentionStatus();
    if (status == u"1" || status == u"3")
        attentionCancel(item);
    else
        attentionAdd(item);
}

void KTTopicDetailActions::attentionAdd(const KTMessageTableItemPtr& item)
{
    // Written before the request goes out. The state callback below reads this same field later,
    // so it must already hold "1" if nobody taps again.
    item->setAttentionStatus(QStringLiteral("1"));
    m_page->list().reloadTable();
    // The failure callback can run after the page and this object are gone; the QPointer is then
    // null and no alert is tried. The state callback captures the item itself, not its row, so a
    // reloaded list cannot hand it another post.
    QPointer<KTTopicDetailActions> self(this);
    // The notice's follow type is the button's state once the follow is accepted: a second
    // tap meanwhile took the follow back.
    KTFollowHelper::follow(
        {item->userID(), item->nickName(), item->avatorUrl(), item->followStatus()},
        [item] { return kit::intValue(item->attentionStatus()); }, m_page,
        [self] {
            if (self)
                self->sendMessageFailAlertView();
        });
}

// Returns the status to "0", which attention() treats as a relation to follow, so the next tap
// goes to attentionAdd.
void KTTopicDetailActions::attentionCancel(const KTMessageTableItemPtr& item)
{
    item->setAttentionStatus(QStringLiteral("0"));
    m_page->list().reloadTable();
    KTFollowHelper::unfollow(item->userID());
}

void KTTopicDetailActions::sendMessageFailAlertView()
{
    kit::View* view = m_page->topicInfoBG();
    auto* notice = new KTAlertView(view->bounds(), KTFollowHelper::protectedNoticeText(), 2);
    notice->show(view, [] {});
}

// ---------------------------------------------------------------------------------------
// The long press: report of another's post, deletion of one's own

void KTTopicDetailActions::longPress(kit::LongPressGestureRecognizer* recognizer)
{
    // A recognizer goes through several states during one press. Acting on Began alone opens a
    // single sheet for each press.
    if (!recognizer || recognizer->state() != kit::GestureRecognizer::Began)
        return;
    kit::TableView* table = m_page->topicInfoTable();
    // The touch is measured in the table's content container, not on the screen, so the row found
    // is the one under the finger when the list is scrolled. A press outside the rows gives no
    // index path and ends below.
    const auto indexPath =
        table->indexPathForRowAtPoint(recognizer->locationInView(table->contentContainer()));
    const KTMessageTableItemPtr item = indexPath ? m_page->list().itemAt(indexPath->row) : nullptr;
    if (!item)
        return;
    m_longPressIndex = indexPath->row;
    // The id, not the row, is what the sheet's choice goes by; a later long press overwrites it.
    m_longPressPostID = item->postID();
    // Ownership picks the sheet: the signed-in user's own post offers deletion, anyone else's
    // offers a report. The tag carries that choice to sheetClicked.
    const bool own = item->userID() == KTAccessNetInfo::shareKTAccessNetInfo().uuid();
    if (own)
        KTActionSheetWithOthersButtonTitlesAndTag({QStringLiteral("删除")}, m_page, kDeleteSheetTag);
    else
        KTActionSheetWithOthersButtonTitlesAndTag({QStringLiteral("举报")}, m_page, kReportSheetTag);
}

// Searches the list as it is now for the recorded id. Null means the post has left the list since
// the press, and both sheet actions then do nothing.
KTMessageTableItemPtr KTTopicDetailActions::pressedItem() const
{
    const auto& items = m_page->list().items();
    const auto it = std::find_if(items.cbegin(), items.cend(), [this](const KTMessageTableItemPtr& item) {
        return item->postID() == m_longPressPostID;
    });
    return it == items.cend() ? nullptr : *it;
}

void KTTopicDetailActions::sheetClicked(int sheetTag, int buttonIndex)
{
    // Index 1 is the sheet's single action; any other index leaves the post alone.
    if (buttonIndex != 1)
        return;
    // Every tag but the report's leads to deletion, so a further kind of sheet needs its own
    // branch ahead of this one.
    if (sheetTag != kReportSheetTag) {
        deletePressedPost();
        return;
    }
    // The list may have been reloaded under the sheet: report the pressed post or nothing.
    const KTMessageTableItemPtr item = pressedItem();
    if (!item)
        return;
    auto* report = new KTMessageReport;
    report->setReportID(item->postID());
    report->setReportMessageType(QStringLiteral("post"));
    m_page->pushScreen(report);
}

void KTTopicDetailActions::deletePressedPost()
{
    if (!pressedItem())
        return;
    // Copied because m_longPressPostID can change with another long press before the answer comes.
    // The callback must remove the post that was asked for, not the one pressed last.
    const QString postID = m_longPressPostID;
    QPointer<KTTopicPostList> list(&m_page->list());
    QPointer<kit::View> view = m_page->topicInfoBG();
    KTHotMessageInterface::shareInterface().deleteRecordWithID(
        postID, QStringLiteral("post"),
        [list, view, postID](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("deleteRecord->") + kit::describe(reply));
            const KTReply answer = KTReply::status(reply);
            // An answer that is not a dictionary says nothing: nothing is shown.
            if (!view || !answer.isDictionary())
                return;
            // A refusal shows the server's own message and leaves the row in place. On success the
            // row goes from the notice's callback, not at once, so the list may have closed by
            // then and is checked again there.
            if (!answer.isSuccess()) {
                auto* notice = new KTAlertView(view->bounds(), answer.message(), 1);
                notice->show(view, [] {});
                return;
            }
            auto* notice = new KTAlertView(view->bounds(), QStringLiteral("贴子删除成功!"), 0);
            notice->show(view, [list, postID] {
                // Removed by id: the row it had may hold another post by now, or none.
                if (list)
                    list->removePost(postID);
            });
        },
        {}, m_page);
}
