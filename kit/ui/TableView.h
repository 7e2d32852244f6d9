#pragma once

#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A list of rows in sections, as the platform's table view. Only the rows in view
// exist as cell widgets; rows leaving the view go back to a reuse pool per reuse
// identifier. Row heights are asked of the delegate on every reload and kept as
// running sums, so finding the rows in view is a binary search, cheap for long lists.
//
// The data-source and delegate methods are named after the platform's, without the
// leading "tableView:" keyword.
namespace kit {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView*) { return 1; }
    virtual int numberOfRowsInSection(TableView*, int section) = 0;
    virtual TableViewCell* cellForRowAtIndexPath(TableView*, const IndexPath& indexPath) = 0;
    virtual QString titleForHeaderInSection(TableView*, int) { return {}; }
    virtual QString titleForFooterInSection(TableView*, int) { return {}; }
    // Titles of the index strip at the right edge; empty: no strip.
    virtual QStringList sectionIndexTitlesForTableView(TableView*) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView*, const QString&, int index) { return index; }
    virtual bool canEditRowAtIndexPath(TableView*, const IndexPath&) { return false; }
    virtual void commitEditingStyle(TableView*, TableViewCell::EditingStyle, const IndexPath&) {}
    // Asked each time a swipe opens a row's delete button.
    virtual QString titleForDeleteConfirmationButtonForRowAtIndexPath(TableView*, const IndexPath&)
    {
        return QStringLiteral("删除");
    }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // Returned by the height methods to take the table's own value.
    static constexpr double kAutomaticDimension = -1;
    virtual double heightForRowAtIndexPath(TableView*, const IndexPath&) { return kAutomaticDimension; }
    virtual double heightForHeaderInSection(TableView*, int) { return kAutomaticDimension; }
    virtual double heightForFooterInSection(TableView*, int) { return kAutomaticDimension; }
    virtual QWidget* viewForHeaderInSection(TableView*, int) { return nullptr; }
    virtual QWidget* viewForFooterInSection(TableView*, int) { return nullptr; }
    virtual void willDisplayCell(TableView*, TableViewCell*, const IndexPath&) {}
    virtual void didSelectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual TableViewCell::EditingStyle editingStyleForRowAtIndexPath(TableView*, const IndexPath&)
    {
        return TableViewCell::EditingStyleDelete;
    }
    // A swiped row closed again, whatever closed it (its button, a tap elsewhere, a reload).
    virtual void didEndEditingRowAtIndexPath(TableView*, const IndexPath&) {}
};

class TableView : public ScrollView {
    Q_OBJECT
public:
    enum Style { Plain, Grouped };
    enum SeparatorStyle { SeparatorNone, SeparatorSingleLine };
    enum ScrollPosition { ScrollPositionNone, ScrollPositionTop, ScrollPositionMiddle, ScrollPositionBottom };
    enum RowAnimation {
        RowAnimationFade,
        RowAnimationRight,
        RowAnimationLeft,
        RowAnimationTop,
        RowAnimationBottom,
        RowAnimationNone,
        RowAnimationAutomatic
    };

    explicit TableView(const QRectF& frame = {}, Style style = Plain, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }

    // Both may be set late or cleared; without a data source the table shows no rows.
    TableViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return m_tableDelegate.get(); }
    void setDelegate(TableViewDelegate* delegate);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h) { m_rowHeight = h; }
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double h) { m_sectionHeaderHeight = h; }
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double h) { m_sectionFooterHeight = h; }

    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);

    // Placed above the first section / below the last, at the height of their frames;
    // setting the same view again picks up a new height. The table owns them.
    QWidget* tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(QWidget* view);
    QWidget* tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(QWidget* view);

    // Reuse pool: a free cell of that identifier, else one made by the registered
    // factory, else nullptr (the caller makes one).
    using CellFactory = std::function<TableViewCell*(const QString& reuseIdentifier)>;
    void registerClass(CellFactory factory, const QString& reuseIdentifier);
    TableViewCell* dequeueReusableCell(const QString& reuseIdentifier);

    void reloadData();
    // Rows the data source holds now and did not before, by their new index paths. Rows
    // in view keep their cells (moved down past what came in above them); only the new
    // rows are asked for heights and, when in view, cells. When the data source's counts
    // do not match what was there plus what came, the table reloads instead.
    void insertRowsAtIndexPaths(const QList<IndexPath>& indexPaths);

    int numberOfSections();
    int numberOfRowsInSection(int section);
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath);
    QList<TableViewCell*> visibleCells();
    QList<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
    // `point` in the table's content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& point);
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath);
    QRectF rectForHeaderInSection(int section);
    QRectF rectForSection(int section);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // Programmatic selection tells the delegate nothing, as on the platform.
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    bool isEditing() const { return m_editing; }
    // Leaving edit mode clears the ticks.
    void setEditing(bool editing, bool animated = false);
    // In edit mode a tap ticks or unticks a row (a tick drawn at its left).
    bool allowsMultipleSelectionDuringEditing() const { return m_multipleDuringEditing; }
    void setAllowsMultipleSelectionDuringEditing(bool allows);
    // The ticked rows (or the selected row), in ascending order.
    QList<IndexPath> indexPathsForSelectedRows() const;

    // Row updates: deletions between beginUpdates and endUpdates are applied together at
    // endUpdates, which asks the data source again; the rows below move up. Outside a
    // begin/end pair a deletion applies at once.
    void beginUpdates();
    void endUpdates();
    void deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths, RowAnimation animation);
    // Asks the data source again for these rows (their cells and heights); between
    // beginUpdates and endUpdates it is applied at endUpdates, with the deletions.
    void reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths, RowAnimation animation);
    QList<IndexPath> lastReloadedRows() const { return m_lastReloaded; }
    // Whole sections, with their rows; the sections below move up. Applied with the rows
    // deleted in the same update (the animation is instant on the desktop).
    void deleteSections(const QList<int>& sections, RowAnimation animation);
    // What the last applied update deleted, and how (for tests and logs).
    QList<IndexPath> lastDeletedRows() const { return m_lastDeleted; }
    QList<int> lastDeletedSections() const { return m_lastDeletedSections; }
    RowAnimation lastRowAnimation() const { return m_lastAnimation; }

    // Swipe to delete: a leftward drag on a row the data source lets edit (or the row's
    // context menu) opens it on a delete button; the button's tap closes it and commits the
    // deletion. Not in edit mode.
    bool openDeleteConfirmation(const IndexPath& indexPath);
    void closeDeleteConfirmation();
    std::optional<IndexPath> deleteConfirmationRow() const { return m_swiped; }
    QWidget* deleteConfirmationButton() const { return m_deleteButton; }

    QStringList sectionIndexTitles();

protected:
    void tapped(const QPointF& point) override;
    void pressChanged(const QPointF& point, bool down) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void contentOffsetDidChange() override;
    void layoutSubviews() override;
    void showEvent(QShowEvent* event) override;

private:
    struct Section {
        double top = 0;
        double headerHeight = 0;
        int firstRow = 0;  // index of its first row in m_rowTops
        int rowCount = 0;
        double rowsEnd = 0;
        double footerHeight = 0;
        QPointer<QWidget> headerView;
        QPointer<QWidget> footerView;
    };

    void ensureLoaded();
    // `known`: heights by global row already measured (negative: ask the delegate).
    void computeLayout(const std::vector<double>* known = nullptr);
    // `added` rows put after the last row of the last section, which has no footer: only
    // they are measured and placed.
    void appendRowsAtEnd(int added);
    void layoutVisibleRows();
    void placeSupplementaryViews();
    QWidget* sectionView(int section, bool header, double height);
    void recycle(TableViewCell* cell);
    void configureCell(TableViewCell* cell, int globalRow);
    int globalRow(const IndexPath& indexPath) const;
    IndexPath indexPathOfGlobalRow(int globalRow) const;
    bool isValid(const IndexPath& indexPath) const;
    double defaultSectionHeight(const QString& title, double configured) const;
    void setSupplementary(QPointer<QWidget>& slot, QWidget* view);
    void placeDeleteButton();
    void applyDeletions();
    void updateEditingLook(TableViewCell* cell, const IndexPath& indexPath);

    Style m_style;
    WeakDelegate<TableViewDataSource> m_dataSource;
    WeakDelegate<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = 44;
    double m_sectionHeaderHeight = -1;
    double m_sectionFooterHeight = -1;
    SeparatorStyle m_separatorStyle = SeparatorSingleLine;
    QColor m_separatorColor;
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    bool m_allowsSelection = true;
    bool m_editing = false;
    bool m_needsReload = true;
    bool m_reloading = false;

    std::vector<Section> m_sections;
    // Running sums over all rows of all sections, in content coordinates.
    std::vector<double> m_rowTops;
    std::vector<double> m_rowBottoms;
    double m_sectionsEnd = 0;
    double m_contentHeight = 0;
    double m_laidOutWidth = -1;

    std::map<int, TableViewCell*> m_visible;  // by global row
    QMultiHash<QString, TableViewCell*> m_pool;
    QList<QPointer<TableViewCell>> m_retired;  // cells without a reuse identifier
    QHash<QString, CellFactory> m_factories;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_pressed;

    bool m_multipleDuringEditing = false;
    QList<IndexPath> m_ticked;
    int m_updateDepth = 0;
    QList<IndexPath> m_pendingDeletes;
    RowAnimation m_pendingAnimation = RowAnimationNone;
    QList<IndexPath> m_lastDeleted;
    QList<int> m_pendingSectionDeletes;
    QList<int> m_lastDeletedSections;
    QList<IndexPath> m_lastReloaded;
    RowAnimation m_lastAnimation = RowAnimationNone;
    std::optional<IndexPath> m_swiped;
    QPointer<QWidget> m_deleteButton;
    std::optional<QPointF> m_swipeStart;  // where a press began, in view coordinates
    bool m_swiping = false;
};

}  // namespace kit
