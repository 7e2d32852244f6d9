/*
 * Pins down the texts that chat dates turn into, along with the date arithmetic behind them. A
 * virtual clock set to a fixed Wednesday afternoon stands in for the current time, so phrases such
 * as yesterday or minutes ago have one right answer. init() creates that clock and a Chinese
 * locale before each data row, and cleanup() takes both away again. The data tables sit on the
 * edges where one wording changes to the next.
 */
#include "PrivateChat/Common/NSDate+Category.h"
#include "PrivateChat/Common/NSDateFormatter+Category.h"
#include "kit/core/Clock.h"
#include "kit/core/Dates.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <memory>

namespace {

// Dates are built in local time, as the texts show local hours, so the expected values do not hang
// on the machine's time zone.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Wednesday afternoon, well away from any boundary.
QDateTime defaultNow()
{
    return local(2026, 6, 17, 15, 0);
}

}  // namespace

class TestChatDates : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::VirtualClock> m_clock;

    // Usable only between init() and cleanup(), as the clock does not exist outside them.
    void setNow(const QDateTime& now) { m_clock->setNow(kit::Dates::toUnix(now)); }

private slots:
    void init()
    {
        m_clock = std::make_unique<kit::VirtualClock>(kit::Dates::toUnix(defaultNow()));
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }
    void cleanup()
    {
        // The 12-hour choice is global; without this the last row's choice would leak into tests
        // that never set it.
        kit::Dates::setUses12HourClock(std::nullopt);
        QLocale::setDefault(QLocale::c());
        m_clock.reset();
    }

    void separatorText_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<QString>("text");
        // Taken from the constant and not from the clock, because Qt Test calls a data function
        // before init() has made one.
        const QDateTime now = defaultNow();
        QTest::newRow("today 24h") << now << local(2026, 6, 17, 9, 5) << false << "09:05";
        QTest::newRow("today morning") << now << local(2026, 6, 17, 9, 5) << true << "上午09:05";
        // With the 12-hour clock the day splits at 7, 12 and 18 o'clock, and hour 0 is written as
        // 12. So 06:59 still has the small-hours word, while 07:00 has the morning one.
        QTest::newRow("just after midnight") << now << local(2026, 6, 17, 0, 30) << true << "凌晨12:30";
        QTest::newRow("end of small hours") << now << local(2026, 6, 17, 6, 59) << true << "凌晨06:59";
        QTest::newRow("seven") << now << local(2026, 6, 17, 7, 0) << true << "上午07:00";
        QTest::newRow("half past noon") << now << local(2026, 6, 17, 12, 30) << true << "下午12:30";
        QTest::newRow("evening") << now << local(2026, 6, 17, 18, 0) << true << "晚上06:00";
        QTest::newRow("evening 24h") << now << local(2026, 6, 17, 18, 0) << false << "18:00";
        // Only 20 minutes before midnight, so a count of whole hours from today's start would come
        // out as 0 and look like today. It must still read as yesterday, and yesterday stays in
        // 24-hour form whichever clock is chosen.
        QTest::newRow("20 min before today 24h") << now << local(2026, 6, 16, 23, 40) << false << "昨天23:40";
        QTest::newRow("20 min before today 12h") << now << local(2026, 6, 16, 23, 40) << true << "昨天23:40";
        QTest::newRow("90 min before today") << now << local(2026, 6, 16, 22, 30) << true << "昨天22:30";
        QTest::newRow("yesterday's start") << now << local(2026, 6, 16, 0, 0) << true << "昨天00:00";
        QTest::newRow("day before yesterday")
            << now << local(2026, 6, 15, 23, 40) << true << "06月15日 23:40";
        // Older dates show month and day but no year, even when the year differs.
        QTest::newRow("last year") << now << local(2025, 3, 2, 8, 1) << false << "03月02日 08:01";
        // 00:30 tomorrow is 24.5 hours after today's start and still reads as a bare time, with
        // the evening word on the 12-hour clock. At 25 hours, two rows down, the full date takes
        // over.
        QTest::newRow("early tomorrow 24h") << now << local(2026, 6, 18, 0, 30) << false << "00:30";
        QTest::newRow("early tomorrow 12h") << now << local(2026, 6, 18, 0, 30) << true << "晚上12:30";
        QTest::newRow("25 h after today's start")
            << now << local(2026, 6, 18, 1, 0) << true << "06月18日 01:00";
        const QDateTime newYearsEve = local(2026, 12, 31, 23, 50);
        QTest::newRow("31 December") << newYearsEve << local(2026, 12, 31, 8, 0) << true << "上午08:00";
        const QDateTime newYear = local(2027, 1, 1, 10, 0);
        QTest::newRow("1 January") << newYear << local(2027, 1, 1, 9, 5) << false << "09:05";
        // Yesterday has to work across the change of year, where day and month numbers give no
        // help.
        QTest::newRow("1 January, last evening")
            << newYear << local(2026, 12, 31, 23, 40) << true << "昨天23:40";
    }
    void separatorText()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, date);
        QFETCH(bool, twelveHour);
        QFETCH(QString, text);
        setNow(now);
        kit::Dates::setUses12HourClock(twelveHour);
        QCOMPARE(NSDateCategory::formattedTime(date), text);
    }

    // Ages are in seconds before now, and a negative one lies in the future. Units are rounded,
    // not cut: 90 s is 1.5 minutes and reads 2, 3580 s is 59.7 minutes and reads 60, so 60 minutes
    // and 24 hours can both appear.
    void listText_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 s in the future") << -30.0 << "刚刚";
        QTest::newRow("59 s") << 59.0 << "刚刚";
        QTest::newRow("90 s rounds up") << 90.0 << "2分钟前";
        QTest::newRow("59 min 40 s") << 3580.0 << "60分钟前";
        QTest::newRow("one hour") << 3600.0 << "1小时前";
        QTest::newRow("23.9 h") << 86040.0 << "24小时前";
        QTest::newRow("one day") << 86400.0 << "1天前";
        QTest::newRow("exactly 7 days") << 604800.0 << "7天前";
        // Seven days exactly is still counted in days; one second more switches to the date, here
        // 10 June. Going back 400 days gives 13 May of the year before, again without a year.
        QTest::newRow("7 days and 1 s") << 604801.0 << "06-10";
        QTest::newRow("last year") << 400 * 86400.0 << "05-13";
    }
    void listText()
    {
        QFETCH(double, age);
        QFETCH(QString, text);
        // The ages are whole seconds, so the casts to qint64 below lose nothing.
        const double stamp = kit::Dates::toUnix(defaultNow()) - age;
        QCOMPARE(NSDateCategory::formattedDateDescription(kit::Dates::fromUnix(stamp)), text);
        // The list hands over the stamp in milliseconds or in seconds; both read the same.
        QCOMPARE(NSDateCategory::formattedTimeFromTimeInterval(qint64(stamp) * 1000), text);
        QCOMPARE(NSDateCategory::formattedTimeFromTimeInterval(qint64(stamp)), text);
    }

    // One function accepts seconds and milliseconds and tells them apart by size. 140000000000 is
    // still read as seconds; anything larger is divided by 1000, so 140000000001 becomes
    // 140000000.001 and keeps its millisecond.
    void millisecondThreshold()
    {
        using NSDateCategory::dateWithTimeIntervalInMilliSecondSince1970;
        QCOMPARE(kit::Dates::toUnix(dateWithTimeIntervalInMilliSecondSince1970(140000000000.0)),
                 140000000000.0);
        QCOMPARE(kit::Dates::toUnix(dateWithTimeIntervalInMilliSecondSince1970(140000000001.0)),
                 140000000.001);
        QCOMPARE(dateWithTimeIntervalInMilliSecondSince1970(1781679600.0),
                 dateWithTimeIntervalInMilliSecondSince1970(1781679600000.0));
    }

    // Measured from 15:00 on 17 June: 09:05 is 5 h 55 min ago and reads 6 hours, and 20:15 the day
    // before is 18 h 45 min ago and reads 19. The hour in the minute text has no leading zero,
    // unlike the separator's.
    void generalDescriptions_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("minute");
        QTest::newRow("this morning") << local(2026, 6, 17, 9, 5) << "6小时前"
                                      << "上午9:05";
        QTest::newRow("yesterday") << local(2026, 6, 16, 20, 15) << "19小时前"
                                   << "昨天 下午8:15";
        // 13 June is a Saturday, before the Sunday that starts the current week, yet it still gets
        // a weekday name. The wording follows the distance in days, not the calendar week.
        QTest::newRow("this week") << local(2026, 6, 13, 9, 0) << "4天前"
                                   << "星期六 上午9:00";
        QTest::newRow("two months") << local(2026, 4, 1, 9, 0) << "4月1日"
                                    << "2026-04-01 上午9:00";
        QTest::newRow("two years") << local(2024, 6, 1, 9, 0) << "2年前"
                                   << "2024-06-01 上午9:00";
    }
    void generalDescriptions()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, interval);
        QFETCH(QString, minute);
        QCOMPARE(NSDateCategory::timeIntervalDescription(date), interval);
        QCOMPARE(NSDateCategory::minuteDescription(date), minute);
    }

    void calendarYearNotWeekYear()
    {
        // 28 December 2026 already lies in the week that holds 1 January 2027.
        QCOMPARE(NSDateFormatterCategory::defaultDateFormatter().stringFromDate(local(2026, 12, 28, 8, 5, 9)),
                 QString("2026-12-28 08:05:09"));
        // A week-based year, in a calendar whose first week is the one holding 1 January, would
        // give 2027 here.
        QCOMPARE(NSDateCategory::year(local(2026, 12, 28, 8, 0)), 2026);
    }

    void comparisonsAndCounts()
    {
        using namespace NSDateCategory;
        const QDateTime a = local(2026, 6, 17, 10, 0);
        // Both comparisons are strict, so a date is neither earlier nor later than itself.
        QVERIFY(!isEarlierThanDate(a, a));
        QVERIFY(!isLaterThanDate(a, a));
        // Same week number a year apart, and exactly one week apart, are not the same week.
        QVERIFY(!isSameWeekAsDate(a, dateByAddingDays(a, 7)));
        // Weeks run from Sunday 00:00 to the end of Saturday: 14 to 20 June is one week, and a
        // minute before the 14th belongs to the previous one.
        QVERIFY(isSameWeekAsDate(local(2026, 6, 14, 0, 0), local(2026, 6, 20, 23, 59)));
        QVERIFY(!isSameWeekAsDate(local(2026, 6, 13, 23, 59), local(2026, 6, 14, 0, 0)));
        QVERIFY(isToday(a));
        QVERIFY(isYesterday(local(2026, 6, 16, 23, 59)));
        QVERIFY(isTomorrow(local(2026, 6, 18, 0, 0)));
        QVERIFY(isTypicallyWeekend(local(2026, 6, 20, 12, 0)));
        QVERIFY(isTypicallyWorkday(a));
        // Differences are cut toward zero: 10:00 is 2.5 hours before 12:30, giving -2 one way and
        // 2 the other.
        QCOMPARE(hoursAfterDate(a, local(2026, 6, 17, 12, 30)), qint64(-2));
        QCOMPARE(hoursBeforeDate(a, local(2026, 6, 17, 12, 30)), qint64(2));
        // From 11:00 on the 10th to 10:00 on the 17th is 6 days and 23 hours, so 6. The next two
        // lines show the same edge, where one more hour turns 2 days into 3.
        QCOMPARE(daysAfterDate(a, local(2026, 6, 10, 11, 0)), qint64(6));
        QCOMPARE(distanceInDaysToDate(a, local(2026, 6, 20, 9, 0)), qint64(2));
        QCOMPARE(distanceInDaysToDate(a, local(2026, 6, 20, 10, 0)), qint64(3));
        QCOMPARE(dateAtStartOfDay(a), local(2026, 6, 17, 0, 0));
        // The gap is split from the largest unit down: one year leads to 6 April 2026, two months
        // to 6 June, and the remaining 11 days become 1 week and 4 days, with 1 h 30 min left
        // over.
        const kit::Dates::Components offset = componentsWithOffsetFromDate(a, local(2025, 4, 6, 8, 30));
        QCOMPARE(offset.year, 1);
        QCOMPARE(offset.month, 2);
        QCOMPARE(offset.week, 1);
        QCOMPARE(offset.day, 4);
        QCOMPARE(offset.hour, 1);
        QCOMPARE(offset.minute, 30);
        // Takes no date and works from the virtual clock, which init() set to 15:00.
        QCOMPARE(nearestHour(), 15);
    }
};

KT_TEST(TestChatDates)
#include "tst_ChatDates.moc"
