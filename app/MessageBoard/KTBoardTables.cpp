#include "MessageBoard/KTBoardTables.h"

#include "Common/KTListTables.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTMessageBoardList.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTPostActions.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"

namespace {

const QString kCellIdentifier = QStringLiteral("messageTableCell");

}  // namespace

KTBoardTables::KTBoardTables(KTViewController* screen, KTMessageBoardList& newest,
                             KTMessageBoardList& hottest, KTBoardRowOpener::Push push)
    : QObject(screen), m_screen(screen), m_new(newest), m_hot(hottest), m_push(std::move(push))
{
}

kit::TableView* KTBoardTables::make(KTMessageBoardList& list, const QRectF& frame,
                                    std::function<void()> reload, std::function<void()> more)
{
    kit::TableView* table =
        KTListTables::refreshingTable(m_screen, this, this, frame, kit::Color::groupTableViewBackground(),
                                      std::move(reload), std::move(more));
    list.setTable(table);
    auto* press = new kit::LongPressGestureRecognizer;
    press->setDelegate(this);
    press->addTarget(this, &KTBoardTables::handleLongPressTableCell);
    kit::addGestureRecognizer(table, press);
    return table;
}

KTMessageBoardList* KTBoardTables::listOfTable(const QObject* table) const
{
    if (table && table == m_new.table())
        return &m_new;
    if (table && table == m_hot.table())
        return &m_hot;
    return nullptr;
}

int KTBoardTables::numberOfRowsInSection(kit::TableView* tableView, int)
{
    KTMessageBoardList* list = listOfTable(tableView);
    return list ? int(list->items().size()) : 0;
}

kit::TableViewCell* KTBoardTables::cellForRowAtIndexPath(kit::TableView* tableView,
                                                         const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTMessageTableCell*>(tableView->dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = new KTMessageTableCell(kit::TableViewCell::StyleDefault, kCellIdentifier);
    KTMessageBoardList* list = listOfTable(tableView);
    const KTMessageTableItemPtr item = list ? list->itemAt(indexPath.row) : nullptr;
    if (!item)
        return cell;
    cell->setActions(&list->actions());
    cell->setMessageItem(item);
    return cell;
}

double KTBoardTables::heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    KTMessageBoardList* list = listOfTable(tableView);
    return list ? list->rowHeight(indexPath.row) : 0;
}

void KTBoardTables::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    KTMessageBoardList* list = listOfTable(tableView);
    if (const KTMessageTableItemPtr item = list ? list->itemAt(indexPath.row) : nullptr)
        KTBoardRowOpener::open(*item, m_push);
}

void KTBoardTables::handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
{
    if (KTMessageBoardList* list = recognizer ? listOfTable(recognizer->view()) : nullptr)
        list->actions().longPress(recognizer,
                                  [list](kit::TableView*, qint64 row) { return list->itemAt(row); });
}
