/*
 * Turns taps and long presses on board posts into pages, likes, follows, deletions and reports.
 * Button handlers go through itemOfControl, which climbs from the control to the table holding it
 * and reads the row from its tag, then act on the record found there. A long press takes two
 * steps: longPress stores the post's id and list in members and opens the sheet, and sheetClicked
 * later looks that id up again before deleting or reporting. Follow changes are written to the
 * record and redrawn in both tables before the request goes out, whereas a deleted post leaves its
 * list after the server has confirmed.
 */
#include "MessageBoard/KTMessageBoardActions.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTAppState.h"
#include "Common/KTChatMessgeExt.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTReply.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTFollowHelper.h"
#include "MessageBoard/KTMessageBoard.h"
#include "MessageBoard/KTMessageBoardList.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTPostActions.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/core/Log.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>

namespace {

KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

}  // namespace

KTMessageBoardActions::KTMessageBoardActions(KTMessageBoard* board) : QObject(board), m_board(board) {}

// Defined here, where KTChatMessgeExt is a complete type: the header only declares it, and the
// unique_ptr cannot delete an incomplete type.
KTMessageBoardActions::~KTMessageBoardActions() = default;

void KTMessageBoardActions::createChatMessageExt()
{
    m_chatMessageExt = std::make_unique<KTChatMessgeExt>();
}

// list and row are optional outputs, written just when a post is found; on nullptr they keep the
// caller's values, so callers test the item first.
KTMessageTableItemPtr KTMessageBoardActions::itemOfControl(const kit::Control* control,
                                                           KTMessageBoardList** list, qint64* row)
{
    if (!control)
        return nullptr;
    KTMessageBoardList* owner = nullptr;
    // Starts at the parent and stops at the first ancestor the board knows as a list's table, so a
    // button may sit at any depth inside its cell.
    for (const QObject* o = control->parent(); o && !owner; o = o->parent())
        owner = m_board->listOfTable(o);
    if (!owner)
        return nullptr;
    // A tag of 10003 gives row 3. A tag below the base gives a negative row, for instance 0 gives
    // -10000, and the null check on itemAt's result is what turns such a control away.
    const qint64 r = qint64(control->tag()) - kControlTagBase;
    KTMessageTableItemPtr item = owner->itemAt(r);
    if (!item)
        return nullptr;
    if (list)
        *list = owner;
    if (row)
        *row = r;
    return item;
}

void KTMessageBoardActions::reloadBothTables()
{
    m_board->newestList().reloadTable();
    m_board->hottestList().reloadTable();
}

// Static, so the deletion answer can call it without holding this object. A null view drops the
// notice, since both its size and its place come from the view.
void KTMessageBoardActions::showNotice(kit::View* view, const QString& text, int alertType)
{
    if (!view)
        return;
    auto* notice = new KTAlertView(view->bounds(), text, alertType);
    notice->show(view, [] {});
}

// ---------------------------------------------------------------------------------------
// Pages a post opens

void KTMessageBoardActions::comment(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    auto* page = new KTUserComment;
    page->setPostID(item->postID());
    page->setDismissBlock([](bool) {});
    m_board->pushScreen(page);
}

void KTMessageBoardActions::headImage(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    auto* page = new KTUserReleaseMessage;
    page->setUserReleaseID(item->userID());
    m_board->pushScreen(page);
}

void KTMessageBoardActions::comeFrom(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    auto* page = new KTTopicDetail;
    page->setTopicId(item->topicID());
    page->setDismissBlock([](bool) {});
    m_board->pushScreen(page);
}

void KTMessageBoardActions::photo(kit::Button* sender, qint64 photoIndex)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    // The attachment is dereferenced below, so a post without one must stop here.
    if (!item || !item->attachment())
        return;
    auto* viewer = new KTBrowseURLPhotos;
    viewer->setPhotoImageUrls(*item->attachment());
    viewer->setPhotoIndex(int(photoIndex));
    m_board->pushScreen(viewer, false);
}

void KTMessageBoardActions::webLink(kit::Button* sender)
{
    const KTMessageTableItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    if (kit::ViewController* screen = KTPostActions::webLinkScreen(item->url()))
        m_board->pushScreen(screen);
}

// ---------------------------------------------------------------------------------------
// Likes and favourites

void KTMessageBoardActions::like(kit::Button* sender)
{
    KTMessageBoardList* list = nullptr;
    const KTMessageTableItemPtr item = itemOfControl(sender, &list);
    // A found item implies that list was set too, so it needs no check of its own. The table is
    // redrawn when KTPostActions::like returns true.
    if (item && KTPostActions::like(*item, sender, list->view()))
        list->reloadTable();
}

void KTMessageBoardActions::collect(kit::Button* sender)
{
    KTMessageBoardList* list = nullptr;
    const KTMessageTableItemPtr item = itemOfControl(sender, &list);
    if (!item)
        return;
    KTPostActions::collect(*item, sender, list->view());
    list->reloadTable();
}

// ---------------------------------------------------------------------------------------
// Follows and their relation notices

void KTMessageBoardActions::attention(kit::Button* sender)
{
    KTMessageBoardList* list = nullptr;
    const KTMessageTableItemPtr item = itemOfControl(sender, &list);
    if (!item)
        return;
    if (!KTAppState::isNetworkReachable()) {
        kit::Toast::show(list->view(), QStringLiteral("关注失败，请检查网络设置!"));
        return;
    }
    kit::Toast::show(list->view(), QStringLiteral("关注成功"));
    // The tap does what the button shows: "＋关注" for every relation but "1" and "3".
    const QString status = item->attentionStatus();
    if (status == u"1" || status == u"3")
        attentionCancel(item);
    else
        attentionAdd(item);
}

// Marks the post as followed and redraws before asking the server, so the button changes at once.
void KTMessageBoardActions::attentionAdd(const KTMessageTableItemPtr& item)
{
    item->setAttentionStatus(QStringLiteral("1"));
    reloadBothTables();
    m_followType = 1;
    KTFollowHelper::follow(
        {item->userID(), item->nickName(), item->avatorUrl(), item->followStatus()}, [] { return 1; }, this,
        [this] { sendMessageFailAlertView(); });
}

// The counterpart of attentionAdd: "0" makes the next tap follow again, because attention takes
// the unfollow path just for "1" and "3".
void KTMessageBoardActions::attentionCancel(const KTMessageTableItemPtr& item)
{
    item->setAttentionStatus(QStringLiteral("0"));
    reloadBothTables();
    KTFollowHelper::unfollow(item->userID());
}

void KTMessageBoardActions::sendMessageFailAlertView()
{
    showNotice(m_board->currentList().view(), KTFollowHelper::protectedNoticeText(), 2);
}

// ---------------------------------------------------------------------------------------
// The long press: deletion of one's own post, report of another's

void KTMessageBoardActions::longPress(kit::LongPressGestureRecognizer* recognizer)
{
    // A long-press recognizer goes through several states for one press; acting on Began alone
    // opens one sheet per press.
    if (!recognizer || recognizer->state() != kit::GestureRecognizer::Began)
        return;
    auto* table = qobject_cast<kit::TableView*>(recognizer->view());
    KTMessageBoardList* list = m_board->listOfTable(table);
    if (!list)
        return;
    // The point is taken in the content container's coordinates so that it matches row positions
    // in a scrolled table; a press outside the rows yields no index path.
    const auto indexPath =
        table->indexPathForRowAtPoint(recognizer->locationInView(table->contentContainer()));
    const KTMessageTableItemPtr item = indexPath ? list->itemAt(indexPath->row) : nullptr;
    if (!item)
        return;
    m_longPressIndex = indexPath->row;
    m_longPressPostID = item->postID();
    m_longPressList = list;
    const bool own = item->userID() == session().uuid();
    KTActionSheetWithOthersButtonTitles({own ? QStringLiteral("删除") : QStringLiteral("举报")}, m_board);
}

void KTMessageBoardActions::sheetClicked(int buttonIndex)
{
    // Button 1 is the single entry longPress put on the sheet; other indexes leave the post alone.
    if (buttonIndex != 1 || !m_longPressList)
        return;
    KTMessageBoardList& list = *m_longPressList;
    const KTMessageBoardList::ItemList& items = list.items();
    // The list may have been reloaded under the sheet: act on the pressed post or on nothing.
    const auto it = std::find_if(items.cbegin(), items.cend(), [this](const KTMessageTableItemPtr& item) {
        return item->postID() == m_longPressPostID;
    });
    if (it == items.cend())
        return;
    // The stored row is brought up to date with the list: if two posts arrived above a post
    // pressed at row 4, this becomes 6.
    m_longPressIndex = it - items.cbegin();
    const KTMessageTableItemPtr item = *it;
    if (item->userID() == session().uuid()) {
        deletePressedPost(list);
        return;
    }
    auto* report = new KTMessageReport;
    report->setReportMessageType(QStringLiteral("post"));
    report->setReportID(item->postID());
    m_board->pushScreen(report);
}

void KTMessageBoardActions::deletePressedPost(KTMessageBoardList& list)
{
    // A copy, because another long press can overwrite the member before the answer arrives.
    const QString postID = m_longPressPostID;
    const KTMessageBoardList::ItemList& items = list.items();
    // sheetClicked has just found this post, but the method is public and may be given a list that
    // does not hold the remembered id; no request is sent then.
    const bool held = std::any_of(items.cbegin(), items.cend(), [&postID](const KTMessageTableItemPtr& item) {
        return item->postID() == postID;
    });
    if (!held)
        return;
    // The answer comes later, when the list or its view may be gone; these pointers turn null
    // then, and the callbacks check them.
    QPointer<KTMessageBoardList> owner(&list);
    QPointer<kit::View> view = list.view();
    KTHotMessageInterface::shareInterface().deleteRecordWithID(
        postID, QStringLiteral("post"),
        [owner, view, postID](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("deleteRecord->") + kit::describe(reply));
            const KTReply answer = KTReply::status(reply);
            // An answer that is not a dictionary says nothing: nothing is shown.
            if (!view || !answer.isDictionary())
                return;
            if (!answer.isSuccess()) {
                showNotice(view, answer.message(), 1);
                return;
            }
            auto* notice = new KTAlertView(view->bounds(), QStringLiteral("贴子删除成功!"), 0);
            notice->show(view, [owner, postID] {
                // Removed by id: the row it had may hold another post by now.
                if (owner)
                    owner->removePost(postID);
            });
        },
        {}, this);
}
