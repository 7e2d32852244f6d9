/*
 * Lets the user pick one of two rows and sends the choice as a number. setSex() has to come before
 * viewDidLoad(), which turns the stored string into a row index once. From then on a tap changes
 * the index and moves the check mark, and postBirthday() turns the index back into a value for the
 * base class to post.
 */
#include "Profile/KTSex.h"

#include "Common/KTAccessNetInfo.h"
#include "UserCenter/KTShop.h"
#include "kit/core/Value.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

KTSex::KTSex(QObject* parent) : KTFieldEditor(parent) {}

KTSex::~KTSex()
{
    // The table holds this object as data source and delegate; clearing both keeps a table that
    // outlives the editor from calling into it.
    if (m_sexTable) {
        m_sexTable->setDataSource(nullptr);
        m_sexTable->setDelegate(nullptr);
    }
}

void KTSex::viewDidLoad()
{
    KTFieldEditor::viewDidLoad();
    setNavigationBar();
    initSexView();
}

void KTSex::initSexView()
{
    setTitle(QStringLiteral("性别"));
    const qint64 sex = kit::intValue(m_sex);
    // "2" selects row 1; "1", an empty string or another value falls back to row 0.
    m_selectSex = sex == 2 ? 1 : 0;
    view()->addSubview(contentBGView());
    setContentArea(contentBGView());
    contentBGView()->addSubview(sexTable());
}

kit::View* KTSex::contentBGView()
{
    if (!m_contentBGView) {
        m_contentBGView = new kit::View(QRectF(0, 0, KTShop::W(), KTShop::H() - 64));
        m_contentBGView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_contentBGView;
}

kit::TableView* KTSex::sexTable()
{
    if (!m_sexTable) {
        m_sexTable = new kit::TableView(view()->bounds(), kit::TableView::Plain);
        m_sexTable->setBackgroundColor(kit::Color::clear());
        m_sexTable->setTableFooterView(new kit::View(QRectF()));
        m_sexTable->setDataSource(this);
        m_sexTable->setDelegate(this);
    }
    return m_sexTable;
}

kit::TableViewCell* KTSex::cellForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("identifier");
    kit::TableViewCell* cell = tableView->dequeueReusableCell(identifier);
    if (!cell)
        cell = new kit::TableViewCell(kit::TableViewCell::StyleSubtitle, identifier);
    cell->textLabel()->setText(m_sexArray.value(indexPath.row));
    // A reused cell may still carry the check mark of its former row, so it is cleared first.
    cell->setAccessoryType(kit::TableViewCell::AccessoryNone);
    if (indexPath.row == m_selectSex) {
        cell->setAccessoryType(kit::TableViewCell::AccessoryCheckmark);
        m_selectedCell = cell;
    }
    return cell;
}

void KTSex::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    m_selectSex = indexPath.row;
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Clearing comes before setting, so a tap on the row already checked leaves it checked.
    if (m_selectedCell)
        m_selectedCell->setAccessoryType(kit::TableViewCell::AccessoryNone);
    if (kit::TableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath)) {
        cell->setAccessoryType(kit::TableViewCell::AccessoryCheckmark);
        m_selectedCell = cell;
    }
}

void KTSex::postBirthday()
{
    // Reverses the mapping in initSexView(): row 0 is sent as "1", row 1 as "2".
    postData(QString::number(m_selectSex + 1));
}

std::function<void(const QString&)> KTSex::sessionSetter() const
{
    return [](const QString& sex) { KTAccessNetInfo::shareKTAccessNetInfo().setSex(sex); };
}
