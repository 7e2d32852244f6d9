#include "kit/core/Clock.h"
#include "kit/ui/DatePicker.h"
#include "support/TestRegistry.h"
#include "tests/kit/ui/ScrollTestUtil.h"

#include <QTest>

namespace {

// 2026-12-14 10:00 in Shanghai: the latest a wheel may show, as a birthday's is today.
constexpr double kPickerNow = 1797213600;
// The middles of the year, month and day wheels, and of their height.
constexpr double kYearX = 53, kMonthX = 160, kDayX = 267, kMiddleY = 108;

int dayNumber(const QDateTime& date)
{
    const QDate d = date.date();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// A Chinese date wheel from 1920 up to now, on today, and the days it said it changed to.
class DateWheels : public QObject {
public:
    kit::VirtualClock clock{kPickerNow};
    kit::DatePicker picker{QRectF(0, 0, 320, 216)};
    QList<int> changes;

    DateWheels()
    {
        picker.setDatePickerMode(kit::DatePicker::Date);
        picker.setMinimumDate(QDateTime(QDate(1920, 1, 1), QTime(0, 0)));
        picker.setMaximumDate(kit::Clock::currentDateTime());
        picker.setDate(kit::Clock::currentDateTime());
        picker.addAction(
            this, [this](kit::Control*) { changes << dayNumber(picker.date()); },
            kit::ControlEventValueChanged);
    }
    void setDay(int year, int month, int day)
    {
        picker.setDate(QDateTime(QDate(year, month, day), QTime(0, 0)));
    }
    int day() const { return dayNumber(picker.date()); }
    // A finger's way down the wheel at `x`, `steps` moves `seconds` apart on the clock.
    void drag(double x, double dy, int steps, double seconds, double restBeforeLifting = 0)
    {
        kt::test::sendMouse(&picker, QEvent::MouseButtonPress, QPointF(x, kMiddleY));
        for (int i = 1; i <= steps; ++i) {
            clock.advance(seconds);
            kt::test::sendMouse(&picker, QEvent::MouseMove, QPointF(x, kMiddleY + dy * i / steps));
        }
        clock.advance(restBeforeLifting);
        kt::test::sendMouse(&picker, QEvent::MouseButtonRelease, QPointF(x, kMiddleY + dy));
    }
    void notches(double x, int up, int times)
    {
        for (int i = 0; i < times; ++i)
            kt::test::wheel(&picker, QPointF(x, kMiddleY), up);
    }
};

}  // namespace

class TestDatePicker : public QObject {
    Q_OBJECT
private slots:
    // The wheel follows the finger row by row, and the date takes the row it rests on once
    // the finger lets go, with one value-changed.
    void aDragTurnsTheWheelToTheRowItRestsOn()
    {
        DateWheels w;
        // Down 3.3 rows, slowly, held still before lifting: earlier years come to the middle.
        w.drag(kYearX, 3.3 * kit::DatePicker::kRowHeight, 10, 0.1, 0.2);
        QCOMPARE(w.picker.textForColumn(0), QString("2023年"));
        QCOMPARE(w.picker.textForColumn(0, -1), QString("2022年"));
        QVERIFY(w.changes.isEmpty());  // not before the wheel rests
        QCOMPARE(w.day(), 20261214);
        w.clock.advance(1);
        QVERIFY(!w.picker.isTurning(0));
        QCOMPARE(w.day(), 20231214);
        QCOMPARE(w.changes, QList<int>{20231214});
        QCOMPARE(w.picker.textForColumn(0), QString("2023年"));

        // The month wheel turns on its own.
        w.drag(kMonthX, 2 * kit::DatePicker::kRowHeight, 4, 0.2, 0.2);
        w.clock.advance(1);
        QCOMPARE(w.changes, (QList<int>{20231214, 20231014}));
    }

    // A flick throws the wheel on after the finger lifts, further than the finger went; it
    // slows to a stop on a row and sends value-changed once, there. The speed is the
    // finger's also when the program handles its moves together.
    void aFlickCoastsAndSlowsToARow_data()
    {
        QTest::addColumn<bool>("together");
        QTest::newRow("moves 10 ms apart on the clock") << false;
        QTest::newRow("moves handled together, stamped 10 ms apart") << true;
    }
    void aFlickCoastsAndSlowsToARow()
    {
        QFETCH(bool, together);
        DateWheels w;
        w.setDay(1990, 6, 15);
        // Up 60 points in 50 ms: 1.7 rows under the finger, 1,200 points a second.
        if (together)
            kt::test::stampedSwipe(
                &w.picker, [](QPointF p) { return p; }, QPointF(kYearX, kMiddleY),
                QPointF(kYearX, kMiddleY - 60), 5, 10);
        else
            w.drag(kYearX, -60, 5, 0.01);
        QVERIFY(w.picker.isTurning(0));
        QList<int> shown;
        for (int frame = 0; frame < 300 && w.picker.isTurning(0); ++frame) {
            w.clock.advance(1.0 / 60);
            shown << w.picker.textForColumn(0).left(4).toInt();
            if (w.picker.isTurning(0))
                QVERIFY(w.changes.isEmpty());
        }
        QVERIFY(!w.picker.isTurning(0));
        QCOMPARE(w.day(), 20030615);
        QCOMPARE(w.changes, QList<int>{20030615});
        // It slowed down: more years in its first fifth of a second than in its last.
        QVERIFY(shown.size() > 24);
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        QVERIFY(shown[12] - shown[0] > shown.last() - shown[shown.size() - 13]);
        w.clock.advance(5);
        QCOMPARE(w.changes.size(), 1);

        // A finger on the turning wheel stops it on the nearest row; it taps no step.
        w.drag(kYearX, -60, 5, 0.01);
        w.clock.advance(0.1);
        const QString caught = w.picker.textForColumn(0);
        kt::test::tap(&w.picker, QPointF(kYearX, 190));
        w.clock.advance(1);
        QCOMPARE(w.picker.textForColumn(0), caught);
        QCOMPARE(w.changes.size(), 2);
        QCOMPARE(QString::number(w.picker.date().date().year()) + "年", caught);
    }

    // However hard the finger throws a wheel, it coasts no more than two dozen rows, so a
    // century of years is crossed in steps a user can aim: two flicks at different speeds
    // land on the same year, 24 past where the finger left the wheel.
    void aHardFlickGoesTwoDozenRowsAtMost_data()
    {
        QTest::addColumn<double>("seconds");  // between the finger's moves
        QTest::newRow("10,000 points a second") << 0.006;
        QTest::newRow("20,000 points a second") << 0.003;
    }
    void aHardFlickGoesTwoDozenRowsAtMost()
    {
        QFETCH(double, seconds);
        DateWheels w;
        // Down 300 points (8.3 rows under the finger): earlier years come up.
        w.drag(kYearX, 300, 5, seconds);
        w.clock.advance(3);
        QVERIFY(!w.picker.isTurning(0));
        QCOMPARE(w.day(), 19941214);
    }

    // A notch of the mouse wheel turns a row (up: earlier); notches in a row come to rest
    // together, with one value-changed; a tap on a row turns the wheel to it, and one on the
    // middle row or where the wheel has no row does nothing.
    void theMouseWheelAndTapsStepRows()
    {
        DateWheels w;
        w.notches(kMonthX, 1, 3);
        QVERIFY(w.changes.isEmpty());
        w.clock.advance(1);
        QCOMPARE(w.day(), 20260914);
        QCOMPARE(w.changes, QList<int>{20260914});
        w.notches(kMonthX, -1, 5);  // two past December, the last month there is
        w.clock.advance(1);
        QCOMPARE(w.day(), 20261214);
        QCOMPARE(w.changes, (QList<int>{20260914, 20261214}));

        const double row = kit::DatePicker::kRowHeight;
        kt::test::tap(&w.picker, QPointF(kDayX, kMiddleY - 2 * row - 10));  // 12日
        QCOMPARE(w.day(), 20261212);
        kt::test::tap(&w.picker, QPointF(kDayX, kMiddleY - 10));  // the middle row's top
        kt::test::tap(&w.picker, QPointF(kDayX, kMiddleY + row));  // 13日
        QCOMPARE(w.day(), 20261213);
        kt::test::tap(&w.picker, QPointF(kDayX, kMiddleY + 2 * row));  // past today: no row
        kt::test::tap(&w.picker, QPointF(kMonthX, kMiddleY + row));    // no later month
        kt::test::tap(&w.picker, QPointF(kYearX, kMiddleY - 2 * row));  // 2024年
        QCOMPARE(w.changes, (QList<int>{20260914, 20261214, 20261212, 20261213, 20241213}));
    }

    // The wheels have no rows past the minimum and the maximum (today: no later day, month
    // or year below it), and never come to rest beyond them, however they are thrown.
    void noRowPastTheBounds()
    {
        DateWheels w;
        QCOMPARE(w.picker.textForColumn(0, -1), QString("2025年"));
        QCOMPARE(w.picker.textForColumn(0, 1), QString());
        QCOMPARE(w.picker.textForColumn(0, 2), QString());
        QCOMPARE(w.picker.textForColumn(1, 1), QString());
        QCOMPARE(w.picker.textForColumn(2, 0), QString("14日"));
        QCOMPARE(w.picker.textForColumn(2, 1), QString());

        // Thrown hard towards later years, it shows none and rests on this one, unchanged.
        w.drag(kYearX, -150, 5, 0.01);
        QCOMPARE(w.picker.textForColumn(0), QString());
        w.clock.advance(3);
        QCOMPARE(w.day(), 20261214);
        QVERIFY(w.changes.isEmpty());

        // A later day of an earlier year: the year wheel turned to this year brings the
        // day back to today, the latest there is.
        w.setDay(2025, 12, 20);
        QCOMPARE(w.picker.textForColumn(2, 11), QString("31日"));
        w.notches(kYearX, -1, 1);
        w.clock.advance(1);
        QCOMPARE(w.picker.date(), w.picker.maximumDate());
        QCOMPARE(w.changes, QList<int>{20261214});

        // The minimum, and a month's own days.
        w.setDay(1920, 1, 1);
        QCOMPARE(w.picker.textForColumn(0, -1), QString());
        QCOMPARE(w.picker.textForColumn(1, -1), QString());
        QCOMPARE(w.picker.textForColumn(2, -1), QString());
        w.drag(kYearX, 300, 10, 0.01);
        w.clock.advance(3);
        QCOMPARE(w.day(), 19200101);
        w.setDay(2025, 2, 10);
        QCOMPARE(w.picker.textForColumn(2, 18), QString("28日"));
        QCOMPARE(w.picker.textForColumn(2, 19), QString());
    }
};

KT_TEST(TestDatePicker)
#include "tst_DatePicker.moc"
