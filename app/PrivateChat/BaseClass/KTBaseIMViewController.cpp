/*
 * Drives a table from one list of records, where the factory picks the row class for each record.
 * viewDidLoad registers the row classes under their names, and cellForRowAtIndexPath dequeues by
 * the name of the class it was given. Heights go through the same lookup, so a row and its height
 * agree. Both read m_dataSource at call time, so a change to the list has to be followed by a
 * reload of the table.
 */
#include "PrivateChat/BaseClass/KTBaseIMViewController.h"

#include "PrivateChat/Fectory/KTCellFectory.h"
#include "PrivateChat/SubClass/KTDefriendLiseCell.h"
#include "PrivateChat/SubClass/KTFansListCell.h"
#include "PrivateChat/SubClass/KTNearbyCell.h"

#include "kit/ui/Color.h"
#include "kit/ui/Screen.h"

KTBaseIMViewController::KTBaseIMViewController(QObject* parent) : KTViewController(parent) {}

KTBaseIMViewController::~KTBaseIMViewController()
{
    // The pointer is null when loadView never ran or the table was destroyed first. A table that
    // outlives this object must not keep calling it.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void KTBaseIMViewController::loadView()
{
    KTViewController::loadView();
    m_tableView = new kit::TableView(kit::Screen::mainScreen().bounds(), kit::TableView::Plain);
    m_tableView->setObjectName(QStringLiteral("peopleTable"));
    m_tableView->setBackgroundColor(kit::Color::clear());
    m_tableView->setAutoresizingMask(kit::View::FlexibleHeight);
    m_tableView->setTableFooterView(new kit::View(QRectF()));
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorNone);
    view()->addSubview(m_tableView);
}

void KTBaseIMViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    for (const KTCellClass* cellClass : {&KTCellClassOf<KTNearbyCell>(), &KTCellClassOf<KTDefriendLiseCell>(),
                                         &KTCellClassOf<KTFansListCell>()}) {
        // The maker is copied into the lambda, which fixes the default style because the table
        // hands over only the identifier.
        const KTCellClass::Maker make = cellClass->make;
        m_tableView->registerClass(
            [make](const QString& id) -> kit::TableViewCell* {
                return make(kit::TableViewCell::StyleDefault, id);
            },
            cellClass->name);
    }
}

KTBaseModelPtr KTBaseIMViewController::recordAt(int row) const
{
    // A row outside the list gives a null record, for example row 3 of 3 records, instead of an
    // out-of-range read.
    return row >= 0 && row < m_dataSource.size() ? m_dataSource.at(row) : nullptr;
}

int KTBaseIMViewController::numberOfRowsInSection(kit::TableView*, int)
{
    return int(m_dataSource.size());
}

kit::TableViewCell* KTBaseIMViewController::cellForRowAtIndexPath(kit::TableView* table,
                                                                  const kit::IndexPath& indexPath)
{
    const KTBaseModelPtr record = recordAt(indexPath.row);
    const KTCellClass* cellClass = KTCellFectory::cellClassForModel(record.get());
    if (!cellClass)
        return nullptr;
    // The cast gives null for a cell that is not a people row, and that null is returned without
    // being filled.
    auto* cell = qobject_cast<KTBaseTableViewCell*>(table->dequeueReusableCell(cellClass->name));
    if (cell)
        cell->setDataForCell(record);
    return cell;
}

double KTBaseIMViewController::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    const KTBaseModelPtr record = recordAt(indexPath.row);
    const KTCellClass* cellClass = KTCellFectory::cellClassForModel(record.get());
    // The record is dereferenced only once a class is found, which relies on the factory answering
    // no class for a null record.
    return cellClass ? cellClass->cellHeightForModel(*record) : 0;
}
