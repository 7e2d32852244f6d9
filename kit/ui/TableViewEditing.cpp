// The table's editing: row deletions, swipe to delete and ticking rows in edit mode.
#include "kit/ui/TableView.h"

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Width in points: the button covers this much of the row's right end, at the row's full height.
constexpr double kDeleteButtonWidth = 74;
constexpr double kSwipeSlop = 12;  // points of leftward drag before a row opens

}  // namespace

void TableView::setAllowsMultipleSelectionDuringEditing(bool allows)
{
    // Stored first, because updateEditingLook reads the flag for each visible cell in the loop.
    m_multipleDuringEditing = allows;
    for (auto& [row, cell] : m_visible)
        updateEditingLook(cell, indexPathOfGlobalRow(row));
}

// The single selection is reported only when nothing is ticked. Sorting makes the result
// independent of the order in which rows were ticked.
QList<IndexPath> TableView::indexPathsForSelectedRows() const
{
    QList<IndexPath> rows = m_ticked;
    if (rows.isEmpty() && m_selected)
        rows.append(*m_selected);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TableView::updateEditingLook(TableViewCell* cell, const IndexPath& indexPath)
{
    Q_UNUSED(indexPath);
    cell->setShowsEditingCheck(m_editing && m_multipleDuringEditing);
}

// --- row updates -------------------------------------------------------------------

void TableView::beginUpdates()
{
    // Updates nest: deletions asked for while the depth is above zero wait for the outermost
    // endUpdates.
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    // An endUpdates without a matching beginUpdates is ignored, so the depth can't go below zero.
    if (m_updateDepth == 0)
        return;
    // The outermost call applies the batch even when no deletion is queued; that is how rows
    // passed to reloadRowsAtIndexPaths inside an update get their reload.
    if (--m_updateDepth == 0)
        applyDeletions();
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths, RowAnimation animation)
{
    m_pendingDeletes += indexPaths;
    // A batch has one animation: the last row or section deletion queued decides it for all.
    m_pendingAnimation = animation;
    if (m_updateDepth == 0)
        applyDeletions();
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths, RowAnimation animation)
{
    m_lastReloaded = indexPaths;
    // Heights are running sums: the rows below a reloaded one move with it, so the layout
    // is measured again, at endUpdates inside an update.
    if (m_updateDepth == 0) {
        m_lastAnimation = animation;
        reloadData();
    }
}

void TableView::deleteSections(const QList<int>& sections, RowAnimation animation)
{
    m_pendingSectionDeletes += sections;
    m_pendingAnimation = animation;
    if (m_updateDepth == 0)
        applyDeletions();
}

void TableView::applyDeletions()
{
    // The queues are copied and emptied before reloadData, so the next update starts with nothing
    // pending and can't apply these deletions again.
    const QList<IndexPath> deleted = m_pendingDeletes;
    const QList<int> sections = m_pendingSectionDeletes;
    m_pendingDeletes.clear();
    m_pendingSectionDeletes.clear();
    m_lastDeleted = deleted;
    m_lastDeletedSections = sections;
    m_lastAnimation = m_pendingAnimation;
    // Ticks and the selection follow their rows up (and their sections, when sections
    // above went); those of deleted rows and sections go. Paths are those before the update.
    auto shifted = [&deleted, &sections](const IndexPath& ip) -> std::optional<IndexPath> {
        if (sections.contains(ip.section))
            return std::nullopt;
        int above = 0;
        for (const IndexPath& d : deleted) {
            if (d == ip)
                return std::nullopt;
            if (d.section == ip.section && d.row < ip.row)
                ++above;
        }
        // Both counts use the old numbering. With section 1 and row 0 of section 2 deleted, a tick
        // on section 2, row 3 has one section and one row above it gone and ends at section 1, row
        // 2.
        const auto sectionsAbove = std::count_if(sections.begin(), sections.end(),
                                                 [&ip](int section) { return section < ip.section; });
        return IndexPath{ip.section - int(sectionsAbove), ip.row - above};
    };
    QList<IndexPath> ticks;
    for (const IndexPath& ip : std::as_const(m_ticked))
        if (auto moved = shifted(ip))
            ticks.append(*moved);
    m_ticked = ticks;
    if (m_selected)
        m_selected = shifted(*m_selected);
    reloadData();
}

// --- swipe to delete -----------------------------------------------------------------

bool TableView::openDeleteConfirmation(const IndexPath& indexPath)
{
    TableViewDataSource* ds = dataSource();
    // The data source can refuse any row, and without one no row opens. Edit mode also refuses, so
    // an open button and the ticks don't mix.
    if (m_editing || !ds || !isValid(indexPath) || !ds->canEditRowAtIndexPath(this, indexPath))
        return false;
    // A missing delegate counts as consent; one that is present must name the delete style for
    // this row.
    if (auto* dg = delegate();
        dg && dg->editingStyleForRowAtIndexPath(this, indexPath) != TableViewCell::EditingStyleDelete)
        return false;
    if (m_swiped == indexPath)
        return true;
    // One row is open at a time, so an earlier one is closed first, and its delegate call comes
    // before m_swiped takes the new row.
    closeDeleteConfirmation();
    const QString title = ds->titleForDeleteConfirmationButtonForRowAtIndexPath(this, indexPath);
    auto* button = new Button;
    button->setObjectName(QStringLiteral("deleteConfirmationButton"));
    button->setBackgroundColor(Color::rgb(255, 59, 48));
    button->setTitle(title);
    button->setTitleColor(Color::whiteColor());
    button->addAction(
        this,
        [this](Control*) {
            if (!m_swiped)
                return;
            // The path is copied because closing resets m_swiped. The row is closed before the
            // commit, so the data source can delete it with no button left open on it.
            const IndexPath row = *m_swiped;
            closeDeleteConfirmation();
            if (TableViewDataSource* source = dataSource())
                source->commitEditingStyle(this, TableViewCell::EditingStyleDelete, row);
        },
        ControlEventTouchUpInside);
    m_swiped = indexPath;
    m_deleteButton = button;
    addSubview(button);
    placeDeleteButton();
    button->show();
    button->raise();
    return true;
}

void TableView::placeDeleteButton()
{
    if (!m_swiped || !m_deleteButton)
        return;
    // The button sits flush with the row's right edge: a row from 0 to 320 puts it at 246, 74
    // wide.
    const QRectF row = rectForRowAtIndexPath(*m_swiped);
    static_cast<View*>(m_deleteButton.data())
        ->setFrame(QRectF(row.right() - kDeleteButtonWidth, row.top(), kDeleteButtonWidth, row.height()));
}

void TableView::closeDeleteConfirmation()
{
    if (!m_swiped)
        return;
    const IndexPath row = *m_swiped;
    // Reset before the delegate is told, so a close called from inside didEndEditingRowAtIndexPath
    // returns at once.
    m_swiped.reset();
    if (m_deleteButton) {
        m_deleteButton->hide();
        // Deletion is deferred because this also runs from the button's own action, while the
        // button is still handling the touch.
        m_deleteButton->deleteLater();
    }
    m_deleteButton = nullptr;
    if (auto* dg = delegate())
        dg->didEndEditingRowAtIndexPath(this, row);
}

void TableView::mousePressEvent(QMouseEvent* event)
{
    m_swiping = false;
    m_swipeStart.reset();
    if (event->button() == Qt::LeftButton)
        m_swipeStart = event->position();
    ScrollView::mousePressEvent(event);
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_swiping) {
        event->accept();
        return;
    }
    if (m_swipeStart && !m_editing) {
        const QPointF delta = event->position() - *m_swipeStart;
        // The drag must also be clearly horizontal: 20 left and 8 down opens the row (20 > 16), 20
        // left and 10 down doesn't (20 > 20 fails) and goes on to the scroll view.
        if (-delta.x() > kSwipeSlop && std::abs(delta.x()) > 2 * std::abs(delta.y())) {
            // The row is the one under the press, not under the pointer now; the offset turns the
            // view position into a content position.
            const auto ip = indexPathForRowAtPoint(*m_swipeStart + contentOffset());
            if (ip && openDeleteConfirmation(*ip)) {
                m_swiping = true;
                // The scroll view saw the press but gets neither the later moves nor the release
                // of this swipe, so its tracking is ended here.
                cancelTracking();
                event->accept();
                return;
            }
        }
    }
    ScrollView::mouseMoveEvent(event);
}

void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    m_swipeStart.reset();
    if (m_swiping) {
        m_swiping = false;
        event->accept();
        return;
    }
    ScrollView::mouseReleaseEvent(event);
}

void TableView::contextMenuEvent(QContextMenuEvent* event)
{
    // A context-menu request opens the same button under the same conditions as a swipe. The event
    // is accepted even when no row is hit or the row refuses.
    if (const auto ip = indexPathForRowAtPoint(QPointF(event->pos()) + contentOffset()))
        openDeleteConfirmation(*ip);
    event->accept();
}

}  // namespace kit
