/*
 * Turns message stamps into dates and dates into the chat's time texts, and offers date
 * arithmetic, comparisons and field readers. A stamp first has its unit settled and becomes a
 * QDateTime; the relative texts then take its age against now() and try the shared short steps
 * before their own longer ones. The moving functions end in three adders that work in fixed
 * seconds, while the day, week, month and year tests compare calendar fields. Nothing is stored,
 * so a relative text fits only the moment it was made.
 */
#include "PrivateChat/Common/NSDate+Category.h"

#include "PrivateChat/Common/NSDateFormatter+Category.h"
#include "kit/core/Strings.h"

#include <cmath>

namespace NSDateCategory {

namespace {

// In seconds.
constexpr double kMinute = 60;
constexpr double kHour = 60 * kMinute;
constexpr double kDay = 24 * kHour;
constexpr double kWeek = 7 * kDay;
constexpr double kThirtyDays = 30 * kDay;
// A fixed 365 days, with no leap day; it serves age texts, not calendar years.
constexpr double kYear = 365 * kDay;

// Message stamps above this are milliseconds; the rest are seconds.
constexpr double kMilliSecondThreshold = 140000000000.0;

QDateTime now()
{
    return kit::Dates::now();
}

// Seconds from `from` to `to`.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return kit::Dates::toUnix(to) - kit::Dates::toUnix(from);
}

QString formatted(const QDateTime& date, const QString& pattern)
{
    return NSDateFormatterCategory::dateFormatterWithFormat(pattern).stringFromDate(date);
}

// The relative texts' first three steps, shared by the list text and the general
// description; an empty result means the caller's own later steps apply.
QString recentText(double age)
{
    // A date ahead of the clock has a negative age and also ends here.
    if (age < kMinute)
        return QStringLiteral("刚刚");
    // printf's "%.f" rounds to the nearest whole number, ties to even.
    if (age < kHour)
        return kit::Strings::format("%.f", age / kMinute) + QStringLiteral("分钟前");
    // The step is chosen before rounding, so 3599 seconds reads as 60 minutes and 86399 seconds as
    // 24 hours. Ties go to the even number: 90 seconds gives 2 minutes, and 150 seconds gives 2 as
    // well.
    if (age < kDay)
        return kit::Strings::format("%.f", age / kHour) + QStringLiteral("小时前");
    return {};
}

}  // namespace

QDateTime dateWithTimeIntervalInMilliSecondSince1970(double timeInterval)
{
    double seconds = timeInterval;
    // The size alone tells the unit: 1700000000000 is divided down to 1700000000, while 1700000000
    // passes unchanged. Dividing by 1000.0 keeps the fraction of a second.
    if (timeInterval > kMilliSecondThreshold)
        seconds = timeInterval / 1000.0;
    return kit::Dates::fromUnix(seconds);
}

QString formattedTime(const QDateTime& date)
{
    // Whole hours from the start of today, rounded down, so anything before today is negative.
    const double h = std::floor(secondsBetween(kit::Dates::startOfToday(), date) / kHour);
    QString pattern;
    // The order of these tests matters, since each relies on the earlier ones having failed.
    // Yesterday at 10:30 is 13.5 hours before today's start, which floors to -14 and takes the
    // yesterday pattern; -25 gets the full date. On a 12-hour clock 11:59 gives 11 and is still
    // morning, 12:00 gives 12 and is afternoon, and 18:00 starts the evening.
    if (h < -24 || h > 24)
        pattern = QStringLiteral("MM月dd日 HH:mm");
    else if (h < 0)
        pattern = QStringLiteral("昨天HH:mm");
    else if (!kit::Dates::uses12HourClock())
        pattern = QStringLiteral("HH:mm");
    else if (h <= 6)
        pattern = QStringLiteral("凌晨hh:mm");
    else if (h <= 11)
        pattern = QStringLiteral("上午hh:mm");
    else if (h <= 17)
        pattern = QStringLiteral("下午hh:mm");
    else
        pattern = QStringLiteral("晚上hh:mm");
    return formatted(date, pattern);
}

// The stamp may be in seconds or milliseconds, as the conversion settles the unit.
QString formattedTimeFromTimeInterval(qint64 timeInterval)
{
    return formattedDateDescription(dateWithTimeIntervalInMilliSecondSince1970(double(timeInterval)));
}

QString formattedDateDescription(const QDateTime& date)
{
    const double age = secondsBetween(date, now());
    const QString recent = recentText(age);
    if (!recent.isEmpty())
        return recent;
    // The age is at least one day here. Exactly 7 days still counts as days, while anything beyond
    // shows the date; 36 hours is 1.5 days and rounds to 2.
    if (age / kDay <= 7)
        return kit::Strings::format("%.f", age / kDay) + QStringLiteral("天前");
    return formatted(date, QStringLiteral("MM-dd"));
}

QString timeIntervalDescription(const QDateTime& date)
{
    const double age = secondsBetween(date, now());
    const QString recent = recentText(age);
    if (!recent.isEmpty())
        return recent;
    // Day counts run on to 30 days here, against 7 in formattedDateDescription.
    if (age < kThirtyDays)
        return kit::Strings::format("%.f", age / kDay) + QStringLiteral("天前");
    if (age < kYear)
        return formatted(date, QStringLiteral("M月d日"));
    // From 365 days on, the age is counted in rounded years: 400 days gives 1 and 600 days gives
    // 2.
    return kit::Strings::format("%.f", age / kYear) + QStringLiteral("年前");
}

QString minuteDescription(const QDateTime& date)
{
    const QString dayPattern = QStringLiteral("yyyy-MM-dd");
    const QString theDay = formatted(date, dayPattern);
    const QString today = formatted(now(), dayPattern);
    if (theDay == today)
        return formatted(date, QStringLiteral("ah:mm"));
    // Parsing the day texts back drops the clock times, so the difference counts days rather than
    // elapsed hours: 23:50 yesterday and 00:10 today are a day apart, not 20 minutes.
    const double apart =
        secondsBetween(kit::Dates::parse(theDay, dayPattern), kit::Dates::parse(today, dayPattern));
    if (apart == kDay)
        return QStringLiteral("昨天 ") + formatted(date, QStringLiteral("ah:mm"));
    // Six days back still shows the weekday name; seven days back shows the full date, as that
    // name would then be today's own.
    if (apart < kWeek)
        return formatted(date, QStringLiteral("EEEE ah:mm"));
    return formatted(date, QStringLiteral("yyyy-MM-dd ah:mm"));
}

// The result is always in milliseconds. The stamp conversion reads it back as the same date only
// when it lies above the threshold.
double timeIntervalSince1970InMilliSecond(const QDateTime& date)
{
    return kit::Dates::toUnix(date) * 1000.0;
}

QDateTime dateWithDaysFromNow(qint64 days)
{
    return dateByAddingDays(now(), days);
}

QDateTime dateWithDaysBeforeNow(qint64 days)
{
    return dateBySubtractingDays(now(), days);
}

QDateTime dateTomorrow()
{
    return dateWithDaysFromNow(1);
}

QDateTime dateYesterday()
{
    return dateWithDaysBeforeNow(1);
}

QDateTime dateWithHoursFromNow(qint64 hours)
{
    return dateByAddingHours(now(), hours);
}

QDateTime dateWithHoursBeforeNow(qint64 hours)
{
    return dateBySubtractingHours(now(), hours);
}

QDateTime dateWithMinutesFromNow(qint64 minutes)
{
    return dateByAddingMinutes(now(), minutes);
}

QDateTime dateWithMinutesBeforeNow(qint64 minutes)
{
    return dateBySubtractingMinutes(now(), minutes);
}

// A day is always 86400 seconds, so across a daylight-saving change the local clock time moves by
// the size of that change. A negative count moves back, which the subtracting function relies on.
QDateTime dateByAddingDays(const QDateTime& date, qint64 days)
{
    return kit::Dates::addSeconds(date, double(days) * kDay);
}

QDateTime dateBySubtractingDays(const QDateTime& date, qint64 days)
{
    return dateByAddingDays(date, -days);
}

QDateTime dateByAddingHours(const QDateTime& date, qint64 hours)
{
    return kit::Dates::addSeconds(date, double(hours) * kHour);
}

QDateTime dateBySubtractingHours(const QDateTime& date, qint64 hours)
{
    return dateByAddingHours(date, -hours);
}

QDateTime dateByAddingMinutes(const QDateTime& date, qint64 minutes)
{
    return kit::Dates::addSeconds(date, double(minutes) * kMinute);
}

QDateTime dateBySubtractingMinutes(const QDateTime& date, qint64 minutes)
{
    return dateByAddingMinutes(date, -minutes);
}

// Compares local calendar days, not distance: 23:59 and 00:01 two minutes later are different
// days.
bool isEqualToDateIgnoringTime(const QDateTime& date, const QDateTime& other)
{
    return date.toLocalTime().date() == other.toLocalTime().date();
}

bool isToday(const QDateTime& date)
{
    return isEqualToDateIgnoringTime(date, now());
}

bool isTomorrow(const QDateTime& date)
{
    return isEqualToDateIgnoringTime(date, dateTomorrow());
}

bool isYesterday(const QDateTime& date)
{
    return isEqualToDateIgnoringTime(date, dateYesterday());
}

bool isSameWeekAsDate(const QDateTime& date, const QDateTime& other)
{
    // Week numbers come round again each year, so an equal number alone would match week 10 of two
    // different years; the distance test below rules that out.
    if (week(date) != week(other))
        return false;
    return std::fabs(secondsBetween(date, other)) < kWeek;
}

bool isThisWeek(const QDateTime& date)
{
    return isSameWeekAsDate(date, now());
}

// Moves the clock by seven days and asks whether the date shares that moment's week, so the answer
// concerns the calendar week and not the next seven days.
bool isNextWeek(const QDateTime& date)
{
    return isSameWeekAsDate(date, kit::Dates::addSeconds(now(), kWeek));
}

bool isLastWeek(const QDateTime& date)
{
    return isSameWeekAsDate(date, kit::Dates::addSeconds(now(), -kWeek));
}

bool isSameMonthAsDate(const QDateTime& date, const QDateTime& other)
{
    // The year must match too, or March of one year would equal March of another.
    return month(date) == month(other) && year(date) == year(other);
}

bool isThisMonth(const QDateTime& date)
{
    return isSameMonthAsDate(date, now());
}

bool isSameYearAsDate(const QDateTime& date, const QDateTime& other)
{
    return year(date) == year(other);
}

bool isThisYear(const QDateTime& date)
{
    return isSameYearAsDate(date, now());
}

bool isNextYear(const QDateTime& date)
{
    return year(date) == year(now()) + 1;
}

bool isLastYear(const QDateTime& date)
{
    return year(date) == year(now()) - 1;
}

bool isEarlierThanDate(const QDateTime& date, const QDateTime& other)
{
    return date < other;
}

bool isLaterThanDate(const QDateTime& date, const QDateTime& other)
{
    return date > other;
}

bool isInFuture(const QDateTime& date)
{
    return isLaterThanDate(date, now());
}

bool isInPast(const QDateTime& date)
{
    return isEarlierThanDate(date, now());
}

bool isTypicallyWeekend(const QDateTime& date)
{
    // Relies on weekdays numbered from Sunday as 1 to Saturday as 7. Another numbering would upset
    // both this test and isTypicallyWorkday, its plain opposite.
    const int day = weekday(date);
    return day == 1 || day == 7;
}

bool isTypicallyWorkday(const QDateTime& date)
{
    return !isTypicallyWeekend(date);
}

QDateTime dateAtStartOfDay(const QDateTime& date)
{
    return kit::Dates::startOfDay(date);
}

kit::Dates::Components componentsWithOffsetFromDate(const QDateTime& date, const QDateTime& other)
{
    // The counting below only runs forwards, so the earlier date always becomes the start and the
    // sign is put back at the end.
    const bool backwards = date < other;
    QDateTime from = (backwards ? date : other).toLocalTime();
    const QDateTime to = (backwards ? other : date).toLocalTime();
    kit::Dates::Components c;
    // Units are taken from the largest down, and the start is moved on by each before the next is
    // counted, never passing the end. From 1 January 00:00 to 10 March 05:30 of the same year
    // gives 2 months, 1 week, 2 days, 5 hours and 30 minutes.
    while (from.addYears(c.year + 1) <= to)
        ++c.year;
    from = from.addYears(c.year);
    // Each try adds the whole count to the same start instead of stepping month by month, so from
    // 31 January two months is 31 March, not a day already cut short by February.
    while (from.addMonths(c.month + 1) <= to)
        ++c.month;
    from = from.addMonths(c.month);
    while (from.addDays(7 * (c.week + 1)) <= to)
        ++c.week;
    from = from.addDays(7 * c.week);
    while (from.addDays(c.day + 1) <= to)
        ++c.day;
    from = from.addDays(c.day);
    qint64 rest = from.secsTo(to);
    c.hour = int(rest / 3600);
    rest %= 3600;
    c.minute = int(rest / 60);
    c.second = int(rest % 60);
    // When `date` is the earlier one, every counted field turns negative together.
    if (backwards) {
        for (int* field : {&c.year, &c.month, &c.week, &c.day, &c.hour, &c.minute, &c.second})
            *field = -*field;
    }
    return c;
}

qint64 minutesAfterDate(const QDateTime& date, const QDateTime& other)
{
    // The cast cuts towards zero: 90 seconds gives 1, -90 seconds gives -1, and less than a minute
    // either way gives 0. The hour and day counts below work alike.
    return qint64(secondsBetween(other, date) / kMinute);
}

qint64 minutesBeforeDate(const QDateTime& date, const QDateTime& other)
{
    return qint64(secondsBetween(date, other) / kMinute);
}

qint64 hoursAfterDate(const QDateTime& date, const QDateTime& other)
{
    return qint64(secondsBetween(other, date) / kHour);
}

qint64 hoursBeforeDate(const QDateTime& date, const QDateTime& other)
{
    return qint64(secondsBetween(date, other) / kHour);
}

qint64 daysAfterDate(const QDateTime& date, const QDateTime& other)
{
    return qint64(secondsBetween(other, date) / kDay);
}

qint64 daysBeforeDate(const QDateTime& date, const QDateTime& other)
{
    return qint64(secondsBetween(date, other) / kDay);
}

qint64 distanceInDaysToDate(const QDateTime& date, const QDateTime& other)
{
    const QDateTime from = date.toLocalTime();
    const QDateTime to = other.toLocalTime();
    // Counts date changes first, then corrects for the clock time. From the 10th at 18:00 to the
    // 12th at 09:00 there are two changes, but 18:00 on the 12th is past the end, so the answer is
    // 1; the negative side mirrors this.
    qint64 days = from.date().daysTo(to.date());
    // A day counts only once its whole length has passed.
    if (days > 0 && from.addDays(days) > to)
        --days;
    else if (days < 0 && from.addDays(days) < to)
        ++days;
    return days;
}

int nearestHour()
{
    // Adding half an hour and dropping the minutes rounds to the nearest hour: 10:29 gives 10,
    // 10:30 gives 11 and 23:30 gives 0.
    return hour(kit::Dates::addSeconds(now(), 1800));
}

int hour(const QDateTime& date)
{
    return kit::Dates::components(date).hour;
}

int minute(const QDateTime& date)
{
    return kit::Dates::components(date).minute;
}

int seconds(const QDateTime& date)
{
    return kit::Dates::components(date).second;
}

int day(const QDateTime& date)
{
    return kit::Dates::components(date).day;
}

int month(const QDateTime& date)
{
    return kit::Dates::components(date).month;
}

int week(const QDateTime& date)
{
    // The kit decides where a week starts and how it is numbered; the same-week tests follow that
    // choice.
    return kit::Dates::components(date).week;
}

int weekday(const QDateTime& date)
{
    return kit::Dates::components(date).weekday;
}

int nthWeekday(const QDateTime& date)
{
    return kit::Dates::components(date).weekdayOrdinal;
}

int year(const QDateTime& date)
{
    return kit::Dates::components(date).year;
}

}  // namespace NSDateCategory
