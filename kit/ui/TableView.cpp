/*
 * Lays out the sections and rows of a data source in a scroll view and holds cells only for the
 * rows in sight. computeLayout asks the data source and delegate for counts, heights and section
 * views and stores the edges of every row; layoutVisibleRows turns the scroll offset into a range
 * of rows, recycles the cells outside it and asks for the missing ones. Rows are numbered through
 * the whole table, and these global numbers are the keys of m_visible. A new data source or
 * delegate only sets m_needsReload; the queries call ensureLoaded before they read the layout.
 */
#include "kit/ui/TableView.h"

#include "kit/core/Log.h"

#include <QPainter>
#include <QSet>
#include <algorithm>

namespace kit {

namespace {

constexpr double kPlainTitleHeight = 22;
constexpr double kGroupedTitleHeight = 38;
constexpr double kGroupedGapHeight = 10;
// Cells without a reuse identifier are kept (a screen may hold them as members) up
// to this many; older ones beyond it are freed.
constexpr int kRetiredLimit = 200;

// The section title the table draws when the delegate gives no view of its own.
class SectionTitleView : public View {
public:
    SectionTitleView(const QString& title, bool grouped) : m_title(title), m_grouped(grouped)
    {
        if (!grouped)
            setBackgroundColor(QColor(0xf7, 0xf7, 0xf7));
    }
    QString title() const { return m_title; }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        QFont font = painter.font();
        font.setPixelSize(m_grouped ? 13 : 14);
        font.setBold(!m_grouped);
        painter.setFont(font);
        painter.setPen(m_grouped ? QColor(0x6d, 0x6d, 0x72) : Qt::black);
        // A grouped title ends 6 points above the bottom of its strip: at the default height of 38
        // the text's box ends at 32.
        const QRectF text = rect.adjusted(15, 0, -15, m_grouped ? -6 : 0);
        painter.drawText(
            text, (m_grouped ? Qt::AlignBottom : Qt::AlignVCenter) | Qt::AlignLeft | Qt::TextSingleLine,
            m_title);
    }

private:
    QString m_title;
    bool m_grouped;
};

// A View has a frame that can hold fractions, while a plain QWidget knows whole pixels only;
// placeWidget rounds for the same reason.
double widgetHeight(const QWidget* w)
{
    if (auto* v = qobject_cast<const View*>(w))
        return v->frame().height();
    return w->height();
}

void placeWidget(QWidget* w, const QRectF& frame)
{
    if (auto* v = qobject_cast<View*>(w))
        v->setFrame(frame);
    else
        w->setGeometry(frame.toRect());
}

}  // namespace

TableView::TableView(const QRectF& frame, Style style, QWidget* parent)
    : ScrollView(parent), m_style(style), m_separatorColor(0xc8, 0xc7, 0xcc)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == Grouped ? QColor(0xef, 0xef, 0xf4) : QColor(Qt::white));
    setFrame(frame);
}

TableView::~TableView() = default;

// The load is only noted here, so setting data source and delegate one after the other on a hidden
// table costs one load, done by showEvent or the first query.
void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource.set(dataSource);
    m_needsReload = true;
    if (isVisible())
        setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_tableDelegate.set(delegate);
    // The same object also serves the base class, which keeps its own pointer to it.
    ScrollView::setDelegate(delegate);
    m_needsReload = true;
    if (isVisible())
        setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    for (auto& [row, cell] : m_visible)
        configureCell(cell, row);
}

void TableView::setSeparatorColor(const QColor& color)
{
    m_separatorColor = color;
    // Visible cells are restyled through setSeparatorStyle; cells fetched later take the colour in
    // configureCell.
    setSeparatorStyle(m_separatorStyle);
}

void TableView::setSupplementary(QPointer<QWidget>& slot, QWidget* view)
{
    // The previous view is put aside, not destroyed: the screen may set it again.
    if (slot && slot != view)
        slot->hide();
    slot = view;
    if (view) {
        addSubview(view);
        view->show();
    }
    // A pending reload will measure the view anyway. Otherwise every row moves: a table header 100
    // points tall pushes them all down by 100. Setting the same view again after resizing it
    // therefore also renews the layout.
    if (!m_needsReload)
        computeLayout();
}

void TableView::setTableHeaderView(QWidget* view)
{
    setSupplementary(m_tableHeader, view);
}

void TableView::setTableFooterView(QWidget* view)
{
    setSupplementary(m_tableFooter, view);
}

void TableView::registerClass(CellFactory factory, const QString& reuseIdentifier)
{
    m_factories.insert(reuseIdentifier, std::move(factory));
}

// Recycled cells come first, then the registered factory; with neither the result is null and the
// caller has to make a cell itself. A pooled cell leaves the pool here, so it cannot be given out
// for two rows.
TableViewCell* TableView::dequeueReusableCell(const QString& reuseIdentifier)
{
    if (auto it = m_pool.find(reuseIdentifier); it != m_pool.end()) {
        TableViewCell* cell = it.value();
        m_pool.erase(it);
        cell->prepareForReuse();
        return cell;
    }
    if (auto it = m_factories.constFind(reuseIdentifier); it != m_factories.constEnd()) {
        TableViewCell* cell = it.value()(reuseIdentifier);
        // Without an identifier recycle would put the cell among the retired ones, and it would
        // never be found here again.
        if (cell && cell->reuseIdentifier().isEmpty())
            cell->setReuseIdentifier(reuseIdentifier);
        return cell;
    }
    return nullptr;
}

// --- layout -------------------------------------------------------------------------

void TableView::ensureLoaded()
{
    // A callback may set m_needsReload again while reloadData runs; the second test keeps a query
    // from starting a reload inside that one.
    if (m_needsReload && !m_reloading)
        reloadData();
}

void TableView::reloadData()
{
    closeDeleteConfirmation();
    m_reloading = true;
    // Cleared before the layout, not after it, so a request made by a callback meanwhile is kept
    // for the next load.
    m_needsReload = false;
    // The cells return to the pool before the layout asks for new ones, so the data source can
    // dequeue these same cells. The selection is kept as long as its row still exists.
    for (auto& [row, cell] : m_visible)
        recycle(cell);
    m_visible.clear();
    m_pressed.reset();
    computeLayout();
    m_reloading = false;
}

void TableView::insertRowsAtIndexPaths(const QList<IndexPath>& indexPaths)
{
    TableViewDataSource* ds = dataSource();
    // A pending reload reads the new counts by itself, so there is nothing to insert.
    if (m_needsReload || m_reloading || !ds)
        return ensureLoaded();
    const int sectionCount = int(m_sections.size());
    QList<QList<int>> inserted(sectionCount);
    for (const IndexPath& ip : indexPaths) {
        if (ip.section < 0 || ip.section >= sectionCount)
            return reloadData();
        inserted[ip.section] << ip.row;
    }
    // The data source must already hold the new rows, and the paths name places in the new list.
    // With 5 rows before and insertions at 0 and 2 it has to report 7; a count that does not
    // match, a duplicate or a place out of range leads to a full reload.
    if (ds->numberOfSectionsInTableView(this) != sectionCount)
        return reloadData();
    std::vector<int> newFirstRow(size_t(sectionCount), 0);
    int rows = 0;
    for (int s = 0; s < sectionCount; ++s) {
        QList<int>& rowsIn = inserted[s];
        std::sort(rowsIn.begin(), rowsIn.end());
        const int count = m_sections[size_t(s)].rowCount + int(rowsIn.size());
        const bool distinct = std::adjacent_find(rowsIn.begin(), rowsIn.end()) == rowsIn.end();
        if (ds->numberOfRowsInSection(this, s) != count || !distinct ||
            (!rowsIn.isEmpty() && (rowsIn.first() < 0 || rowsIn.last() >= count)))
            return reloadData();
        // The global number of the section's first row after the insertion: sections of 3 and 4
        // rows with one row added to the first start at 0 and 4.
        newFirstRow[size_t(s)] = rows;
        rows += count;
    }
    // Rows added after the last one, as a growing list adds them (a conversation's new
    // messages): the rows above stay where they are, so only the new ones are measured and
    // placed, however long the list is.
    const int last = sectionCount - 1;
    // The width must be the one last laid out, because appending leaves the frames of the existing
    // cells as they are.
    bool atEnd = sectionCount > 0 && width() == m_laidOutWidth;
    for (int s = 0; s < last && atEnd; ++s)
        atEnd = inserted[s].isEmpty();
    if (atEnd) {
        // A section footer would have to move down with the new rows, so a section that has one
        // takes the general way. A footer of the whole table is no obstacle, as appendRowsAtEnd
        // places it anew.
        const Section& sec = m_sections[size_t(last)];
        // Sorted, distinct and below the new count: starting at the old count, they are
        // exactly the rows after it.
        atEnd = !inserted[last].isEmpty() && inserted[last].first() == sec.rowCount &&
                sec.footerHeight == 0 && !sec.footerView;
    }
    if (atEnd)
        return appendRowsAtEnd(int(inserted[last].size()));
    // Where an old row stands now: past every row that came in at or before its new place.
    // The new places are in order, so the first one past it ends the count: rows added at
    // the end cost the rows above nothing.
    auto moved = [&](const IndexPath& old) {
        // For old row 2 and insertions at 0 and 3: 0 is not past 2, so the row becomes 3; 3 is not
        // past 3, so it becomes 4.
        int row = old.row;
        for (int at : inserted[old.section]) {
            if (at > row)
                break;
            ++row;
        }
        return IndexPath{old.section, row};
    };
    // Heights by new global row, with -1 for the added ones, so that computeLayout asks the
    // delegate only for those. Old heights 44 and 60 with a row inserted at 1 give 44, -1, 60.
    std::vector<double> known(size_t(rows), -1);
    for (int s = 0; s < sectionCount; ++s) {
        const Section& sec = m_sections[size_t(s)];
        for (int r = 0; r < sec.rowCount; ++r) {
            const size_t g = size_t(sec.firstRow + r);
            const IndexPath now = moved({s, r});
            known[size_t(newFirstRow[size_t(s)] + now.row)] = m_rowBottoms[g] - m_rowTops[g];
        }
    }
    // Shown cells keep their content and only change number. They go into a second map, since
    // moving rows 3 and 4 to 4 and 5 in place would overwrite one with the other. This must run
    // before computeLayout, because indexPathOfGlobalRow reads the old m_sections.
    std::map<int, TableViewCell*> visible;
    for (const auto& [g, cell] : m_visible) {
        const IndexPath now = moved(indexPathOfGlobalRow(g));
        visible[newFirstRow[size_t(now.section)] + now.row] = cell;
    }
    m_visible = std::move(visible);
    // The selection follows its row: with a row inserted at 0, selected row 2 becomes row 3.
    if (m_selected)
        m_selected = moved(*m_selected);
    m_pressed.reset();
    computeLayout(&known);
}

// Expects a last section without a footer and an unchanged width, which the caller has tested.
// Only the new rows are measured, starting at the old end of the section.
void TableView::appendRowsAtEnd(int added)
{
    TableViewDelegate* dg = delegate();
    const int section = int(m_sections.size()) - 1;
    Section& sec = m_sections[size_t(section)];
    double y = sec.rowsEnd;
    for (int r = sec.rowCount; r < sec.rowCount + added; ++r) {
        m_rowTops.push_back(y);
        const double rh =
            dg ? dg->heightForRowAtIndexPath(this, {section, r}) : TableViewDelegate::kAutomaticDimension;
        y += std::max(0.0, rh < 0 ? m_rowHeight : rh);
        m_rowBottoms.push_back(y);
    }
    sec.rowCount += added;
    // With no section footer below the rows, the section, the end of all sections and the content
    // grow by the same amount: two rows of 44 add 88 to each.
    const double grown = y - sec.rowsEnd;
    sec.rowsEnd = y;
    m_sectionsEnd += grown;
    m_contentHeight += grown;
    m_pressed.reset();
    placeSupplementaryViews();
    setContentSize(QSizeF(width(), m_contentHeight));
    layoutVisibleRows();
}

// A configured height of zero or more wins, zero included. Without one, a section with no title
// still takes a gap of 10 in the grouped style and nothing in the plain style.
double TableView::defaultSectionHeight(const QString& title, double configured) const
{
    if (configured >= 0)
        return configured;
    if (!title.isEmpty())
        return m_style == Grouped ? kGroupedTitleHeight : kPlainTitleHeight;
    return m_style == Grouped ? kGroupedGapHeight : 0;
}

// Measures the whole table from top to bottom. The results are gathered in local lists and stored
// together after the loop, so a callback that queries the table meanwhile meets the former layout
// complete, not half of the new one. `known` holds heights by new global row; a negative or
// missing entry is asked for.
void TableView::computeLayout(const std::vector<double>* known)
{
    TableViewDataSource* ds = dataSource();
    TableViewDelegate* dg = delegate();
    // The former section views are noted so that those the delegate does not return again can be
    // deleted below. That happens only while a view still sits in this table's container; one
    // moved elsewhere is left alone.
    QSet<QWidget*> previous;
    for (const Section& s : m_sections) {
        previous.insert(s.headerView.data());
        previous.insert(s.footerView.data());
    }
    QSet<QWidget*> kept;

    const int sectionCount = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    std::vector<Section> sections(static_cast<size_t>(sectionCount));
    std::vector<double> tops;
    std::vector<double> bottoms;
    // isHidden() and not !isVisible(): a child of a window not yet shown is not visible, but its
    // height must count all the same.
    double y = m_tableHeader && !m_tableHeader->isHidden() ? widgetHeight(m_tableHeader) : 0;
    for (int s = 0; s < sectionCount; ++s) {
        Section& sec = sections[size_t(s)];
        sec.top = y;
        const QString headerTitle = ds->titleForHeaderInSection(this, s);
        double h = dg ? dg->heightForHeaderInSection(this, s) : TableViewDelegate::kAutomaticDimension;
        QWidget* header = dg ? dg->viewForHeaderInSection(this, s) : nullptr;
        // A negative height means automatic. A header view 30 points tall then gives 30, unless
        // m_sectionHeaderHeight is set, say to 20, which gives 20. A view without a height falls
        // back to the default for the title.
        if (h < 0)
            h = header && widgetHeight(header) > 0 && m_sectionHeaderHeight < 0
                    ? widgetHeight(header)
                    : defaultSectionHeight(headerTitle, m_sectionHeaderHeight);
        sec.headerHeight = h;
        // A height of 0 from the delegate suppresses the title, so no view is made for it.
        if (!header && !headerTitle.isEmpty() && h > 0)
            header = new SectionTitleView(headerTitle, m_style == Grouped);
        sec.headerView = header;
        y += h;

        // An empty section gets the same firstRow as the section after it; indexPathOfGlobalRow
        // allows for that.
        sec.firstRow = int(tops.size());
        sec.rowCount = std::max(0, ds->numberOfRowsInSection(this, s));
        for (int r = 0; r < sec.rowCount; ++r) {
            const size_t g = tops.size();
            tops.push_back(y);
            double rh = known && g < known->size() && (*known)[g] >= 0 ? (*known)[g]
                        : dg ? dg->heightForRowAtIndexPath(this, {s, r})
                             : TableViewDelegate::kAutomaticDimension;
            // A negative height stands for m_rowHeight. The maximum keeps y from running
            // backwards, so both edge lists stay in ascending order, which the binary searches
            // need.
            y += std::max(0.0, rh < 0 ? m_rowHeight : rh);
            bottoms.push_back(y);
        }
        sec.rowsEnd = y;

        const QString footerTitle = ds->titleForFooterInSection(this, s);
        double fh = dg ? dg->heightForFooterInSection(this, s) : TableViewDelegate::kAutomaticDimension;
        QWidget* footer = dg ? dg->viewForFooterInSection(this, s) : nullptr;
        // Footers take their height by the same rule as headers.
        if (fh < 0)
            fh = footer && widgetHeight(footer) > 0 && m_sectionFooterHeight < 0
                     ? widgetHeight(footer)
                     : defaultSectionHeight(footerTitle, m_sectionFooterHeight);
        sec.footerHeight = fh;
        if (!footer && !footerTitle.isEmpty() && fh > 0)
            footer = new SectionTitleView(footerTitle, m_style == Grouped);
        sec.footerView = footer;
        y += fh;
        kept.insert(header);
        kept.insert(footer);
    }
    // Taken before the table footer is added, as this is where that footer is placed.
    m_sectionsEnd = y;
    if (m_tableFooter && !m_tableFooter->isHidden())
        y += widgetHeight(m_tableFooter);

    // Section views no longer asked for go, as the platform releases them.
    for (QWidget* w : previous)
        if (w && !kept.contains(w) && w->parentWidget() == contentContainer())
            w->deleteLater();

    m_sections = std::move(sections);
    m_rowTops = std::move(tops);
    m_rowBottoms = std::move(bottoms);
    m_contentHeight = y;
    m_laidOutWidth = width();
    // A selected row that no longer exists is forgotten without a call to the delegate.
    if (m_selected && !isValid(*m_selected))
        m_selected.reset();
    // Rows still shown move to their new places (a new header height, a new width).
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // Cells past the new last row are dropped before configureCell could read edges that are
        // not there.
        if (it->first >= int(m_rowTops.size())) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            configureCell(it->second, it->first);
            ++it;
        }
    }
    placeSupplementaryViews();
    setContentSize(QSizeF(width(), m_contentHeight));
    layoutVisibleRows();
}

void TableView::placeSupplementaryViews()
{
    const double w = width();
    if (m_tableHeader && !m_tableHeader->isHidden())
        placeWidget(m_tableHeader, QRectF(0, 0, w, widgetHeight(m_tableHeader)));
    for (const Section& s : m_sections) {
        if (s.headerView) {
            // Adding here puts views fresh from the delegate into the table; the table's own
            // header and footer were added when they were set.
            addSubview(s.headerView);
            placeWidget(s.headerView, QRectF(0, s.top, w, s.headerHeight));
        }
        if (s.footerView) {
            addSubview(s.footerView);
            placeWidget(s.footerView, QRectF(0, s.rowsEnd, w, s.footerHeight));
        }
    }
    if (m_tableFooter && !m_tableFooter->isHidden())
        placeWidget(m_tableFooter, QRectF(0, m_sectionsEnd, w, widgetHeight(m_tableFooter)));
}

void TableView::layoutVisibleRows()
{
    // This range is empty: with no rows or no height the loop below recycles every shown cell and
    // none is fetched.
    int first = 0;
    int last = -1;
    if (!m_rowTops.empty() && height() > 0) {
        const double top = contentOffset().y();
        const double bottom = top + height();
        // First row whose bottom edge is below the top of the view; last whose top is above its bottom.
        first = int(std::upper_bound(m_rowBottoms.begin(), m_rowBottoms.end(), top) - m_rowBottoms.begin());
        // With rows of 44, an offset of 100 and a height of 200, the first bottom past 100 is 132,
        // row 2. The first top at or past 300 is 308, row 7, so the last row is 6.
        last = int(std::lower_bound(m_rowTops.begin(), m_rowTops.end(), bottom) - m_rowTops.begin()) - 1;
    }
    // Recycling comes before fetching, so a cell that has just scrolled out can serve a row that
    // scrolls in.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it->first < first || it->first > last) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    TableViewDataSource* ds = dataSource();
    for (int g = first; g <= last && ds; ++g) {
        // A row that already has a cell is not asked for again, so new content in it needs
        // reloadData.
        if (m_visible.count(g))
            continue;
        const IndexPath ip = indexPathOfGlobalRow(g);
        TableViewCell* cell = ds->cellForRowAtIndexPath(this, ip);
        // The row stays blank and, as it is not entered in m_visible, is asked for again at the
        // next layout.
        if (!cell) {
            KT_WARN(QStringLiteral("table data source gave no cell for row %1 of section %2")
                        .arg(ip.row)
                        .arg(ip.section));
            continue;
        }
        // A cell without an identifier may be handed out a second time; left in this list, it
        // could be deleted by recycle while it is on screen.
        m_retired.removeAll(cell);
        addSubview(cell);
        m_visible[g] = cell;
        configureCell(cell, g);
        // Set for every fetched cell, selected or not, because a reused one may still carry the
        // state of its former row.
        cell->setSelected(m_selected == ip || m_ticked.contains(ip), false);
        updateEditingLook(cell, ip);
        cell->show();
        // Called last, when the cell is already placed and styled, so what the delegate changes is
        // not overwritten here.
        if (auto* dg = delegate())
            dg->willDisplayCell(this, cell, ip);
    }
}

// g must be a row of the current layout, as the edges are read without a range check.
void TableView::configureCell(TableViewCell* cell, int g)
{
    const double top = m_rowTops[size_t(g)];
    const QRectF frame(0, top, width(), m_rowBottoms[size_t(g)] - top);
    const bool resized = cell->frame().size() != frame.size();
    cell->setFrame(frame);
    if (!resized)
        cell->layoutSubviews();  // a reused cell of the same size has new content to place
    cell->setSeparator(m_separatorStyle == SeparatorSingleLine, m_separatorColor);
}

// Takes a cell out of sight; the caller removes it from m_visible. Cells with an identifier wait
// in the pool for dequeueReusableCell, the others are retired and may be freed later.
void TableView::recycle(TableViewCell* cell)
{
    cell->hide();
    cell->setHighlighted(false, false);
    if (!cell->reuseIdentifier().isEmpty()) {
        // A second entry for the same cell would let it be dequeued for two rows at once.
        if (!m_pool.contains(cell->reuseIdentifier(), cell))
            m_pool.insert(cell->reuseIdentifier(), cell);
        return;
    }
    // Put back at the end, the cell counts as the newest; the 201st entry frees the one at the
    // front, the longest unused.
    m_retired.removeAll(cell);
    m_retired.append(cell);
    while (m_retired.size() > kRetiredLimit) {
        if (TableViewCell* old = m_retired.takeFirst())
            old->deleteLater();
    }
}

void TableView::contentOffsetDidChange()
{
    // While a reload is pending the row edges may no longer match the data source, so cells are
    // not fetched by them.
    if (!m_needsReload)
        layoutVisibleRows();
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // No known heights are passed on for a new width, as a row's height can depend on it, with
    // wrapped text for instance; the delegate is asked for every row again.
    if (m_needsReload)
        reloadData();
    else if (width() != m_laidOutWidth)
        computeLayout();
}

void TableView::showEvent(QShowEvent* event)
{
    ScrollView::showEvent(event);
    // Makes up for the load that setDataSource and setDelegate leave undone while the table is
    // hidden.
    ensureLoaded();
}

// --- index paths ----------------------------------------------------------------------

int TableView::globalRow(const IndexPath& ip) const
{
    return m_sections[size_t(ip.section)].firstRow + ip.row;
}

// Finds the first section that ends after g, which passes over empty ones. With 3, 0 and 2 rows
// the sections end at 3, 3 and 5, so global row 3 is row 0 of section 2. g must be below the total
// number of rows.
IndexPath TableView::indexPathOfGlobalRow(int g) const
{
    auto it = std::upper_bound(m_sections.begin(), m_sections.end(), g,
                               [](int row, const Section& s) { return row < s.firstRow + s.rowCount; });
    const int section = int(it - m_sections.begin());
    return {section, g - m_sections[size_t(section)].firstRow};
}

// To be asked before globalRow, which does not check the path.
bool TableView::isValid(const IndexPath& ip) const
{
    return ip.section >= 0 && ip.section < int(m_sections.size()) && ip.row >= 0 &&
           ip.row < m_sections[size_t(ip.section)].rowCount;
}

int TableView::numberOfSections()
{
    ensureLoaded();
    return int(m_sections.size());
}

int TableView::numberOfRowsInSection(int section)
{
    ensureLoaded();
    return section >= 0 && section < int(m_sections.size()) ? m_sections[size_t(section)].rowCount : 0;
}

// Null also for a valid row that is out of sight, since cells exist only for the rows in
// m_visible.
TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& ip)
{
    ensureLoaded();
    if (!isValid(ip))
        return nullptr;
    auto it = m_visible.find(globalRow(ip));
    return it == m_visible.end() ? nullptr : it->second;
}

QList<TableViewCell*> TableView::visibleCells()
{
    ensureLoaded();
    QList<TableViewCell*> cells;
    for (auto& [row, cell] : m_visible)
        cells << cell;
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows()
{
    ensureLoaded();
    QList<IndexPath> paths;
    for (auto& [row, cell] : m_visible)
        paths << indexPathOfGlobalRow(row);
    return paths;
}

// Nothing is found for a cell that has been recycled, even if its former row still exists.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell)
{
    ensureLoaded();
    for (auto& [row, c] : m_visible)
        if (c == cell)
            return indexPathOfGlobalRow(row);
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& point)
{
    ensureLoaded();
    if (point.x() < 0 || point.x() >= width())
        return std::nullopt;
    // The first row ending below the point holds it, unless the point lies above that
    // row (in a section header or footer).
    const auto it = std::upper_bound(m_rowBottoms.begin(), m_rowBottoms.end(), point.y());
    const size_t g = size_t(it - m_rowBottoms.begin());
    // With a header of 22 and rows of 44, y = 10 finds row 0, but that begins at 22, so there is
    // no row. y = 66, the edge between rows 0 and 1, belongs to row 1.
    if (g >= m_rowTops.size() || point.y() < m_rowTops[g])
        return std::nullopt;
    return indexPathOfGlobalRow(int(g));
}

// Works for rows out of sight too, because the edges of all rows are stored.
QRectF TableView::rectForRowAtIndexPath(const IndexPath& ip)
{
    ensureLoaded();
    if (!isValid(ip))
        return {};
    const size_t g = size_t(globalRow(ip));
    return QRectF(0, m_rowTops[g], width(), m_rowBottoms[g] - m_rowTops[g]);
}

QRectF TableView::rectForHeaderInSection(int section)
{
    ensureLoaded();
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section& s = m_sections[size_t(section)];
    return QRectF(0, s.top, width(), s.headerHeight);
}

QRectF TableView::rectForSection(int section)
{
    ensureLoaded();
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section& s = m_sections[size_t(section)];
    // From the top of the header to the bottom of the footer.
    return QRectF(0, s.top, width(), s.rowsEnd + s.footerHeight - s.top);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, ScrollPosition position, bool animated)
{
    const QRectF row = rectForRowAtIndexPath(ip);
    // An invalid path gave an empty rectangle, and the table stays where it is.
    if (row.isNull())
        return;
    double y = contentOffset().y();
    switch (position) {
        case ScrollPositionTop:
            y = row.top();
            break;
        case ScrollPositionMiddle:
            y = row.center().y() - height() / 2.0;
            break;
        case ScrollPositionBottom:
            y = row.bottom() - height();
            break;
        case ScrollPositionNone:
            scrollRectToVisible(row, animated);
            return;
    }
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    // The target is kept within the scroll range: if the largest offset is 600, a row at 900 asked
    // to the top stops the table at 600.
    setContentOffset(QPointF(contentOffset().x(), std::clamp(y, min.y(), max.y())), animated);
}

// --- selection ---------------------------------------------------------------------------

void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, ScrollPosition position)
{
    // Selection from code; unlike tapped, it does not call the delegate. While several rows can be
    // ticked in editing, the row is added to m_ticked, m_selected stays as it is and the position
    // is not used.
    ensureLoaded();
    if (!isValid(ip))
        return;
    if (m_editing && m_multipleDuringEditing) {
        if (!m_ticked.contains(ip))
            m_ticked.append(ip);
        if (TableViewCell* cell = cellForRowAtIndexPath(ip))
            cell->setSelected(true, animated);
        return;
    }
    if (m_selected && *m_selected != ip)
        deselectRowAtIndexPath(*m_selected, animated);
    m_selected = ip;
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(true, animated);
    // ScrollPositionNone means no scrolling here, whereas scrollToRowAtIndexPath brings the row
    // into view for it.
    if (position != ScrollPositionNone)
        scrollToRowAtIndexPath(ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated)
{
    if (m_selected == ip)
        m_selected.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(ip))
        cell->setSelected(false, animated);
}

void TableView::pressChanged(const QPointF& point, bool down)
{
    // The former highlight goes first in every case, so a new press, a release and a press outside
    // the rows all leave at most one row highlighted.
    if (m_pressed) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_pressed))
            cell->setHighlighted(false, false);
        m_pressed.reset();
    }
    if (!down || !m_allowsSelection)
        return;
    m_pressed = indexPathForRowAtPoint(point);
    if (m_pressed) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_pressed))
            cell->setHighlighted(true, false);
    }
}

void TableView::tapped(const QPointF& point)
{
    // A tap anywhere closes an open delete button, and does nothing else.
    if (m_swiped) {
        closeDeleteConfirmation();
        return;
    }
    if (!m_allowsSelection)
        return;
    const std::optional<IndexPath> ip = indexPathForRowAtPoint(point);
    if (!ip)
        return;
    // Each tap turns the row's tick over and reports it as selected or deselected; m_selected
    // takes no part.
    if (m_editing && m_multipleDuringEditing) {
        const bool ticked = !m_ticked.contains(*ip);
        if (ticked)
            m_ticked.append(*ip);
        else
            m_ticked.removeAll(*ip);
        if (TableViewCell* cell = cellForRowAtIndexPath(*ip))
            cell->setSelected(ticked, false);
        if (auto* dg = delegate()) {
            if (ticked)
                dg->didSelectRowAtIndexPath(this, *ip);
            else
                dg->didDeselectRowAtIndexPath(this, *ip);
        }
        return;
    }
    // A tap on the row already selected skips this step but is still reported as a selection
    // below.
    if (m_selected && *m_selected != *ip) {
        // A copy, because deselectRowAtIndexPath clears m_selected and the delegate has yet to be
        // told which row it was.
        const IndexPath previous = *m_selected;
        deselectRowAtIndexPath(previous, false);
        if (auto* dg = delegate())
            dg->didDeselectRowAtIndexPath(this, previous);
    }
    m_selected = ip;
    if (TableViewCell* cell = cellForRowAtIndexPath(*ip))
        cell->setSelected(true, false);
    // Called last, when m_selected and the cell already agree, so the delegate can deselect the
    // row or reload the table from here.
    if (auto* dg = delegate())
        dg->didSelectRowAtIndexPath(this, *ip);
}

void TableView::setEditing(bool editing, bool)
{
    closeDeleteConfirmation();
    m_editing = editing;
    if (!editing) {
        // The cells are unticked while the list still names them. Rows out of sight have no cell
        // and need nothing, as layoutVisibleRows sets the state when they come back.
        for (const IndexPath& ip : std::as_const(m_ticked))
            if (TableViewCell* cell = cellForRowAtIndexPath(ip))
                cell->setSelected(false, false);
        m_ticked.clear();
    }
    // Only the shown cells are switched here; a row that scrolls in later gets its look from
    // updateEditingLook in layoutVisibleRows.
    for (auto& [row, cell] : m_visible) {
        cell->setEditing(editing, false);
        updateEditingLook(cell, indexPathOfGlobalRow(row));
    }
}

// Asked anew at each call and not stored; without a data source the list is empty.
QStringList TableView::sectionIndexTitles()
{
    TableViewDataSource* ds = dataSource();
    return ds ? ds->sectionIndexTitlesForTableView(this) : QStringList();
}

}  // namespace kit
