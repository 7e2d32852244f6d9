/*
 * Carries out what the user does on a list of released posts: opening pages from a post, liking,
 * collecting, reporting and deleting. A button's tag leads back to its post through the page's
 * list. A long press instead stores the post's id and opens a sheet; sheetClicked later looks that
 * id up again and either opens the report page or deletes the post. Blocks that can run after the
 * page has closed hold it through a QPointer and test it before use.
 */
#include "MessageBoard/KTUserReleaseActions.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTReply.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTNewMessage.h"
#include "MessageBoard/KTPostActions.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "Profile/KTUserInfo.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"

#include <QPointer>

namespace {

KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

// Without a view nothing is shown and the follow-up is not run either, so a step passed as "then"
// depends on the notice having a view to appear in.
void showNotice(
    kit::View* view, const QString& text, std::function<void()> then = [] {})
{
    if (!view)
        return;
    auto* notice = new KTAlertView(view->bounds(), text, 0);
    notice->show(view, std::move(then));
}

}  // namespace

KTUserReleaseActions::KTUserReleaseActions(KTUserReleaseMessage* page) : QObject(page), m_page(page) {}

// Undoes the tag's offset: a control tagged kControlTagBase + 4 stands for the post at index 4. A
// null control gives a null item, which the callers test for.
KTUserReleaseItemPtr KTUserReleaseActions::itemOfControl(const kit::Control* control) const
{
    return control ? m_page->list().itemAt(qint64(control->tag()) - KTUserReleaseMessage::kControlTagBase)
                   : nullptr;
}

// ---------------------------------------------------------------------------------------
// Pages a post opens

void KTUserReleaseActions::openPost(const KTUserReleaseItemPtr& item)
{
    if (!item)
        return;
    auto* page = new KTUserComment;
    // Set before the push, because the page starts its first load as soon as its view loads and
    // needs the id by then.
    page->setPostID(item->postID());
    page->setDismissBlock([](bool) {});
    m_page->pushScreen(page);
}

void KTUserReleaseActions::comment(kit::Button* sender)
{
    openPost(itemOfControl(sender));
}

void KTUserReleaseActions::comeFrom(kit::Button* sender)
{
    const KTUserReleaseItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    auto* page = new KTTopicDetail;
    page->setTopicId(item->topicID());
    page->setDismissBlock([](bool) {});
    m_page->pushScreen(page, false);
}

void KTUserReleaseActions::photo(kit::Button* sender, qint64 photoIndex)
{
    const KTUserReleaseItemPtr item = itemOfControl(sender);
    // A post may come without attachments, and the pointer is dereferenced below, so the viewer is
    // created only after this test.
    if (!item || !item->attachment())
        return;
    auto* viewer = new KTBrowseURLPhotos;
    viewer->setPhotoImageUrls(*item->attachment());
    viewer->setPhotoIndex(int(photoIndex));
    m_page->pushScreen(viewer, false);
}

void KTUserReleaseActions::webLink(kit::Button* sender)
{
    const KTUserReleaseItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    // A null screen means there is nothing to push, and the tap ends here.
    if (kit::ViewController* screen = KTPostActions::webLinkScreen(item->url()))
        m_page->pushScreen(screen);
}

// ---------------------------------------------------------------------------------------
// Likes and favourites: the page changes at once, the answer is only logged.

void KTUserReleaseActions::like(kit::Button* sender)
{
    const KTUserReleaseItemPtr item = itemOfControl(sender);
    // The table is reloaded only if the like was accepted, that is, if the call returned true;
    // collect below reloads it in any case.
    if (item && KTPostActions::like(*item, sender, m_page->backGround()))
        m_page->list().reloadTable();
}

void KTUserReleaseActions::collect(kit::Button* sender)
{
    const KTUserReleaseItemPtr item = itemOfControl(sender);
    if (!item)
        return;
    KTPostActions::collect(*item, sender, m_page->backGround());
    m_page->list().reloadTable();
}

// ---------------------------------------------------------------------------------------
// The long press and the sheets

void KTUserReleaseActions::longPress(kit::LongPressGestureRecognizer* recognizer)
{
    // A recognizer passes through several states during one press. Acting on Began alone opens one
    // sheet per press, while the finger is still down.
    if (!recognizer || recognizer->state() != kit::GestureRecognizer::Began)
        return;
    kit::TableView* table = m_page->tableView();
    // The point is taken in the content container's coordinates, not in those of the visible
    // frame, so that the scrolled distance is accounted for. A press outside the rows yields no
    // index path and ends below.
    const auto indexPath =
        table->indexPathForRowAtPoint(recognizer->locationInView(table->contentContainer()));
    const KTUserReleaseItemPtr item = indexPath ? m_page->list().itemAt(indexPath->row) : nullptr;
    if (!item)
        return;
    m_longPressIndex = indexPath->row;
    // The id is what identifies the post once the sheet is answered; the index can go stale while
    // the sheet is open.
    m_longPressPostID = item->postID();
    // The owner decides the sheet: someone else's post can be reported, the signed-in user's own
    // post can be deleted.
    if (item->userID() != session().uuid())
        KTActionSheetWithOthersButtonTitlesAndTag({QStringLiteral("举报")}, m_page,
                                                  KTUserReleaseMessage::kReportSheetTag);
    else
        KTActionSheetWithOthersButtonTitlesAndTag({QStringLiteral("删除")}, m_page,
                                                  KTUserReleaseMessage::kDeleteSheetTag);
}

void KTUserReleaseActions::newMessageSheet()
{
    KTActionSheetWithOthersButtonTitlesAndTag({QStringLiteral("评论信息")}, m_page,
                                              KTUserReleaseMessage::kNewMessageSheetTag);
}

void KTUserReleaseActions::sheetClicked(int tag)
{
    // Handled first because this sheet does not belong to a pressed post, so the lookup below must
    // not stop it.
    if (tag == KTUserReleaseMessage::kNewMessageSheetTag) {
        newMessages(QString::fromLatin1(kKTNewMessageMax));
        return;
    }
    // The list may have changed under the sheet: act on the pressed post or on nothing.
    const qint64 row = m_page->list().rowOf(m_longPressPostID);
    if (row < 0)
        return;
    m_longPressIndex = row;
    if (tag == KTUserReleaseMessage::kReportSheetTag) {
        auto* report = new KTMessageReport;
        report->setReportID(m_longPressPostID);
        report->setReportMessageType(QStringLiteral("post"));
        m_page->pushScreen(report);
        return;
    }
    // Any tag not handled above ends in a deletion, so a new sheet needs its own branch before
    // this line.
    deletePost(m_longPressPostID);
}

void KTUserReleaseActions::deletePost(const QString& postID)
{
    // The answer can arrive after the page was closed. The QPointer then reads as null and the
    // block returns without touching the page.
    QPointer<KTUserReleaseMessage> page(m_page);
    KTHotMessageInterface::shareInterface().deleteRecordWithID(
        postID, QStringLiteral("post"),
        [page, postID](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("deleteRecord->") + kit::describe(reply));
            const KTReply answer = KTReply::status(reply);
            // An answer that is not a dictionary says nothing: nothing is shown.
            if (!page || !answer.isDictionary())
                return;
            if (!answer.isSuccess()) {
                showNotice(page->backGround(), answer.message());
                return;
            }
            // The row is removed in the notice's follow-up, not when the answer arrives. The page
            // is tested again there because it may have closed in the meantime.
            showNotice(page->backGround(), QStringLiteral("贴子删除成功!"), [page, postID] {
                // Removed by id: the row it had may hold another post by now.
                if (!page || !page->list().removePost(postID))
                    return;
                // Deleting the last loaded post would leave an empty list, so the page is loaded
                // afresh: with one post, removePost succeeds, items() is empty and refreshData
                // runs.
                if (page->list().items().isEmpty())
                    page->refreshData();
            });
        },
        {}, m_page);
}

// ---------------------------------------------------------------------------------------
// The notices, the profile and the composer

void KTUserReleaseActions::newMessages(const QString& pageSize)
{
    auto* notices = new KTNewMessage;
    QPointer<KTUserReleaseMessage> page(m_page);
    notices->setDismissBlock([page] {
        // Closing the notices clears the count of the own page's header.
        if (!page || !page->isOwnPage())
            return;
        page->releaseHeader()->setMessageCount(QStringLiteral("0"));
        page->resetTableHeader();
    });
    notices->setMaxPageSize(pageSize);
    m_page->pushScreen(notices);
}

void KTUserReleaseActions::profile()
{
    auto* info = new KTUserInfo;
    const QString id = m_page->userReleaseID();
    // An empty id on the page stands for the signed-in user, so the profile falls back to the
    // session's own id.
    info->setUUID(id.isEmpty() ? session().uuid() : id);
    m_page->pushScreen(info);
}

void KTUserReleaseActions::compose()
{
    auto* composer = new KTReleaseMessage;
    composer->setReleaseFrom(0);
    composer->setTopicId(QStringLiteral(""));
    composer->setTopicName(QStringLiteral(""));
    composer->setShowTemplateURL(QStringLiteral(""));
    QPointer<KTUserReleaseMessage> page(m_page);
    // Lets the composer refresh the list when it calls its block. The page is held weakly, so
    // closing it first turns the call into a no-op.
    composer->setDismissBlock([page] {
        if (page)
            page->refreshData();
    });
    m_page->pushScreen(composer);
}
