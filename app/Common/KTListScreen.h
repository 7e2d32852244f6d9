#pragma once

#include "Common/KTPagedList.h"
#include "Common/KTViewController.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// A screen that is one paged list of the user's own (favourites, followed topics): a
// refreshing table on the grey page under the bars, a back button, and a label in the
// table's footer while the list is empty: the screen's text after a first page of none,
// the failure's after a failed transfer with nothing listed. A row opens its page, and a
// change made there reloads the list. The screen keeps its list (paging()), the request
// it sends, its rows and cells, and what it shows on a refusal.
class KTListScreen : public KTViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    // What the screen says: its title in the navigation bar, and the text of an empty
    // list in its colour (and font: the label's own when none).
    struct Look {
        QString title;
        QString emptyText;
        QColor emptyColor;
        std::optional<QFont> emptyFont;
    };

    ~KTListScreen() override;

    virtual KTPagedListCore& paging() = 0;
    bool isShowingEmptyState() const { return m_empty; }
    kit::TableView* listTable();
    kit::Label* emptyLabel();

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    void refreshData();
    void loadMoreData();

protected:
    KTListScreen(const Look& look, QObject* parent);

    kit::View* pageView();
    // The screen's own touches to the table once it is built (a header, a gesture).
    virtual void tableBuilt(kit::TableView*) {}
    virtual int listedRows() = 0;
    // Once an answer has been taken (at the end of this turn): rows take the empty state
    // away, a first page of none shows it.
    void emptyStateFollowsAnswer();
    void setEmptyState(bool empty);
    // A failed transfer: the toast, and the failure's text when nothing is listed.
    void showLoadFailed();
    // Pushes a row's page (none: nothing), under which the tab bar hides.
    void pushRowPage(kit::ViewController* page);
    // What a row's page calls when it has gone: a change there reloads the list.
    std::function<void(bool changed)> reloadWhenChanged();

private:
    Look m_look;
    bool m_empty = false;
    QPointer<kit::View> m_pageView;
    QPointer<kit::TableView> m_table;
    QPointer<kit::Label> m_emptyLabel;
};

// The same over a list of one record type.
template <typename Record>
class KTListScreenOf : public KTListScreen {
public:
    KTPagedListCore& paging() override { return m_list; }

protected:
    using KTListScreen::KTListScreen;
    int listedRows() override { return m_list.count(); }

    KTPagedList<Record> m_list;
};
