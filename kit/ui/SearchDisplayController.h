#pragma once

#include "kit/ui/SearchBar.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

// Shows the results of a search over a screen: made from a search bar and the screen
// (its contents controller), it keeps a results table that lies over the screen's view,
// below the bar, while it is active.
namespace kit {

class TableView;
class TableViewDataSource;
class TableViewDelegate;
class SearchDisplayController;

class SearchDisplayDelegate {
public:
    virtual ~SearchDisplayDelegate() = default;
};

class SearchDisplayController : public QObject {
    Q_OBJECT
public:
    SearchDisplayController(SearchBar* searchBar, ViewController* contentsController);
    ~SearchDisplayController() override;

    SearchBar* searchBar() const { return m_searchBar; }
    ViewController* searchContentsController() const { return m_contents; }
    // Made on first use; it belongs to this controller until it is shown.
    TableView* searchResultsTableView();
    void setSearchResultsDataSource(TableViewDataSource* dataSource);
    void setSearchResultsDelegate(TableViewDelegate* delegate);
    QString searchResultsTitle() const { return m_title; }
    void setSearchResultsTitle(const QString& title) { m_title = title; }
    SearchDisplayDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(SearchDisplayDelegate* delegate) { m_delegate = delegate; }

    bool isActive() const { return m_active; }
    void setActive(bool active, bool animated = false);

private:
    QPointer<SearchBar> m_searchBar;
    QPointer<ViewController> m_contents;
    QPointer<TableView> m_table;
    QString m_title;
    WeakDelegate<SearchDisplayDelegate> m_delegate;
    bool m_active = false;
};

}  // namespace kit
