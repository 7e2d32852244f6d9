/*
 * Shows two linked lists and keeps two states apart: the province being browsed and the city
 * chosen. m_provinceCellIndexNew and m_cityOfProvinceArray follow the browsed province, while
 * m_cityID, m_cityCellIndex and m_provinceCellIndexOld describe the choice. Tapping a province
 * changes only the first group; tapping a city updates the second, and save sends m_cityID.
 * startAt sets both groups before the tables are built, because each table selects its opening row
 * on creation.
 */
#include "Profile/KTPlaceEditor.h"

#include "Common/KTCityToID.h"
#include "Common/KTStyle.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <algorithm>

namespace {

constexpr auto kStartCityID = "3155";

const QString kCell = QStringLiteral("cell");

}  // namespace

KTPlaceEditor::KTPlaceEditor(QObject* parent) : KTFieldEditor(parent) {}

KTPlaceEditor::~KTPlaceEditor()
{
    // The tables hold this object as data source and delegate, so they are detached in case they
    // outlive it. A table already destroyed reads as null in its QPointer.
    for (kit::TableView* table : {m_provinceTable.data(), m_cityTable.data()})
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
}

void KTPlaceEditor::viewDidLoad()
{
    KTFieldEditor::viewDidLoad();
    setNavigationBar();
    initPlace();
}

void KTPlaceEditor::initPlace()
{
    setTitle(placeTitle());
    // Must come before provinceTable and cityTable are first called, as they read the indexes set
    // here.
    startAt(savedPlace());
    view()->addSubview(backGroundView());
    setContentArea(backGroundView());
    backGroundView()->addSubview(provinceTable());
    backGroundView()->addSubview(cityTable());
}

void KTPlaceEditor::startAt(const QString& place)
{
    const QStringList& provinces = KTCityToID::privinceArray();
    // The record shows a place as "province   city"; its city names the place.
    const QString city = place.simplified().section(u' ', -1);
    const QString id = KTCityToID::cityDict().value(city);
    // A province that is not in the list gives -1.
    const int province = id.isEmpty() ? -1 : int(provinces.indexOf(KTCityToID::cityMapProvince().value(city)));
    // Clamping to 0 keeps a valid province row to open on. Both indexes start equal, so the chosen
    // city's mark can show at once.
    m_provinceCellIndexOld = m_provinceCellIndexNew = std::max(province, 0);
    m_cityOfProvinceArray = KTCityToID::provinceMapCity().value(provinces.value(m_provinceCellIndexNew));
    if (id.isEmpty()) {
        // No place saved (or none the tables know): the first city of the first province.
        m_cityID = QString::fromLatin1(kStartCityID);
        m_cityCellIndex = 0;
        return;
    }
    // A city the lists do not offer is still what is sent, with no row checked.
    m_cityID = id;
    // For a city missing from the list this is -1, which matches no row and makes cityTable skip
    // its opening selection.
    m_cityCellIndex = int(m_cityOfProvinceArray.indexOf(city));
}

kit::View* KTPlaceEditor::backGroundView()
{
    if (!m_backGroundView) {
        m_backGroundView = new kit::View(QRectF(0, 0, KTStyle::W(), KTStyle::H() - 64));
        m_backGroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_backGroundView;
}

kit::TableView* KTPlaceEditor::makeList(const QRectF& frame)
{
    auto* table = new kit::TableView(frame, kit::TableView::Plain);
    table->setBackgroundColor(kit::Color::clear());
    // One object serves both tables, so the callbacks tell them apart by comparing the table
    // pointer.
    table->setDataSource(this);
    table->setDelegate(this);
    return table;
}

kit::TableView* KTPlaceEditor::provinceTable()
{
    if (!m_provinceTable) {
        const double w = KTStyle::W();
        m_provinceTable = makeList(QRectF(0, 0, w / 3, KTStyle::H() - 64));
        m_provinceTable->setShowsVerticalScrollIndicator(false);
        m_provinceTable->setTableFooterView(new kit::View(QRectF(0, 0, w / 3, 1)));
        m_provinceTable->selectRowAtIndexPath({0, m_provinceCellIndexNew}, false,
                                              kit::TableView::ScrollPositionMiddle);
    }
    return m_provinceTable;
}

kit::TableView* KTPlaceEditor::cityTable()
{
    if (!m_cityTable) {
        const double w = KTStyle::W();
        // The cities take the right two thirds: on a width of 360 the list starts at 120 and is
        // 240 wide.
        m_cityTable = makeList(QRectF(w / 3, 0, w / 3 * 2, KTStyle::H() - 64));
        m_cityTable->setTableFooterView(new kit::View(QRectF()));
        if (m_cityCellIndex >= 0)
            m_cityTable->selectRowAtIndexPath({0, m_cityCellIndex}, false, kit::TableView::ScrollPositionMiddle);
    }
    return m_cityTable;
}

int KTPlaceEditor::numberOfRowsInSection(kit::TableView* tableView, int)
{
    if (tableView == m_provinceTable)
        return int(KTCityToID::privinceArray().size());
    return int(m_cityOfProvinceArray.size());
}

kit::TableViewCell* KTPlaceEditor::cellForRowAtIndexPath(kit::TableView* tableView,
                                                         const kit::IndexPath& indexPath)
{
    kit::TableViewCell* cell = tableView->dequeueReusableCell(kCell);
    if (!cell)
        cell = new kit::TableViewCell(kit::TableViewCell::StyleDefault, kCell);
    if (tableView == m_provinceTable) {
        cell->textLabel()->setText(KTCityToID::privinceArray().value(indexPath.row));
        auto* selected = new kit::View(QRectF(QPointF(0, 0), cell->size()));
        selected->setBackgroundColor(KTStyle::placeSelected());
        cell->setSelectedBackgroundView(selected);
        cell->setAccessoryType(kit::TableViewCell::AccessoryDisclosureIndicator);
        return cell;
    }
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyleGray);
    cell->setBackgroundColor(kit::Color::clear());
    cell->textLabel()->setText(m_cityOfProvinceArray.value(indexPath.row));
    // The mark shows only in the list of the province the city was chosen in.
    const bool chosen = m_provinceCellIndexOld == m_provinceCellIndexNew && indexPath.row == m_cityCellIndex;
    // The accessory is set in both cases because a reused cell may still carry the checkmark of an
    // earlier row.
    cell->setAccessoryType(chosen ? kit::TableViewCell::AccessoryCheckmark
                                  : kit::TableViewCell::AccessoryNone);
    return cell;
}

void KTPlaceEditor::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    if (tableView == m_provinceTable) {
        // Browsing leaves m_cityID alone, so saving now still sends the city chosen before. With a
        // choice in province 0 and a tap on province 3, the indexes are 0 and 3 and no city is
        // marked.
        m_provinceCellIndexNew = indexPath.row;
        m_cityOfProvinceArray =
            KTCityToID::provinceMapCity().value(KTCityToID::privinceArray().value(indexPath.row));
        cityTable()->reloadData();
        // Back in the province of the chosen city, its row is selected again.
        if (m_provinceCellIndexOld == m_provinceCellIndexNew)
            cityTable()->selectRowAtIndexPath({0, m_cityCellIndex}, true, kit::TableView::ScrollPositionNone);
        return;
    }
    // The name is looked up in the browsed province's list, the same one the rows were drawn from.
    m_cityID = KTCityToID::cityNameToCityId(m_cityOfProvinceArray.value(indexPath.row));
    // From here the browsed province is also the chosen one, which lets the checkmark appear in
    // this list.
    m_provinceCellIndexOld = m_provinceCellIndexNew;
    m_cityCellIndex = indexPath.row;
    // The reload moves the checkmark from the old row to the new one; the selection is then set on
    // the fresh rows.
    cityTable()->reloadData();
    cityTable()->selectRowAtIndexPath(indexPath, true, kit::TableView::ScrollPositionNone);
}
