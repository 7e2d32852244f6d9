/*
 * Loads the block list, shows it in a table and lifts blocks, either one at a time through a row's
 * delete action or several together when edit mode ends. Both ways send account ids to the server
 * and leave the list alone until an answer comes: liftAccepted() then removes the rows, and
 * liftFailed() shows a hint and redraws. m_dataSource backs the table, so the code changes it
 * together with the table and the empty-list label. Replies can arrive after the list has changed,
 * which is why lifts are tracked by id and not by row.
 */
#include "PrivateChat/SubClass/KTDefriendListController.h"

#include "Common/KTApp.h"
#include "Common/KTPeopleResources.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/UIViewController+HUD.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "PrivateChat/ParserData/KTDefriendListParser.h"
#include "PrivateChat/SubClass/KTDefriendListModel.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

namespace {

const QString kDefriendListNoData = QStringLiteral("当前没有拉黑记录");
const QString kDeleteMsgPoint = QStringLiteral("取消拉黑成功");

using KTApp::account;

}  // namespace

void KTDefriendListController::loadView()
{
    KTBaseIMViewController::loadView();
    KTPeopleResources::load();
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTDefriendListController::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(editButtonItem());
    setTitle(QStringLiteral("黑名单"));
    // The parser has to exist before reloadDataSource() below, whose reply handler uses it.
    m_parser = std::make_unique<KTDefriendListParser>();
    m_tableView->setScrollsToTop(true);
    reloadDataSource();
}

void KTDefriendListController::viewDidLoad()
{
    KTBaseIMViewController::viewDidLoad();
    view()->addSubview(noDataLabel());
}

// Builds the label on first use, so viewDidLoad() and updateNoDataLabel() may come in either
// order. The QPointer turns null if the label is destroyed, and the next call then builds a new
// one.
kit::Label* KTDefriendListController::noDataLabel()
{
    if (!m_noDataLabel) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        m_noDataLabel = new kit::Label(QRectF(0, 0, screen.width(), screen.height() - 64));
        m_noDataLabel->setObjectName(QStringLiteral("noDataLabel"));
        m_noDataLabel->setText(kDefriendListNoData);
        m_noDataLabel->setTextAlignment(kit::TextAlignment::Center);
        m_noDataLabel->setTextColor(KTStyle::detailGrey());
        // The label lies over the table, so mouse events have to pass through it to the rows
        // beneath.
        m_noDataLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return m_noDataLabel;
}

void KTDefriendListController::reloadDataSource()
{
    account().getDefriendListWithSuccess(
        [this](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("block list: %1").arg(kit::describe(reply)));
            const KTReply answer = KTReply::result(reply);
            // A refused reply returns before anything changes. A failed request has an empty
            // callback, so there too the current list stays.
            if (!answer.isSuccess())
                return;
            // The records are replaced before the label and the table are refreshed, since both
            // read m_dataSource.
            m_dataSource = m_parser->dataParserFormDic(reply.toObject());
            UserProfileManager::sharedInstance().savePeopleInMemory(reply.toObject());
            updateNoDataLabel();
            m_tableView->reloadData();
        },
        {}, this);
}

void KTDefriendListController::updateNoDataLabel()
{
    noDataLabel()->setHidden(!m_dataSource.isEmpty());
}

QString KTDefriendListController::uuidAt(int row) const
{
    // The cast gives null for a missing record as well as for one of another type, and both end in
    // an empty id.
    const auto* user = dynamic_cast<const KTDefriendListModel*>(recordAt(row).get());
    return user ? user->uuid() : QString();
}

// The qualified call below skips this class's own setEditing(), which would also put the table
// into multiple selection.
QString KTDefriendListController::titleForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView*,
                                                                                    const kit::IndexPath&)
{
    // Only the screen's flag: the edit item shows "完成" while the row is open.
    kit::ViewController::setEditing(true, false);
    return QStringLiteral("删除");
}

void KTDefriendListController::didEndEditingRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    // Qualified for the same reason as above: this class's setEditing(false) would collect ticked
    // rows and send them.
    kit::ViewController::setEditing(false, false);
}

void KTDefriendListController::commitEditingStyle(kit::TableView*, kit::TableViewCell::EditingStyle style,
                                                  const kit::IndexPath& indexPath)
{
    if (style != kit::TableViewCell::EditingStyleDelete || !recordAt(indexPath.row))
        return;
    // Taken now and captured by value, because the row may show another user, or be gone, when the
    // answer arrives.
    const QString uuid = uuidAt(indexPath.row);
    account().cancelDefriendGetWithUUID(
        uuid,
        [this, uuid](const QJsonValue& reply) {
            if (KTReply::result(reply).isSuccess())
                liftAccepted({uuid}, kit::TableView::RowAnimationFade);
            else
                liftFailed();
        },
        [this](const kit::HttpError&) { liftFailed(); }, this);
}

// Entering edit mode turns on multiple selection; leaving it is what submits the ticked users.
// With two rows ticked, one request carries both ids; with none ticked, nothing is sent and the
// mode just ends.
void KTDefriendListController::setEditing(bool editing, bool animated)
{
    if (editing) {
        kit::ViewController::setEditing(true, animated);
        m_tableView->setAllowsMultipleSelectionDuringEditing(true);
        m_tableView->setEditing(true, false);
        return;
    }
    // Read before the table leaves editing at the end of this method, while the ticked rows can
    // still be asked for.
    const QList<kit::IndexPath> ticked = m_tableView->indexPathsForSelectedRows();
    QStringList uuids;
    for (const kit::IndexPath& indexPath : ticked)
        if (recordAt(indexPath.row))
            uuids << uuidAt(indexPath.row);
    // The caller's animation is kept when nothing was ticked; with users to send, the mode ends
    // without one.
    kit::ViewController::setEditing(false, uuids.isEmpty() ? animated : false);
    if (!uuids.isEmpty())
        account().postCancelDefriendListWithUserList(
            uuids,
            [this, uuids](const QJsonValue& reply) {
                if (KTReply::result(reply).isSuccess())
                    liftAccepted(uuids, kit::TableView::RowAnimationLeft);
                else
                    liftFailed();
            },
            [this](const kit::HttpError&) { liftFailed(); }, this);
    // Runs without waiting for the answer, so the rows stay listed outside edit mode until
    // liftAccepted() removes them.
    m_tableView->setAllowsMultipleSelectionDuringEditing(false);
    m_tableView->setEditing(false, false);
}

void KTDefriendListController::liftAccepted(const QStringList& uuids, kit::TableView::RowAnimation animation)
{
    // The rows that show the sent users now; one an earlier answer took away is gone already.
    QList<kit::IndexPath> rows;
    for (int row = 0; row < m_dataSource.size(); ++row)
        if (uuids.contains(uuidAt(row)))
            rows << kit::IndexPath{0, row};
    // The success message comes before the check for rows, so an accepted lift is confirmed even
    // when its users have already left the list.
    deleteMsg(kDeleteMsgPoint);
    if (rows.isEmpty())
        return;
    m_tableView->beginUpdates();
    // Removes from the bottom up, so the smaller indexes stay valid: for rows 1 and 3, taking 3
    // out first leaves row 1 in place. The records must be gone before endUpdates(), so that the
    // row count agrees with the deleted rows.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_dataSource.removeAt(it->row);
    updateNoDataLabel();
    // `rows` holds the positions from before the removal, which are the ones the table still
    // shows.
    m_tableView->deleteRowsAtIndexPaths(rows, animation);
    m_tableView->endUpdates();
}

// m_dataSource is untouched, so the reload brings back the same users in the same rows.
void KTDefriendListController::liftFailed()
{
    UIViewControllerHUD::showHint(this, QStringLiteral("删除失败"));
    m_tableView->reloadData();
}

void KTDefriendListController::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // While editing, the selection is the tick that setEditing() later collects, so it has to
    // stay.
    if (!table->isEditing())
        table->deselectRowAtIndexPath(indexPath, true);
}

void KTDefriendListController::deleteMsg(const QString& message)
{
    kit::Toast::show(view(), message, 2);
}

void KTDefriendListController::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
