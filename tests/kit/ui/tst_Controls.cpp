/*
 * Checks that controls report value-changed when a user's action really changes the value, and
 * stay silent when code sets it or the action changes nothing. A recorder attached to each control
 * notes the value held at each event, so a comparison of its list catches missing, extra and early
 * events alike. Out-of-range values set from code are covered too.
 */
#include "kit/ui/DatePicker.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

// Counts value-changed events of a control and what the control held at each.
class Changes : public QObject {
    Q_OBJECT
public:
    QList<int> values;
    std::function<int(kit::Control*)> read;
    void attach(kit::Control* control, std::function<int(kit::Control*)> reader)
    {
        // One recorder keeps one reader: attaching it to a second control would replace the reader
        // for the first as well, hence a recorder for each control below.
        read = std::move(reader);
        control->addAction(
            this, [this](kit::Control* c) { values << read(c); }, kit::ControlEventValueChanged);
    }
};

}  // namespace

class TestControls : public QObject {
    Q_OBJECT
private slots:
    void segmentsChangeByTouchOnly()
    {
        kit::View root(QRectF(0, 0, 320, 100));
        auto* seg = new kit::SegmentedControl({"热门", "最新", "关注"}, &root);
        seg->setFrame(QRectF(10, 10, 300, 30));
        root.show();
        Changes changes;
        changes.attach(seg, [](kit::Control* c) {
            return static_cast<kit::SegmentedControl*>(c)->selectedSegmentIndex();
        });
        seg->setSelectedSegmentIndex(0);  // from code: silent
        QCOMPARE(seg->selectedSegmentIndex(), 0);
        QVERIFY(changes.values.isEmpty());
        // Clicks are in the control's own coordinates. Three segments share 300 points, 100 each,
        // so x = 150 falls in segment 1 and x = 250 in segment 2.
        QTest::mouseClick(seg, Qt::LeftButton, {}, QPoint(150, 15));
        QTest::mouseClick(seg, Qt::LeftButton, {}, QPoint(150, 15));  // already selected: nothing new
        QTest::mouseClick(seg, Qt::LeftButton, {}, QPoint(250, 15));
        QCOMPARE(changes.values, QList<int>({1, 2}));
        // Valid indexes are 0 to 2; 7 clears the selection and is not clamped to the last segment.
        seg->setSelectedSegmentIndex(7);
        QCOMPARE(seg->selectedSegmentIndex(), kit::SegmentedControl::kNoSegment);
        // Nothing is selected now, so a click on segment 0 would count as a change were it
        // enabled.
        seg->setEnabled(false, 0);
        QTest::mouseClick(seg, Qt::LeftButton, {}, QPoint(20, 15));
        QCOMPARE(changes.values.size(), 2);
    }

    void switchAndPagesChangeByTouchOnly()
    {
        kit::View root(QRectF(0, 0, 320, 100));
        auto* sw = new kit::Switch(QRectF(10, 10, 200, 200), &root);
        auto* pages = new kit::PageControl(QRectF(0, 60, 320, 37), &root);
        root.show();
        // The 200 by 200 asked for is ignored: a switch keeps its fixed size.
        QCOMPARE(sw->frame().size(), kit::Switch::kSize);
        Changes switched, paged;
        switched.attach(sw, [](kit::Control* c) { return int(static_cast<kit::Switch*>(c)->isOn()); });
        paged.attach(pages, [](kit::Control* c) { return static_cast<kit::PageControl*>(c)->currentPage(); });
        sw->setOn(true);
        QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(20, 15));
        // A single 0, from the click turning it off; had setOn(true) reported, a 1 would stand
        // before it.
        QCOMPARE(switched.values, QList<int>({0}));

        pages->setNumberOfPages(3);
        pages->setCurrentPage(1);
        // A click steps one page towards its side: from page 1 the right side gives 2, and x = 10
        // then gives 1, not page 0.
        QTest::mouseClick(pages, Qt::LeftButton, {}, QPoint(300, 18));
        QTest::mouseClick(pages, Qt::LeftButton, {}, QPoint(300, 18));  // already on the last page
        QTest::mouseClick(pages, Qt::LeftButton, {}, QPoint(10, 18));
        QCOMPARE(paged.values, QList<int>({2, 1}));
        pages->setHidesForSinglePage(true);
        pages->setNumberOfPages(1);
        QVERIFY(pages->isHidden());
    }

    void datePickerStaysWithinItsBounds()
    {
        kit::DatePicker picker(QRectF(0, 0, 320, 216));
        picker.setDatePickerMode(kit::DatePicker::Date);
        const QDateTime minimum(QDate(1920, 1, 1), QTime(0, 0));
        picker.setMinimumDate(minimum);
        picker.setMaximumDate(QDateTime(QDate(2000, 12, 31), QTime(0, 0)));
        Changes changes;
        changes.attach(
            &picker, [](kit::Control* c) { return static_cast<kit::DatePicker*>(c)->date().date().year(); });
        // A date before the minimum becomes the minimum, silently, as it is set from code.
        picker.setDate(QDateTime(QDate(1890, 5, 5), QTime(0, 0)));
        QCOMPARE(picker.date(), minimum);
        QVERIFY(changes.values.isEmpty());
        picker.step(0, -1);  // already at the minimum
        QVERIFY(changes.values.isEmpty());
        // A step counts as the user's turn of a column, here the year's, so unlike setDate it
        // reports: 1920 becomes 1921.
        picker.step(0, 1);
        QCOMPARE(changes.values, QList<int>({1921}));
        QCOMPARE(picker.textForColumn(0), QString("1921年"));
        picker.setDate(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
        // The upper bound takes over whole: 2010-01-01 becomes 2000-12-31, not January 1 of 2000.
        QCOMPARE(picker.date().date(), QDate(2000, 12, 31));
    }
};

KT_TEST(TestControls)
#include "tst_Controls.moc"
