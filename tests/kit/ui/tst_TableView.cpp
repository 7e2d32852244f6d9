/*
 * Drives a table view with a fake data source and delegate, then checks the layout, the cells
 * shown and the callbacks made. The fixture answers from plain lists and counts the heights asked
 * for and the cells built, so a test can tell a full reload from an incremental change. Tests that
 * change rows edit those lists first and then tell the table, which learns of the change by
 * asking. A second suite checks under which letter section a text is filed.
 */
#include "ScrollTestUtil.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/IndexedCollation.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "support/TestRegistry.h"

#include <QTest>

using kit::IndexPath;

namespace {

// Rows of given heights per section; cells are dequeued by one identifier, show
// "section-row" and, on even rows only, a photo.
struct Rows : QObject, kit::TableViewDataSource, kit::TableViewDelegate {
    QList<QList<double>> heights;
    QStringList headerTitles;
    QHash<int, double> headerViewHeights;  // section → height of a delegate header view
    // The same answer goes for every section. This default adds nothing to a section without a
    // footer: 1000 rows averaging 50 make exactly 50000 of content.
    double footerHeight = kAutomaticDimension;
    // Goes up by one for each row height the table asks for. Tests take the difference around a
    // call: 3 more after adding three rows means that only those were asked for.
    int heightQuestions = 0;
    int cellsMade = 0;
    bool registerFactory = false;
    QList<QString> events;

    int numberOfSectionsInTableView(kit::TableView*) override { return int(heights.size()); }
    int numberOfRowsInSection(kit::TableView*, int section) override { return int(heights[section].size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table, const IndexPath& ip) override
    {
        // Null means that no cell is waiting for reuse and no factory is registered for the
        // identifier, so the fixture builds one and counts it.
        auto* cell = table->dequeueReusableCell("row");
        if (!cell) {
            cell = new kit::TableViewCell(kit::TableViewCell::StyleSubtitle, "row");
            ++cellsMade;
        }
        cell->textLabel()->setText(QString("%1-%2").arg(ip.section).arg(ip.row));
        // Odd rows do not clear the image, so a cell reused from an even row would still show its
        // photo unless reuse itself removed it. The scrolling test relies on this.
        if (ip.row % 2 == 0) {
            QImage photo(40, 40, QImage::Format_RGB32);
            photo.fill(Qt::red);
            cell->imageView()->setImage(kit::Image(photo));
        }
        return cell;
    }
    QString titleForHeaderInSection(kit::TableView*, int section) override
    {
        return headerTitles.value(section);
    }
    double heightForRowAtIndexPath(kit::TableView*, const IndexPath& ip) override
    {
        ++heightQuestions;
        return heights[ip.section][ip.row];
    }
    QWidget* viewForHeaderInSection(kit::TableView*, int section) override
    {
        // Null leaves the section to its plain title, so one table can mix both kinds of header.
        if (!headerViewHeights.contains(section))
            return nullptr;
        return new kit::View(QRectF(0, 0, 320, headerViewHeights[section]));
    }
    double heightForFooterInSection(kit::TableView*, int) override { return footerHeight; }
    void didSelectRowAtIndexPath(kit::TableView*, const IndexPath& ip) override
    {
        events << QString("select %1-%2").arg(ip.section).arg(ip.row);
    }
    void didDeselectRowAtIndexPath(kit::TableView*, const IndexPath& ip) override
    {
        events << QString("deselect %1-%2").arg(ip.section).arg(ip.row);
    }
};

// Heights cycle through 30, 40, 50, 60 and 70, so five rows take 250 and the average is 50.
// Because neighbours differ, a layout that multiplied one height by the row number would put rows
// in the wrong place.
QList<double> varied(int count)
{
    QList<double> h;
    for (int i = 0; i < count; ++i)
        h << 30 + (i % 5) * 10;
    return h;
}

// Counts the cell widgets on display whether or not the table still lists them, so a cell left
// behind by reuse shows up as a difference from visibleCells(). Visibility is asked relative to
// the table, which works even if the table itself was not shown.
int shownCells(const kit::TableView& table)
{
    int n = 0;
    for (auto* cell : table.findChildren<kit::TableViewCell*>())
        n += cell->isVisibleTo(&table) ? 1 : 0;
    return n;
}

}  // namespace

class TestTableView : public QObject {
    Q_OBJECT
private slots:
    void onlyVisibleRowsExistAndReusedCellsShowTheirOwnRow()
    {
        kit::TableView table(QRectF(0, 0, 320, 568));
        Rows rows;
        rows.heights = {varied(1000)};
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        QCOMPARE(table.contentSize().height(), 0.0);  // nothing asked before it is needed
        QVERIFY(!table.visibleCells().isEmpty());
        QCOMPARE(table.contentSize().height(), 1000 * 50.0);

        for (double y = 0; y <= 50000 - 568; y += 173) {
            table.setContentOffset(QPointF(0, y));
            const QList<kit::TableViewCell*> cells = table.visibleCells();
            QCOMPARE(shownCells(table), int(cells.size()));
            // At most 13 rows can meet a window 568 high: the 11 between the two cut ones take at
            // least 500 + 30 = 530, and a twelfth would make that 570. The limit is looser than
            // that.
            QVERIFY(cells.size() <= 20);
            for (auto* cell : cells) {
                const IndexPath ip = *table.indexPathForCell(cell);
                QCOMPARE(cell->textLabel()->text(), QString("0-%1").arg(ip.row));
                // A reused cell never keeps the previous row's photo.
                QCOMPARE(cell->imageView()->image().isNull(), ip.row % 2 == 1);
                QCOMPARE(cell->frame(), table.rectForRowAtIndexPath(ip));
                // QRectF::intersects is false for rectangles that only share an edge, so a cell
                // just outside the view fails here.
                QVERIFY(cell->frame().intersects(QRectF(0, y, 320, 568)));
            }
        }
        // The bound covers all 286 stops of the loop together, so cells must be recycled and not
        // built for each stop.
        QVERIFY(rows.cellsMade <= 21);
    }

    // Points are in content coordinates, against the layout built in the test below: table header
    // 0 to 100, title to 122, rows to 162, 222 and 302, footer to 312, header view to 342, rows to
    // 392 and 442, footer to 452.
    void variableHeightsGiveRowsAtPoints_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("row");  // "" = no row there
        QTest::newRow("table header") << QPointF(10, 50) << "";
        QTest::newRow("section title") << QPointF(10, 110) << "";
        QTest::newRow("first row top") << QPointF(10, 122) << "0-0";
        // A row owns its top edge but not its bottom one: 161.9 is still row 0, while 162 already
        // belongs to row 1.
        QTest::newRow("first row bottom") << QPointF(10, 161.9) << "0-0";
        QTest::newRow("second row top") << QPointF(10, 162) << "0-1";
        QTest::newRow("last row of section") << QPointF(10, 301) << "0-2";
        QTest::newRow("footer of section 0") << QPointF(10, 305) << "";
        QTest::newRow("header view of section 1") << QPointF(10, 320) << "";
        QTest::newRow("section 1 first row") << QPointF(10, 342) << "1-0";
        QTest::newRow("section 1 last row") << QPointF(10, 441) << "1-1";
        QTest::newRow("last footer") << QPointF(10, 445) << "";
        QTest::newRow("below everything") << QPointF(10, 500) << "";
        // A height of 130 lies within the first row, so only the x coordinate rules this point
        // out.
        QTest::newRow("left of the table") << QPointF(-1, 130) << "";
    }
    void variableHeightsGiveRowsAtPoints()
    {
        QFETCH(QPointF, point);
        QFETCH(QString, row);
        kit::TableView table(QRectF(0, 0, 320, 568));
        Rows rows;
        rows.heights = {{40, 60, 80}, {50, 50}};
        rows.headerTitles = {"A"};           // plain title: 22
        rows.headerViewHeights = {{1, 30}};  // section 1: a view of its own
        table.setTableHeaderView(new kit::View(QRectF(0, 0, 320, 100)));
        rows.footerHeight = 10;
        table.setDataSource(&rows);
        table.setDelegate(&rows);

        const auto ip = table.indexPathForRowAtPoint(point);
        QCOMPARE(ip ? QString("%1-%2").arg(ip->section).arg(ip->row) : QString(), row);
        QCOMPARE(table.contentSize().height(), 100 + 22 + 180 + 10 + 30 + 100 + 10.0);
        // The top is 100 + 22 + 180 + 10 + 30 = 342 for everything above section 1's rows, plus 50
        // for its first row.
        QCOMPARE(table.rectForRowAtIndexPath({1, 1}), QRectF(0, 392, 320, 50));
        QCOMPARE(table.rectForHeaderInSection(1), QRectF(0, 312, 320, 30));
    }

    void heightsAreAskedOnEveryReload()
    {
        kit::TableView table(QRectF(0, 0, 320, 480));
        Rows rows;
        rows.heights = {{40, 40, 40}};
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.reloadData();
        QCOMPARE(rows.heightQuestions, 3);
        rows.heights[0][1] = 100;
        table.reloadData();
        QCOMPARE(rows.heightQuestions, 6);
        // The row below the grown one moves to 40 + 100 = 140, and the cell on display must move
        // along with the computed rectangle.
        QCOMPARE(table.rectForRowAtIndexPath({0, 2}), QRectF(0, 140, 320, 40));
        QCOMPARE(table.cellForRowAtIndexPath({0, 2})->frame(), QRectF(0, 140, 320, 40));

        // A new table header height moves every row down.
        auto* header = new kit::View(QRectF(0, 0, 320, 20));
        table.setTableHeaderView(header);
        QCOMPARE(table.rectForRowAtIndexPath({0, 0}).top(), 20.0);
        // The same view is set again after its frame changed. The table has to read its height
        // anew although the pointer is the same, which takes the first row from 20 to 60.
        header->setFrame(QRectF(0, 0, 320, 60));
        table.setTableHeaderView(header);
        QCOMPARE(table.cellForRowAtIndexPath({0, 0})->frame().top(), 60.0);
        table.setTableHeaderView(nullptr);
        QCOMPARE(table.rectForRowAtIndexPath({0, 0}).top(), 0.0);
    }

    // Rows that come in keep the rows in view in their cells; only the new rows are asked
    // for; counts that do not add up reload instead.
    void insertedRowsKeepTheRowsInView()
    {
        kit::TableView table(QRectF(0, 0, 320, 200));
        Rows rows;
        rows.heights = {varied(20), {40, 40}};
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
        table.setContentOffset(QPointF(0, 100));
        // At offset 100 the view meets rows 2 (70 to 120) to 6 (280 to 320). The cells are
        // compared by pointer below, so replacing one would fail.
        const QList<kit::TableViewCell*> before = table.visibleCells();
        const int heightQuestions = rows.heightQuestions;
        const int cellsMade = rows.cellsMade;
        const double height = table.contentSize().height();

        // A page appended below, out of view.
        rows.heights[0] << 100 << 100;
        // Paths name the rows as they stand after the insertion, and the data source already holds
        // them when the table is told.
        QList<IndexPath> added{{0, 20}, {0, 21}};
        table.insertRowsAtIndexPaths(added);
        QCOMPARE(rows.heightQuestions - heightQuestions, 2);
        QCOMPARE(table.visibleCells(), before);
        QCOMPARE(rows.cellsMade, cellsMade);
        QCOMPARE(table.contentSize().height(), height + 200);
        QCOMPARE(table.rectForRowAtIndexPath({1, 0}).top(), table.rectForRowAtIndexPath({0, 21}).bottom());

        // Two rows above the view push the rows in view down with their cells.
        kit::TableViewCell* second = table.cellForRowAtIndexPath({0, 3});
        QVERIFY(second);
        rows.heights[0].insert(0, 30);
        rows.heights[0].insert(2, 30);
        // Both paths count in the final list, whatever their order here. Old row 0 becomes 1, old
        // row 1 becomes 3 because of the new row 2, and old row 3 becomes 5.
        table.insertRowsAtIndexPaths({{0, 2}, {0, 0}});
        QCOMPARE(table.indexPathForCell(second), std::optional<IndexPath>(IndexPath{0, 5}));
        QCOMPARE(second->frame(), table.rectForRowAtIndexPath({0, 5}));
        // The old text is expected: the cell was moved, not filled again from the data source.
        QCOMPARE(second->textLabel()->text(), QString("0-3"));

        // Counts that do not add up: a reload asks every row again.
        rows.heights[1] << 40 << 40;
        const int asked = rows.heightQuestions;
        table.insertRowsAtIndexPaths({{1, 2}});
        // Two rows were added but only one was announced. Section 0 now has 20 + 2 + 2 = 24 rows
        // and section 1 has 4, so 28 heights are asked for.
        QCOMPARE(rows.heightQuestions - asked, 24 + 4);
        QCOMPARE(table.numberOfRowsInSection(1), 4);
    }

    // Rows that come after the last one, as a conversation's new messages do, are placed
    // as a reload would place them, the table's footer below them, and the rows in view
    // keep their cells; those that come into view get theirs.
    void rowsAddedAtTheEndAreLaidOutAsAReloadWould()
    {
        kit::TableView table(QRectF(0, 0, 320, 200));
        Rows rows;
        rows.heights = {varied(5), varied(20)};
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.setTableFooterView(new kit::View(QRectF(0, 0, 320, 30)));
        table.show();
        // Content is 250 + 1000 + 30 = 1280 high, so the offset of 1080 puts the view at the very
        // end.
        table.setContentOffset(QPointF(0, table.contentSize().height() - 200));
        const QList<kit::TableViewCell*> before = table.visibleCells();
        const int asked = rows.heightQuestions;

        rows.heights[1] << 44 << 90 << 44;
        table.insertRowsAtIndexPaths({{1, 20}, {1, 21}, {1, 22}});
        QCOMPARE(rows.heightQuestions - asked, 3);
        // Tested by containment, not equality: the first new row starts at 1250, inside the view
        // that ends at 1280, so the list gains a cell.
        for (kit::TableViewCell* cell : before)
            QVERIFY(table.visibleCells().contains(cell));
        table.setContentOffset(QPointF(0, table.contentSize().height() - 200));
        QVERIFY(table.cellForRowAtIndexPath({1, 22}));
        QList<QRectF> appended;
        for (int section = 0; section < 2; ++section)
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
                appended << table.rectForRowAtIndexPath({section, row});
        const double height = table.contentSize().height();
        // Recorded before the reload, like the rectangles and the height, so that the full layout
        // gives a separate result to compare with.
        const QRectF footer = QRectF(table.tableFooterView()->geometry());

        table.reloadData();
        QList<QRectF> reloaded;
        for (int section = 0; section < 2; ++section)
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
                reloaded << table.rectForRowAtIndexPath({section, row});
        QCOMPARE(appended, reloaded);
        QCOMPARE(height, table.contentSize().height());
        QCOMPARE(footer, QRectF(table.tableFooterView()->geometry()));
        QCOMPARE(footer.top(), table.rectForRowAtIndexPath({1, 22}).bottom());
    }

    void tapsSelectAndDeselectThroughTheDelegate()
    {
        kit::TableView table(QRectF(0, 0, 320, 480));
        Rows rows;
        rows.heights = {{44, 44, 44}};
        table.setDataSource(&rows);
        table.setDelegate(&rows);

        // A tap on a cell reaches the table, as a finger's would.
        kit::TableViewCell* second = table.cellForRowAtIndexPath({0, 1});
        // Coordinates belong to the widget that is tapped: 20 is inside the second cell, while 100
        // on the table below falls in row 2, which spans 88 to 132.
        kt::test::tap(second, QPointF(100, 20));
        QCOMPARE(rows.events, QStringList{"select 0-1"});
        QVERIFY(second->isSelected());
        kt::test::tap(&table, QPointF(100, 100));
        // Only one row is selected at a time, and the old one is reported as given up before the
        // new one is reported.
        QCOMPARE(rows.events, (QStringList{"select 0-1", "deselect 0-1", "select 0-2"}));
        QVERIFY(!second->isSelected());

        table.deselectRowAtIndexPath({0, 2}, true);  // from code: the delegate is not told
        QCOMPARE(rows.events.size(), 3);
        QVERIFY(!table.indexPathForSelectedRow());
        QVERIFY(!table.cellForRowAtIndexPath({0, 2})->isSelected());

        // A drag is no tap.
        kt::test::drag(&table, QPointF(100, 20), QPointF(100, 120));
        QCOMPARE(rows.events.size(), 3);
    }

    void aSelectedRowShowsItsAccessory_data()
    {
        QTest::addColumn<int>("accessory");
        QTest::addColumn<QColor>("glyph");
        QTest::addColumn<bool>("ownBackground");
        QTest::newRow("check mark, grey selection")
            << int(kit::TableViewCell::AccessoryCheckmark) << QColor(0x00, 0x7a, 0xff) << false;
        QTest::newRow("disclosure, own selected background")
            << int(kit::TableViewCell::AccessoryDisclosureIndicator) << QColor(0xc7, 0xc7, 0xcc) << true;
    }
    void aSelectedRowShowsItsAccessory()
    {
        QFETCH(int, accessory);
        QFETCH(QColor, glyph);
        QFETCH(bool, ownBackground);
        kit::TableViewCell cell(kit::TableViewCell::StyleDefault, "row");
        cell.setFrame(QRectF(0, 0, 213, 44));
        cell.setSelectionStyle(kit::TableViewCell::SelectionStyleGray);
        cell.setAccessoryType(kit::TableViewCell::AccessoryType(accessory));
        if (ownBackground) {
            auto* selected = new kit::View(QRectF(0, 0, 213, 44));
            selected->setBackgroundColor(QColor(248, 248, 248));
            cell.setSelectedBackgroundView(selected);
        }
        // Counts pixels of exactly the glyph's colour in the rightmost 40 columns. Blended edge
        // pixels are left out, but the same drawing gives the same count.
        auto glyphPixels = [&] {
            const QImage shot = cell.grab().toImage();
            int count = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = shot.width() - 40; x < shot.width(); ++x)
                    count += shot.pixelColor(x, y).rgb() == glyph.rgb();
            return count;
        };
        const int unselected = glyphPixels();
        // Without this, a glyph that was not drawn at all would pass the later comparison as 0
        // equal to 0.
        QVERIFY(unselected > 0);
        cell.setSelected(true, false);
        QVERIFY(cell.selectedBackgroundView()->isVisibleTo(&cell));
        // Equal counts mean that the selected background lies beneath the accessory and neither
        // covers nor tints it.
        QCOMPARE(glyphPixels(), unselected);
        cell.setAccessoryType(kit::TableViewCell::AccessoryNone);
        QCOMPARE(glyphPixels(), 0);
    }

    // An unknown identifier gives null, while a registered one makes dequeuing build a cell
    // through the factory.
    void dequeueMakesOnlyRegisteredCells()
    {
        kit::TableView table(QRectF(0, 0, 320, 480));
        QVERIFY(!table.dequeueReusableCell("plain"));
        int made = 0;
        table.registerClass(
            [&](const QString& id) {
                ++made;
                return new kit::TableViewCell(kit::TableViewCell::StyleValue1, id);
            },
            "plain");
        kit::TableViewCell* cell = table.dequeueReusableCell("plain");
        QVERIFY(cell);
        QCOMPARE(cell->reuseIdentifier(), QString("plain"));
        QCOMPARE(made, 1);
        delete cell;
    }

    void dataSourceSetLateOrGone()
    {
        kit::TableView table(QRectF(0, 0, 320, 480));
        QVERIFY(table.visibleCells().isEmpty());
        QCOMPARE(table.numberOfSections(), 0);

        auto* rows = new Rows;
        rows->heights = {{44, 44}};
        table.setDataSource(rows);
        table.setDelegate(rows);
        QCOMPARE(table.visibleCells().size(), 2);
        delete rows;  // the table must not call into it again
        // Rows is a QObject, so its destruction can be noticed. The table gets no explicit reset
        // here, yet must end up empty, with no old cell left on display.
        table.reloadData();
        QVERIFY(table.visibleCells().isEmpty());
        QCOMPARE(shownCells(table), 0);
    }
};

// Sections 0 to 25 stand for A to Z, with case, accents and leading blanks ignored, so é is filed
// under E at 4. Section 26, titled #, takes the rest, including digits, Chinese text and an empty
// string.
class TestIndexedCollation : public QObject {
    Q_OBJECT
private slots:
    void sectionsByFirstLetter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("section");
        QTest::newRow("lower case") << "apple" << 0;
        QTest::newRow("upper case") << "Zed" << 25;
        QTest::newRow("accented") << "école" << 4;
        QTest::newRow("leading blank") << "  bob" << 1;
        QTest::newRow("digit") << "1abc" << 26;
        QTest::newRow("chinese") << "张三" << 26;
        QTest::newRow("empty") << "" << 26;
    }
    void sectionsByFirstLetter()
    {
        QFETCH(QString, text);
        QFETCH(int, section);
        const auto& collation = kit::IndexedCollation::currentCollation();
        QCOMPARE(collation.sectionTitles().size(), 27);
        QCOMPARE(collation.sectionTitles().last(), QString("#"));
        QCOMPARE(collation.sectionForObject<QString>(text, [](const QString& s) { return s; }), section);
    }
};

KT_TEST(TestTableView)
KT_TEST(TestIndexedCollation)
#include "tst_TableView.moc"
