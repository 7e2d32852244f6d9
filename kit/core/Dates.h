#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// Dates as the platform's formatter and calendar give them: local time zone,
// Gregorian calendar, Unicode date patterns ("yyyy-MM-dd HH:mm", "M月d日", "EEEE",
// "ah:mm", ...). Patterns are read here, not handed to Qt, whose letters mean other
// things ("hh" is 24-hour there unless an AM/PM marker is present).
namespace kit::Dates {

// The current time of the kit clock, in the local zone.
QDateTime now();
// An invalid date for a time that is not finite or lies beyond what a date can hold.
QDateTime fromUnix(double seconds);
double toUnix(const QDateTime& date);
// Plain second arithmetic (no calendar rules).
QDateTime addSeconds(const QDateTime& date, double seconds);

// Formats in the local zone. Pattern letters: y (calendar year; "yy" two digits),
// M/L (1-2 digits, 3 short name, 4 long name), d, D (day of year), E (1-3 short,
// 4 long weekday name), a (day period), H (0-23), h (1-12), K (0-11), k (1-24), m,
// s, S (fraction). "Y" is read as "y": the week-based year is never what a date
// text means. Text in '...' is literal ('' is a quote); other characters are literal.
QString format(const QDateTime& date, const QString& pattern, const QLocale& locale = QLocale());
QString format(double unixSeconds, const QString& pattern, const QLocale& locale = QLocale());

// Reads text that follows a numeric pattern ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss")
// as a local time; missing fields are the start of the day. Invalid when the text
// does not follow the pattern or names no real date.
QDateTime parse(const QString& text, const QString& pattern = QStringLiteral("yyyy-MM-dd"));

// Calendar components in the local zone. weekday: 1 = Sunday … 7 = Saturday;
// weekdayOrdinal: which such weekday of the month (1-5); week: week of the year,
// weeks starting on Sunday, the week holding 1 January being week 1 (so the last
// days of December can be in week 1).
struct Components {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int week = 0;
    int weekday = 0;
    int weekdayOrdinal = 0;
};
Components components(const QDateTime& date);

QDateTime startOfDay(const QDateTime& date);
QDateTime startOfToday();

// The user's clock preference: true when times read on a 12-hour clock. Follows
// the locale's time pattern unless a test or a setting forces it.
bool uses12HourClock();
void setUses12HourClock(std::optional<bool> forced);

// 0-23 → 1-12 (0 and 12 are 12).
int hour12(int hour24);

}  // namespace kit::Dates
