/*
 * Runs a paged list in which the section number is the index into m_list. The constructor hands
 * m_list its callbacks for sending, reading, measuring and reporting, and the table methods then
 * read from it. A removal passes from the long press through action sheet, alert and server call
 * to removalAnswered. Those steps share m_pressedID, an ID and not a position, because the list
 * may be reloaded between any two of them.
 */
#include "UserCenter/KTMyCollection.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTListTables.h"
#include "Common/KTNavigator.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTMyCollectionCell.h"
#include "kit/core/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"

namespace {

using KTStyle::W;

}  // namespace

KTMyCollection::KTMyCollection(QObject* parent)
    : KTListScreenOf({QStringLiteral("我的收藏"), QStringLiteral("收藏感兴趣的热聊!"),
                      kit::Color::lightGray(), KTStyle::secondaryFont()},
                     parent)
{
    m_list.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_list.setRecordReader([](const QJsonValue& element) {
        auto record = std::make_shared<KTMyCollectionModel>();
        record->setDataInfo(element.toObject());
        return record;
    });
    m_list.setHeightRule([](const KTMyCollectionModelPtr& record) { return double(record->cellHeight()); });
    // "objlist" without its "lists" is a page of none.
    m_list.setListMayBeMissing(true);
    m_list.setOnSettled([this] { emptyStateFollowsAnswer(); });
    // A refusal is an answer with a message from the server, shown as it comes; a request that got
    // no usable answer goes to setOnFailed instead.
    m_list.setOnRefused([this](const KTReply& answer) {
        KTScreenFeedback::showNotice(pageView(), pageView()->bounds(), answer.message(), 0);
    });
    m_list.setOnFailed([this](const kit::HttpError&) { showLoadFailed(); });
}

void KTMyCollection::tableBuilt(kit::TableView* table)
{
    // The recognizer sits on the table, not on the cells, so reused cells need no set-up and the
    // handler works out the row from the press.
    auto* press = new kit::LongPressGestureRecognizer;
    press->addTarget(this, &KTMyCollection::handleLongPressTableCell);
    kit::addGestureRecognizer(table, press);
}

// --- paging -----------------------------------------------------------------------------

void KTMyCollection::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    // The pull-to-refresh controls are the only sign of a page load here.
    KTHotMessageInterface::shareInterface().getPrivatePostList(
        KTAccessNetInfo::shareKTAccessNetInfo().uuid(), QString::number(request.page),
        QStringLiteral("collection"), [answer](const QJsonValue& reply) { answer.reply(reply); },
        [answer](const kit::HttpError& error) { answer.failed(error); }, this);
}

// --- rows -------------------------------------------------------------------------------

double KTMyCollection::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    return m_list.rowHeight(indexPath.section, W());
}

kit::TableViewCell* KTMyCollection::cellForRowAtIndexPath(kit::TableView* table,
                                                          const kit::IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("messageHotTableCell");
    auto* cell = qobject_cast<KTMyCollectionCell*>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new KTMyCollectionCell(kit::TableViewCell::StyleDefault, identifier);
    // The table needs a cell in any case, so a section outside the list gets one that is not
    // filled.
    if (!m_list.contains(indexPath.section))
        return cell;
    const KTMyCollectionModel& record = *m_list.rows().at(indexPath.section);
    // Both sizes come from the same model methods that cellHeight() uses, so the cell is laid out
    // by the numbers its row was measured with.
    cell->setPicterButtonHeith(record.picterButtonHeight(), record.textHeight(), record.avatorUrl,
                               record.nickName, record.addTime, record.content, record.attachmentIndexZero,
                               record.url);
    return cell;
}

void KTMyCollection::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // Done before the range check, so the highlight goes even when there is no post to open.
    table->deselectRowAtIndexPath(indexPath, true);
    if (!m_list.contains(indexPath.section))
        return;
    pushRowPage(
        KTNavigator::shared().post(m_list.rows().at(indexPath.section)->invitationID, reloadWhenChanged()));
}

// --- removal ----------------------------------------------------------------------------

void KTMyCollection::handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
{
    if (const auto path = KTListTables::pressedRow(recognizer))
        pressRow(path->section);
}

void KTMyCollection::pressRow(int section)
{
    if (!m_list.contains(section))
        return;
    // The ID is kept because a section number would point at another post if a refresh moved the
    // rows while the sheet or the alert is open.
    m_pressedID = m_list.rows().at(section)->invitationID;
    KTActionSheetWithOthersButtonTitles({QStringLiteral("删除")}, this);
}

void KTMyCollection::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    // Index 1 is the sheet's "删除" and only leads to the question. With another index nothing more
    // happens, and m_pressedID stays until the next press overwrites it.
    if (buttonIndex == 1)
        KTAlertWithMessageTwoButtonDelegateTag(QStringLiteral("确定删除收藏的热聊？"),
                                               QStringLiteral("不删除"), QStringLiteral("删除"), this,
                                               kDeleteAlertTag);
}

void KTMyCollection::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    // The box is taken down here whichever button was hit; only index 1 goes on to the removal.
    alertView->removeFromSuperview();
    if (buttonIndex == 1)
        deleteCollection();
}

// Gives the first section holding the post, or -1 when it is not listed. With posts a, b, c, the
// ID of c gives 2.
int KTMyCollection::sectionOf(const QString& postID)
{
    const auto& rows = m_list.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->invitationID == postID)
            return i;
    }
    return -1;
}

void KTMyCollection::deleteCollection()
{
    // Copied because another long press may change m_pressedID while the request is under way; the
    // answer must still act on this post.
    const QString postID = m_pressedID;
    // The post pressed is no longer listed (a refresh came in between): nothing to remove.
    if (postID.isNull() || sectionOf(postID) < 0)
        return;
    auto finish = KTScreenFeedback::startLoading(this, QStringLiteral("正在加载"));
    // Fetched now and held weakly: when the answer comes the screen may be gone and could no
    // longer be asked for its tab bar controller.
    QPointer<kit::TabBarController> tabs(tabBarController());
    QPointer<KTMyCollection> self(this);
    // Not bound to the screen: the indicator goes off and a token no longer valid still
    // leads to the new log-in (once the notice's time is up) when the user has left.
    KTHotMessageInterface::shareInterface().collectionWithPostID(
        postID, QStringLiteral("cancel"),
        [self, finish, postID, tabs](const QJsonValue& reply) {
            finish();
            // The delay hangs on the application, so it runs out even if the screen is closed
            // meanwhile. The same reply still goes to removalAnswered below.
            if (KTReply::status(reply).hasCode(-2))
                kit::after(&kit::Application::sharedApplication(), 1.5, [tabs] { loginAgainFrom(tabs); });
            if (self)
                self->removalAnswered(reply, postID);
        },
        [self, finish](const kit::HttpError&) {
            // No row is touched on a failed request, so the post stays listed and can be pressed
            // again.
            finish();
            if (self)
                KTScreenFeedback::showNetworkToast(self->pageView());
        });
}

void KTMyCollection::removalAnswered(const QJsonValue& reply, const QString& postID)
{
    const KTReply answer = KTReply::status(reply);
    // A reply of another shape says nothing about the removal, so the row stays.
    if (!answer.isDictionary())
        return;
    if (!answer.isSuccess()) {
        KTScreenFeedback::showNotice(pageView(), pageView()->bounds(), answer.message(), 0);
        return;
    }
    // Looked up again, since the rows may have changed while the server was answering. If a reload
    // already dropped the post, there is no section to delete.
    const int section = sectionOf(postID);
    if (section < 0)
        return;
    // The record goes before the table is told, because numberOfSectionsInTableView reads
    // m_list.count(): with ten posts it must already say nine when the table closes its update for
    // one deleted section.
    m_list.removeRow(section);
    listTable()->beginUpdates();
    listTable()->deleteSections({section}, kit::TableView::RowAnimationAutomatic);
    listTable()->endUpdates();
    // With the last row gone the list is fetched anew, so posts not loaded so far can appear. The
    // header is used when there is one, as its control is the sign of loading; otherwise the data
    // is refreshed directly.
    if (m_list.count() == 0) {
        if (kit::RefreshHeader* header = listTable()->refreshHeader())
            header->beginRefreshing();
        else
            refreshData();
    }
}
