/*
 * Joins a search display with the data source and delegate of its own results table. Row counts
 * and the editing style are answered inline from stored values, and the remaining answers come
 * from the blocks through the .cpp. The setters only store what they get and none of them reloads
 * the table, so whoever changes the results reloads it afterwards, as EMSearchOwner does.
 */
#pragma once

#include "kit/ui/SearchDisplayController.h"
#include "kit/ui/TableView.h"

#include <QVariantList>
#include <functional>

// The results of a people list's search: the owner refills `resultsSource` and gives the
// cells, heights and tap reactions as blocks; a missing block has its default answer.
class EMSearchDisplayController : public kit::SearchDisplayController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate,
                                  public kit::SearchDisplayDelegate {
    Q_OBJECT
public:
    using CellBlock = std::function<kit::TableViewCell*(kit::TableView*, const kit::IndexPath&)>;
    using CanEditBlock = std::function<bool(kit::TableView*, const kit::IndexPath&)>;
    using HeightBlock = std::function<double(kit::TableView*, const kit::IndexPath&)>;
    using RowBlock = std::function<void(kit::TableView*, const kit::IndexPath&)>;

    EMSearchDisplayController(kit::SearchBar* searchBar, kit::ViewController* contentsController);
    ~EMSearchDisplayController() override;

    // Hands out the stored list itself, so an owner can edit it in place; the reference is good
    // only while this controller lives.
    QVariantList& resultsSource() { return m_resultsSource; }
    // Replaces the whole list. Reload the table after this call, not before, because the row count
    // is read from the new list.
    void setResultsSource(const QVariantList& results) { m_resultsSource = results; }
    kit::TableViewCell::EditingStyle editingStyle() const { return m_editingStyle; }
    void setEditingStyle(kit::TableViewCell::EditingStyle style) { m_editingStyle = style; }
    // An empty function is accepted here and in the setters below; it brings back the default
    // answer of the matching table method.
    void setCellForRowAtIndexPathCompletion(CellBlock block) { m_cell = std::move(block); }
    void setCanEditRowAtIndexPath(CanEditBlock block) { m_canEdit = std::move(block); }
    void setHeightForRowAtIndexPathCompletion(HeightBlock block) { m_height = std::move(block); }
    void setDidSelectRowAtIndexPathCompletion(RowBlock block) { m_select = std::move(block); }
    void setDidDeselectRowAtIndexPathCompletion(RowBlock block) { m_deselect = std::move(block); }

    int numberOfSectionsInTableView(kit::TableView*) override { return 1; }
    // Counted live from the list on each call: three results give three rows in the single
    // section, an empty list gives none.
    int numberOfRowsInSection(kit::TableView*, int) override { return int(m_resultsSource.size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;
    kit::TableViewCell::EditingStyle editingStyleForRowAtIndexPath(kit::TableView*,
                                                                   const kit::IndexPath&) override
    {
        // One style serves each row. Whether a row may be edited is a separate answer, which is no
        // until a block for it is set.
        return m_editingStyle;
    }
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    QVariantList m_resultsSource;
    kit::TableViewCell::EditingStyle m_editingStyle = kit::TableViewCell::EditingStyleDelete;
    CellBlock m_cell;
    CanEditBlock m_canEdit;
    HeightBlock m_height;
    RowBlock m_select;
    RowBlock m_deselect;
};
