#pragma once

#include "kit/core/Dates.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The chat's dates and time texts. Dates are instants (QDateTime) read in the local zone;
// "now" is the kit clock. Moving a date by days, hours or minutes, and counting minutes,
// hours or days between two dates, is plain second arithmetic, not calendar arithmetic.
//
// The list's relative time here is the chat's own rule; the post lists keep theirs.
namespace NSDateCategory {

// What the chat screen and the conversation list call.
QDateTime dateWithTimeIntervalInMilliSecondSince1970(double timeInterval);
// The time separator between chat messages.
QString formattedTime(const QDateTime& date);
// The time of a conversation row, from the latest message's stamp.
QString formattedTimeFromTimeInterval(qint64 timeInterval);
// "刚刚", "n分钟前", "n小时前", "n天前" up to 7 days, then "MM-dd".
QString formattedDateDescription(const QDateTime& date);

// The rest of the calendar toolkit (no screen uses it).
QString timeIntervalDescription(const QDateTime& date);
QString minuteDescription(const QDateTime& date);
double timeIntervalSince1970InMilliSecond(const QDateTime& date);

QDateTime dateWithDaysFromNow(qint64 days);
QDateTime dateWithDaysBeforeNow(qint64 days);
QDateTime dateTomorrow();
QDateTime dateYesterday();
QDateTime dateWithHoursFromNow(qint64 hours);
QDateTime dateWithHoursBeforeNow(qint64 hours);
QDateTime dateWithMinutesFromNow(qint64 minutes);
QDateTime dateWithMinutesBeforeNow(qint64 minutes);
QDateTime dateByAddingDays(const QDateTime& date, qint64 days);
QDateTime dateBySubtractingDays(const QDateTime& date, qint64 days);
QDateTime dateByAddingHours(const QDateTime& date, qint64 hours);
QDateTime dateBySubtractingHours(const QDateTime& date, qint64 hours);
QDateTime dateByAddingMinutes(const QDateTime& date, qint64 minutes);
QDateTime dateBySubtractingMinutes(const QDateTime& date, qint64 minutes);

bool isEqualToDateIgnoringTime(const QDateTime& date, const QDateTime& other);
bool isToday(const QDateTime& date);
bool isTomorrow(const QDateTime& date);
bool isYesterday(const QDateTime& date);
// Same week number and less than a week apart either way.
bool isSameWeekAsDate(const QDateTime& date, const QDateTime& other);
bool isThisWeek(const QDateTime& date);
bool isNextWeek(const QDateTime& date);
bool isLastWeek(const QDateTime& date);
bool isSameMonthAsDate(const QDateTime& date, const QDateTime& other);
bool isThisMonth(const QDateTime& date);
bool isSameYearAsDate(const QDateTime& date, const QDateTime& other);
bool isThisYear(const QDateTime& date);
bool isNextYear(const QDateTime& date);
bool isLastYear(const QDateTime& date);
bool isEarlierThanDate(const QDateTime& date, const QDateTime& other);
bool isLaterThanDate(const QDateTime& date, const QDateTime& other);
bool isInFuture(const QDateTime& date);
bool isInPast(const QDateTime& date);
bool isTypicallyWeekend(const QDateTime& date);
bool isTypicallyWorkday(const QDateTime& date);

QDateTime dateAtStartOfDay(const QDateTime& date);
// Calendar difference from `other` to `date`: years, months, weeks, days, hours,
// minutes and seconds, each after the larger ones (weekday fields stay 0).
kit::Dates::Components componentsWithOffsetFromDate(const QDateTime& date, const QDateTime& other);
qint64 minutesAfterDate(const QDateTime& date, const QDateTime& other);
qint64 minutesBeforeDate(const QDateTime& date, const QDateTime& other);
qint64 hoursAfterDate(const QDateTime& date, const QDateTime& other);
qint64 hoursBeforeDate(const QDateTime& date, const QDateTime& other);
qint64 daysAfterDate(const QDateTime& date, const QDateTime& other);
qint64 daysBeforeDate(const QDateTime& date, const QDateTime& other);
// Whole calendar days from `date` to `other`.
qint64 distanceInDaysToDate(const QDateTime& date, const QDateTime& other);

// The hour of now + 30 minutes (the date is not consulted, as before).
int nearestHour();
int hour(const QDateTime& date);
int minute(const QDateTime& date);
int seconds(const QDateTime& date);
int day(const QDateTime& date);
int month(const QDateTime& date);
int week(const QDateTime& date);
int weekday(const QDateTime& date);
int nthWeekday(const QDateTime& date);
int year(const QDateTime& date);

}  // namespace NSDateCategory
