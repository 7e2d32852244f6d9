/*
 * Exercises changes to rows that a table already holds: batched deletions, swipe to delete,
 * ticking in edit mode, and a screen's edit button. One data source puts its names into a single
 * section, the other gives each name a section of its own. The first is also the delegate and logs
 * callbacks, so their order is checked as well as their effect. Deletion tests remove the names
 * first and then tell the table, which takes up the new counts when the update ends.
 */
#include "ScrollTestUtil.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "support/TestRegistry.h"

#include <QTest>

using kit::IndexPath;

namespace {

// One section of named rows that can be deleted; records what the table told it.
struct Names : QObject, kit::TableViewDataSource, kit::TableViewDelegate {
    QStringList names;
    QStringList events;
    bool editable = true;
    QString deleteTitle = QStringLiteral("删除");

    int numberOfRowsInSection(kit::TableView*, int) override { return int(names.size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table, const IndexPath& ip) override
    {
        auto* cell = table->dequeueReusableCell("row");
        if (!cell)
            cell = new kit::TableViewCell(kit::TableViewCell::StyleDefault, "row");
        cell->textLabel()->setText(names.value(ip.row));
        return cell;
    }
    // Every row is 50 high, so without scrolling a tap at y lands on row y / 50: 125 is row 2.
    double heightForRowAtIndexPath(kit::TableView*, const IndexPath&) override { return 50; }
    bool canEditRowAtIndexPath(kit::TableView*, const IndexPath&) override { return editable; }
    QString titleForDeleteConfirmationButtonForRowAtIndexPath(kit::TableView*, const IndexPath& ip) override
    {
        events << QString("title %1").arg(ip.row);
        return deleteTitle;
    }
    void commitEditingStyle(kit::TableView*, kit::TableViewCell::EditingStyle style,
                            const IndexPath& ip) override
    {
        // The commit is only logged and the name stays in the list, so the row can be used again
        // later in the same test.
        events << QString("commit %1 %2").arg(int(style)).arg(ip.row);
    }
    void didEndEditingRowAtIndexPath(kit::TableView*, const IndexPath& ip) override
    {
        events << QString("end %1").arg(ip.row);
    }
    void didSelectRowAtIndexPath(kit::TableView*, const IndexPath& ip) override
    {
        events << QString("select %1").arg(ip.row);
    }
};

// Reads what the cells display, in row order, so stale text is noticed. Rows without a cell are
// left out, which means the result is the complete list only when all rows fit in the view.
QStringList shownTexts(kit::TableView& table)
{
    QStringList texts;
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row)
        if (auto* cell = table.cellForRowAtIndexPath({0, row}))
            texts << cell->textLabel()->text();
    return texts;
}

// One row per named section, as lists of posts with a gap between them are built.
struct Sections : QObject, kit::TableViewDataSource {
    QStringList names;
    int numberOfSectionsInTableView(kit::TableView*) override { return int(names.size()); }
    int numberOfRowsInSection(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table, const IndexPath& ip) override
    {
        auto* cell = table->dequeueReusableCell("row");
        if (!cell)
            cell = new kit::TableViewCell(kit::TableViewCell::StyleDefault, "row");
        // The row is 0 in every section, so the section picks the name.
        cell->textLabel()->setText(names.value(ip.section));
        return cell;
    }
};

}  // namespace

class TestTableViewEditing : public QObject {
    Q_OBJECT
private slots:
    void deletionsApplyTogetherAtEndUpdates()
    {
        kit::TableView table(QRectF(0, 0, 320, 480));
        Names names;
        names.names = {"a", "b", "c", "d"};
        table.setDataSource(&names);
        table.setDelegate(&names);
        QCOMPARE(shownTexts(table), (QStringList{"a", "b", "c", "d"}));

        table.beginUpdates();
        // Removing the higher index first keeps the lower one valid.
        names.names.removeAt(2);
        names.names.removeAt(0);
        // Paths refer to the rows as they were before the update: 2 is "c" and 0 is "a".
        table.deleteRowsAtIndexPaths({{0, 2}, {0, 0}}, kit::TableView::RowAnimationLeft);
        QCOMPARE(table.numberOfRowsInSection(0), 4);  // not yet asked again
        table.endUpdates();
        QCOMPARE(shownTexts(table), (QStringList{"b", "d"}));
        QCOMPARE(table.rectForRowAtIndexPath({0, 1}).top(), 50.0);  // "d" moved up
        QCOMPARE(table.lastDeletedRows(), (QList<IndexPath>{{0, 2}, {0, 0}}));
        QCOMPARE(table.lastRowAnimation(), kit::TableView::RowAnimationLeft);
    }

    void sectionDeletionsMoveTheSectionsBelowUp()
    {
        kit::TableView table(QRectF(0, 0, 320, 480));
        Sections sections;
        sections.names = {"a", "b", "c", "d"};
        table.setDataSource(&sections);
        // Selects "d" in the last section, so the test can follow the selection through both
        // deletions.
        table.selectRowAtIndexPath({3, 0}, false, kit::TableView::ScrollPositionNone);
        const double dTop = table.rectForRowAtIndexPath({3, 0}).top();

        table.beginUpdates();
        sections.names.removeAt(1);
        table.deleteSections({1}, kit::TableView::RowAnimationAutomatic);
        QCOMPARE(table.numberOfSections(), 4);  // not yet asked again
        table.endUpdates();
        QCOMPARE(table.numberOfSections(), 3);
        QCOMPARE(table.cellForRowAtIndexPath({2, 0})->textLabel()->text(), QString("d"));
        QVERIFY(table.rectForRowAtIndexPath({2, 0}).top() < dTop);
        QCOMPARE(table.lastDeletedSections(), QList<int>{1});
        QCOMPARE(table.lastRowAnimation(), kit::TableView::RowAnimationAutomatic);
        // The selection followed its row up; a deleted section's selection goes.
        QCOMPARE(table.indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath{2, 0}));
        // With no surrounding beginUpdates(), the deletion takes effect at once. Section 2 is now
        // the selected "d", so no selection remains.
        sections.names.removeAt(2);
        table.deleteSections({2}, kit::TableView::RowAnimationFade);
        QCOMPARE(table.numberOfSections(), 2);
        QVERIFY(!table.indexPathForSelectedRow());
    }

    void swipeOpensDeleteButtonAndItsTapCommits()
    {
        kit::TableView table(QRectF(0, 0, 320, 480));
        Names names;
        names.names = {"a", "b"};
        names.deleteTitle = "取消";
        table.setDataSource(&names);
        table.setDelegate(&names);
        table.show();

        // Moves 100 to the left and only 2 down, starting at y 75 in row 1, which counts as a
        // horizontal swipe.
        kt::test::drag(&table, QPointF(250, 75), QPointF(150, 77));
        QCOMPARE(table.deleteConfirmationRow(), (IndexPath{0, 1}));
        auto* button = qobject_cast<kit::Button*>(table.deleteConfirmationButton());
        QVERIFY(button);
        QCOMPARE(button->titleLabel()->text(), "取消");
        // Sends the button's action directly, so the test does not depend on where the button is
        // placed.
        button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // The title is asked for on opening. On the tap, editing ends before the commit is sent,
        // and the commit entry holds the style's integer value followed by the row.
        QCOMPARE(names.events, (QStringList{"title 1", "end 1", "commit 1 1"}));
        QVERIFY(!table.deleteConfirmationRow());

        // A tap elsewhere only closes it.
        QVERIFY(table.openDeleteConfirmation({0, 0}));
        // The tap lands on row 1, yet no select event follows: it is used up by closing the button
        // on row 0.
        kt::test::tap(&table, QPointF(100, 75));
        QCOMPARE(names.events.mid(3), (QStringList{"title 0", "end 0"}));

        // Not on rows the data source keeps, nor in edit mode.
        names.editable = false;
        QVERIFY(!table.openDeleteConfirmation({0, 0}));
        names.editable = true;
        table.setEditing(true);
        QVERIFY(!table.openDeleteConfirmation({0, 0}));
    }

    void editModeTicksRowsInOrderAndLeavingClearsThem()
    {
        kit::TableView table(QRectF(0, 0, 320, 480));
        Names names;
        names.names = {"a", "b", "c"};
        table.setDataSource(&names);
        table.setDelegate(&names);
        table.setAllowsMultipleSelectionDuringEditing(true);
        table.setEditing(true);
        QVERIFY(table.cellForRowAtIndexPath({0, 0})->showsEditingCheck());

        // Ticks rows 2, 0 and 1, then a second tap on row 1 takes its tick away. The result is in
        // row order, not tap order, so row 0 comes before row 2.
        kt::test::tap(&table, QPointF(100, 125));
        kt::test::tap(&table, QPointF(100, 25));
        kt::test::tap(&table, QPointF(100, 75));
        kt::test::tap(&table, QPointF(100, 75));  // untick
        QCOMPARE(table.indexPathsForSelectedRows(), (QList<IndexPath>{{0, 0}, {0, 2}}));
        QVERIFY(table.cellForRowAtIndexPath({0, 2})->isSelected());

        // Leaving edit mode must clear both the table's list and the state of the cells in view,
        // or the two would disagree.
        table.setEditing(false);
        QVERIFY(table.indexPathsForSelectedRows().isEmpty());
        QVERIFY(!table.cellForRowAtIndexPath({0, 2})->isSelected());
        QVERIFY(!table.cellForRowAtIndexPath({0, 0})->showsEditingCheck());
    }

    // Item and flag are tied both ways: triggering the item turns editing on, and changing the
    // flag from code changes the title back.
    void editButtonFollowsTheScreensFlag()
    {
        kit::ViewController screen;
        kit::BarButtonItem* item = screen.editButtonItem();
        QCOMPARE(item->title(), "编辑");
        item->trigger();
        QVERIFY(screen.isEditing());
        QCOMPARE(item->title(), "完成");
        screen.setEditing(false, false);
        QCOMPARE(item->title(), "编辑");
    }
};

KT_TEST(TestTableViewEditing)
#include "tst_TableViewEditing.moc"
