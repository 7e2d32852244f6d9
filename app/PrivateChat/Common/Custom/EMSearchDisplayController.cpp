/*
 * Answers a search table's questions by handing each one to a stored block, with a fixed answer
 * when that block is empty. The constructor makes the object data source and delegate of its own
 * results table, so the table's calls come back to the methods below. Rows are counted in the
 * header from the stored results, while cells, heights and taps go through the blocks here.
 */
#include "PrivateChat/Common/Custom/EMSearchDisplayController.h"

#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"
#include "kit/core/Localization.h"

namespace {

const QString kSearchDisplayCell = QStringLiteral("ContactListCell");

}  // namespace

EMSearchDisplayController::EMSearchDisplayController(kit::SearchBar* searchBar,
                                                     kit::ViewController* contentsController)
    : kit::SearchDisplayController(searchBar, contentsController)
{
    setSearchResultsDataSource(this);
    setSearchResultsDelegate(this);
    setSearchResultsTitle(kit::localized(QStringLiteral("searchResults")));
}

EMSearchDisplayController::~EMSearchDisplayController()
{
    // The base destructor runs after this body, when this class's overrides and blocks are gone,
    // so the table is detached from them first.
    setSearchResultsDataSource(nullptr);
    setSearchResultsDelegate(nullptr);
}

kit::TableViewCell* EMSearchDisplayController::cellForRowAtIndexPath(kit::TableView* table,
                                                                     const kit::IndexPath& indexPath)
{
    // The block's cell is returned as it is, with no fallback if the block gives null.
    if (m_cell)
        return m_cell(table, indexPath);
    // New cells carry the same identifier that is asked for here, so they can be found again for
    // reuse. Nothing from the record is written into them.
    kit::TableViewCell* cell = table->dequeueReusableCell(kSearchDisplayCell);
    return cell ? cell : new KTBaseTableViewCell(kit::TableViewCell::StyleDefault, kSearchDisplayCell);
}

bool EMSearchDisplayController::canEditRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    return m_canEdit ? m_canEdit(table, indexPath) : false;
}

double EMSearchDisplayController::heightForRowAtIndexPath(kit::TableView* table,
                                                          const kit::IndexPath& indexPath)
{
    return m_height ? m_height(table, indexPath) : 50;
}

void EMSearchDisplayController::didSelectRowAtIndexPath(kit::TableView* table,
                                                        const kit::IndexPath& indexPath)
{
    if (m_select)
        m_select(table, indexPath);
}

void EMSearchDisplayController::didDeselectRowAtIndexPath(kit::TableView* table,
                                                          const kit::IndexPath& indexPath)
{
    if (m_deselect)
        m_deselect(table, indexPath);
}
