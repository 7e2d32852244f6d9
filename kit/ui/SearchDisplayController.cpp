/*
 * Keeps one results table for a search and lays it over the screen's view while the search is
 * active. Setting a data source or delegate makes the table if there is none yet, so both can be
 * set before the first activation.
 */
#include "kit/ui/SearchDisplayController.h"

#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

#include <algorithm>

namespace kit {

SearchDisplayController::SearchDisplayController(SearchBar* searchBar, ViewController* contentsController)
    : QObject(contentsController), m_searchBar(searchBar), m_contents(contentsController)
{
}

SearchDisplayController::~SearchDisplayController()
{
    // A table already added to the screen's view has a parent that deletes it and may outlive this
    // controller, so it is cut off from its source and delegate here. One without a parent is
    // deleted here.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
        if (!m_table->parent())
            delete m_table.data();
    }
}

TableView* SearchDisplayController::searchResultsTableView()
{
    if (!m_table) {
        m_table = new TableView(QRectF(), TableView::Plain);
        m_table->setObjectName(QStringLiteral("searchResultsTableView"));
        m_table->hide();
    }
    return m_table;
}

void SearchDisplayController::setSearchResultsDataSource(TableViewDataSource* dataSource)
{
    searchResultsTableView()->setDataSource(dataSource);
}

void SearchDisplayController::setSearchResultsDelegate(TableViewDelegate* delegate)
{
    searchResultsTableView()->setDelegate(delegate);
}

void SearchDisplayController::setActive(bool active, bool animated)
{
    Q_UNUSED(animated);
    if (active == m_active)
        return;
    m_active = active;
    TableView* table = searchResultsTableView();
    if (!active || !m_contents) {
        table->hide();
        return;
    }
    View* over = m_contents->view();
    const double top = m_searchBar ? m_searchBar->frame().bottom() : 0;
    // With the bar's bottom at 64 in a view 480 high, the table starts at 64 and is 416 high; the
    // maximum stops a negative height.
    table->setFrame(QRectF(0, top, over->width(), std::max(0.0, over->height() - top)));
    over->addSubview(table);
    table->show();
    table->raise();
    table->reloadData();
}

}  // namespace kit
