/*
 * Checks how dates are written, read, split into calendar fields and tied to the kit's clock.
 * Slots ending in _data build tables of rows, and Qt Test runs the slot of the matching name once
 * per row. Expected values are local times built with local(), so they depend on the time zone the
 * tests run in. The 12-hour setting is shared by the whole process, which is why it is reset after
 * each run.
 */
#include "kit/core/Clock.h"
#include "kit/core/Dates.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {
// Tests run with TZ=Asia/Shanghai (UTC+8, no daylight saving).
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Out-of-range parts give an invalid QDateTime, so rows must pass real dates and times.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}
}  // namespace

class TestDates : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, even a failed one, so a
    // forced hour style can't leak into the next. An empty optional drops the override.
    void cleanup() { kit::Dates::setUses12HourClock(std::nullopt); }

    void format_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // A Tuesday whose month, day, hour, minute and second are all single digits, so a padded
        // field (05) and an unpadded one (5) can be told apart.
        const QDateTime tue = local(2024, 3, 5, 9, 5, 7);
        QTest::newRow("day") << tue << "yyyy-MM-dd"
                             << "2024-03-05";
        QTest::newRow("minutes") << tue << "yyyy-MM-dd HH:mm"
                                 << "2024-03-05 09:05";
        QTest::newRow("seconds") << tue << "yyyy-MM-dd HH:mm:ss"
                                 << "2024-03-05 09:05:07";
        QTest::newRow("month-day") << tue << "MM-dd"
                                   << "03-05";
        QTest::newRow("chinese short") << tue << "M月d日"
                                       << "3月5日";
        QTest::newRow("chinese padded") << tue << "MM月dd日 HH:mm"
                                        << "03月05日 09:05";
        QTest::newRow("literal text around fields") << tue << "昨天HH:mm"
                                                    << "昨天09:05";
        // Letters inside single quotes are copied as they are, and a doubled quote inside them
        // stands for one apostrophe.
        QTest::newRow("quoted letters") << tue << "'at' HH 'o''clock'"
                                        << "at 09 o'clock";
        QTest::newRow("weekday") << tue << "EEEE"
                                 << "Tuesday";
        QTest::newRow("day period") << tue << "a"
                                    << "AM";
        QTest::newRow("two-digit year") << tue << "yy/M/d"
                                        << "24/3/5";
        QTest::newRow("12h morning") << tue << "hh:mm"
                                     << "09:05";
        // hh counts from 1 to 12, so the hour after midnight is written 12 and not 00; noon gives
        // the same text, and without the a field the two can't be distinguished.
        QTest::newRow("12h midnight") << local(2024, 3, 5, 0, 30) << "hh:mm"
                                      << "12:30";
        QTest::newRow("12h noon") << local(2024, 3, 5, 12, 30) << "hh:mm"
                                  << "12:30";
        QTest::newRow("12h evening") << local(2024, 3, 5, 18, 0) << "hh:mm"
                                     << "06:00";
        QTest::newRow("12h unpadded pm") << local(2024, 3, 5, 23, 59) << "ah:mm"
                                         << "PM11:59";
        // The week-based year of 30 Dec 2024 is 2025: a date text never shows it.
        QTest::newRow("week-year letters read as year") << local(2024, 12, 30) << "YYYY-MM-dd"
                                                        << "2024-12-30";
        // 23:00 UTC plus 8 hours is 07:00 on the following day, so both the date and the hour
        // change.
        QTest::newRow("utc input shown locally")
            << QDateTime(QDate(2024, 3, 4), QTime(23, 0), Qt::UTC) << "yyyy-MM-dd HH:mm"
            << "2024-03-05 07:00";
    }
    void format()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // The C locale fixes the English names (Tuesday, AM) whatever language the machine uses.
        QCOMPARE(kit::Dates::format(date, pattern, QLocale::c()), expected);
    }

    void chineseNames()
    {
        // Day and half-day names come from the locale passed in, while the pattern and the digits
        // stay the same.
        const QLocale zh(QLocale::Chinese, QLocale::China);
        QCOMPARE(kit::Dates::format(local(2024, 3, 5, 9, 5), "EEEE ah:mm", zh), QString("星期二 上午9:05"));
        QCOMPARE(kit::Dates::format(local(2024, 3, 10, 21, 0), "EEEE ah:mm", zh), QString("星期日 下午9:00"));
    }

    void formatFromUnixSeconds()
    {
        // The epoch is midnight UTC, which is 08:00 local time.
        QCOMPARE(kit::Dates::format(0.0, "yyyy-MM-dd HH:mm"), QString("1970-01-01 08:00"));
        // A quarter second is exact both in a double and as 250 ms, so the round trip can be
        // compared exactly.
        QCOMPARE(kit::Dates::toUnix(kit::Dates::fromUnix(1700000000.25)), 1700000000.25);
        // A time no date can hold (a peer's stamp of NaN or 1e300) is no date, and no text.
        for (const double seconds : {qQNaN(), qInf(), -qInf(), 1e300, -1e300, 9.3e15}) {
            // 9.3e15 seconds is the near miss of the list: it is finite, but as 9.3e18
            // milliseconds it just exceeds the 64-bit limit of about 9.22e18.
            QVERIFY(!kit::Dates::fromUnix(seconds).isValid());
            QVERIFY(kit::Dates::format(seconds, "yyyy-MM-dd HH:mm").isEmpty());
        }
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("day at local midnight") << "2024-03-05"
                                               << "yyyy-MM-dd" << local(2024, 3, 5);
        // Reading is looser than writing: MM and dd also accept a single digit.
        QTest::newRow("unpadded") << "2024-3-5"
                                  << "yyyy-MM-dd" << local(2024, 3, 5);
        QTest::newRow("with time") << "2024-03-05 09:05:07"
                                   << "yyyy-MM-dd HH:mm:ss" << local(2024, 3, 5, 9, 5, 7);
        QTest::newRow("leap day") << "2024-02-29"
                                  << "yyyy-MM-dd" << local(2024, 2, 29);
        // 2023 is not a leap year, so the text is refused rather than rolled over to 1 March;
        // month 13 is refused likewise.
        QTest::newRow("no such day") << "2023-02-29"
                                     << "yyyy-MM-dd" << QDateTime();
        QTest::newRow("month 13") << "2024-13-01"
                                  << "yyyy-MM-dd" << QDateTime();
        // The pattern has to account for the whole text, so a valid date with something after it
        // fails.
        QTest::newRow("trailing text") << "2024-03-05x"
                                       << "yyyy-MM-dd" << QDateTime();
        QTest::newRow("wrong separator") << "2024/03/05"
                                         << "yyyy-MM-dd" << QDateTime();
        QTest::newRow("empty") << ""
                               << "yyyy-MM-dd" << QDateTime();
        QTest::newRow("words") << "请选择"
                               << "yyyy-MM-dd" << QDateTime();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QDateTime, expected);
        const QDateTime parsed = kit::Dates::parse(text, pattern);
        // Rows that expect a failure hold a null QDateTime, and for them validity is the entire
        // check; the values are compared for the others.
        QCOMPARE(parsed.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(parsed, expected);
    }

    void components_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QList<int>>("expected");  // year month day hour minute second week weekday ordinal
        // Weekdays count from Sunday = 1, so Tuesday is 3. The ordinal says which Tuesday of the
        // month it is: (5 - 1) / 7 + 1 = 1. Week 1 holds 1 January and ends on Saturday the 6th,
        // which puts 3 to 9 March in week 10.
        QTest::newRow("tuesday") << local(2024, 3, 5, 9, 5, 7) << QList<int>{2024, 3, 5, 9, 5, 7, 10, 3, 1};
        QTest::newRow("saturday") << local(2024, 1, 6, 23, 59, 59)
                                  << QList<int>{2024, 1, 6, 23, 59, 59, 1, 7, 1};
        // A new week begins on Sunday, so the number goes up from the previous row's Saturday,
        // while the ordinal remains 1 because the 7th is still within the month's first seven
        // days.
        QTest::newRow("sunday starts week 2")
            << local(2024, 1, 7) << QList<int>{2024, 1, 7, 0, 0, 0, 2, 1, 1};
        // (29 - 1) / 7 + 1 = 5, the highest ordinal a month can reach.
        QTest::newRow("fifth friday") << local(2024, 3, 29) << QList<int>{2024, 3, 29, 0, 0, 0, 13, 6, 5};
        // The week from Sunday 29 December contains 1 January 2025 and so counts as week 1, yet
        // the year field stays 2024. Code that pairs year with week must allow for this.
        QTest::newRow("december in next year's week 1")
            << local(2024, 12, 31) << QList<int>{2024, 12, 31, 0, 0, 0, 1, 3, 5};
        QTest::newRow("last full week of december")
            << local(2024, 12, 28) << QList<int>{2024, 12, 28, 0, 0, 0, 52, 7, 4};
    }
    void components()
    {
        QFETCH(QDateTime, date);
        QFETCH(QList<int>, expected);
        const auto c = kit::Dates::components(date);
        QCOMPARE(QList<int>({c.year, c.month, c.day, c.hour, c.minute, c.second, c.week, c.weekday,
                             c.weekdayOrdinal}),
                 expected);
    }

    void startOfTodayFollowsTheKitClock()
    {
        // Starts the virtual clock twenty minutes before the new year, so that one short step
        // changes day, month and year together.
        kit::VirtualClock clock(kit::Dates::toUnix(local(2024, 12, 31, 23, 40)));
        QCOMPARE(kit::Dates::now(), local(2024, 12, 31, 23, 40));
        QCOMPARE(kit::Dates::startOfToday(), local(2024, 12, 31));
        // 20 * 60 seconds lands exactly on 00:00, and that instant already belongs to the new day.
        clock.advance(20 * 60);
        QCOMPARE(kit::Dates::startOfToday(), local(2025, 1, 1));
        // A negative count goes back in time, here across the year's end to where the clock
        // started.
        QCOMPARE(kit::Dates::addSeconds(kit::Dates::startOfToday(), -20 * 60), local(2024, 12, 31, 23, 40));
        QCOMPARE(kit::Dates::startOfDay(local(2024, 3, 5, 9, 5)), local(2024, 3, 5));
    }

    void hourClockPreference()
    {
        QVERIFY(!kit::Dates::uses12HourClock());  // the C locale writes 24-hour times
        // An explicit choice, true or false, overrides what the locale says until cleanup() clears
        // it.
        kit::Dates::setUses12HourClock(true);
        QVERIFY(kit::Dates::uses12HourClock());
        kit::Dates::setUses12HourClock(false);
        QVERIFY(!kit::Dates::uses12HourClock());
        // Hours 0 and 12 both read 12, and later hours lose twelve: 13 becomes 1 and 23 becomes
        // 11.
        QCOMPARE(QList<int>({kit::Dates::hour12(0), kit::Dates::hour12(1), kit::Dates::hour12(12),
                             kit::Dates::hour12(13), kit::Dates::hour12(23)}),
                 QList<int>({12, 1, 12, 1, 11}));
    }
};

KT_TEST(TestDates)
#include "tst_Dates.moc"
