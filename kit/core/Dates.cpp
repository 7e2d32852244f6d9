/*
 * Formats, parses and takes apart dates in local time, using Unicode-style patterns. scanPattern()
 * is the one reader of patterns: it splits them into fields and literals and calls back for each
 * in order, and format(), parse() and uses12HourClock() differ only in what their callbacks do.
 * Moments are exchanged with Unix seconds at millisecond precision, and input that makes no date
 * gives an invalid QDateTime or an empty string. The only state is the forced 12-hour setting,
 * which overrides the locale when it holds a value.
 */
#include "kit/core/Dates.h"

#include "kit/core/Clock.h"

#include <cmath>
#include <functional>

namespace kit::Dates {

namespace {

// An empty optional means that nothing is forced and the locale decides.
std::optional<bool>& forcedClock()
{
    static std::optional<bool> forced;
    return forced;
}

// Walks a Unicode date pattern: letter runs are fields, quoted text and every
// other character are literals.
void scanPattern(const QString& pattern, const std::function<void(QChar letter, int count)>& field,
                 const std::function<void(const QString& text)>& literal)
{
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern.at(i);
        if (c == '\'') {
            // Two quotes in a row outside quoted text stand for one apostrophe.
            if (i + 1 < n && pattern.at(i + 1) == '\'') {
                literal(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString text;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (pattern.at(j) == '\'') {
                    // Inside quotes a doubled quote is an apostrophe and a single one ends the
                    // text: 'o''clock' gives the one literal o'clock.
                    if (j + 1 < n && pattern.at(j + 1) == '\'') {
                        text += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                text += pattern.at(j);
            }
            literal(text);
            // Steps past the closing quote. If there was none, the text ran to the end of the
            // pattern and this goes beyond n, which ends the loop.
            i = j + 1;
            continue;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            qsizetype j = i;
            // A field ends where the letter changes, so yyyyMMdd gives three fields without any
            // separator.
            while (j < n && pattern.at(j) == c)
                ++j;
            field(c, int(j - i));
            i = j;
            continue;
        }
        literal(QString(c));
        ++i;
    }
}

// The width is a minimum: 5 at width 2 gives 05, but 2024 at width 1 stays 2024.
QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, '0');
}

// Sunday-first weekday index, 0 = Sunday.
int sundayIndex(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder moves Sunday to 0 and leaves the other
    // days as they are.
    return date.dayOfWeek() % 7;
}

// Weeks run from Sunday to Saturday, and week 1 is the one that holds 1 January, however few of
// its days fall in the new year.
int weekOfYear(const QDate& date)
{
    const QDate weekStart = date.addDays(-sundayIndex(date));
    // Monday 30 December 2024 lies in the week from 29 December to 4 January 2025, so it is in
    // week 1.
    if (weekStart.addDays(6).year() > date.year())
        return 1;  // this week already holds next 1 January
    const QDate jan1(date.year(), 1, 1);
    // Adding the weekday of 1 January counts the days from the Sunday on or before it. In 2024
    // that was a Monday, 1, so Sunday 7 January gives (6 + 1) / 7 + 1 = 2.
    return (date.dayOfYear() - 1 + sundayIndex(jan1)) / 7 + 1;
}

}  // namespace

QDateTime now()
{
    return Clock::currentDateTime().toLocalTime();
}

QDateTime fromUnix(double seconds)
{
    // Milliseconds as a 64-bit count: anything past it (or NaN) is no date at all.
    const double msecs = std::floor(seconds * 1000.0 + 0.5);
    // The test is negated so that NaN, for which every comparison is false, is caught too. The
    // limit lies just below the largest qint64, which keeps the cast below in range.
    if (!(std::fabs(msecs) < 9.2e18))
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::LocalTime);
}

double toUnix(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime addSeconds(const QDateTime& date, double seconds)
{
    return date.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// Midnight and noon both give 12, and 13 gives 1.
int hour12(int hour24)
{
    const int h = hour24 % 12;
    return h == 0 ? 12 : h;
}

QString format(const QDateTime& dateTime, const QString& pattern, const QLocale& locale)
{
    if (!dateTime.isValid())
        return {};
    const QDateTime local = dateTime.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    QString out;
    scanPattern(
        pattern,
        [&](QChar letter, int count) {
            switch (letter.unicode()) {
                case 'y':
                case 'Y':
                    // Two letters give the last two digits, 2024 as 24; other counts give the
                    // whole year, padded to at least that many digits.
                    out += count == 2 ? padded(date.year() % 100, 2) : padded(date.year(), count);
                    break;
                case 'M':
                case 'L':
                    // Three letters give the short month name and more give the long one; one or
                    // two give the number.
                    if (count >= 3)
                        out += locale.standaloneMonthName(
                            date.month(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                    else
                        out += padded(date.month(), count);
                    break;
                case 'd':
                    out += padded(date.day(), count);
                    break;
                case 'D':
                    out += padded(date.dayOfYear(), count);
                    break;
                case 'E':
                    out += locale.dayName(date.dayOfWeek(),
                                          count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
                    break;
                case 'a':
                    out += time.hour() < 12 ? locale.amText() : locale.pmText();
                    break;
                case 'H':
                    out += padded(time.hour(), count);
                    break;
                case 'k':
                    // k counts the hours 1 to 24, so midnight is 24; K below counts 0 to 11, so
                    // noon is 0.
                    out += padded(time.hour() == 0 ? 24 : time.hour(), count);
                    break;
                case 'h':
                    out += padded(hour12(time.hour()), count);
                    break;
                case 'K':
                    out += padded(time.hour() % 12, count);
                    break;
                case 'm':
                    out += padded(time.minute(), count);
                    break;
                case 's':
                    out += padded(time.second(), count);
                    break;
                case 'S':
                    // These are digits of a fraction, so they are cut or extended on the right and
                    // never rounded: 45 ms is 045, which gives 04 for SS and 04500 for SSSSS.
                    out += padded(time.msec(), 3).left(count).leftJustified(count, '0');
                    break;
                default:
                    // A letter with no meaning here is written out as it stands, while parse()
                    // fails on one.
                    out += QString(count, letter);
                    break;
            }
        },
        [&](const QString& text) { out += text; });
    return out;
}

QString format(double unixSeconds, const QString& pattern, const QLocale& locale)
{
    return format(fromUnix(unixSeconds), pattern, locale);
}

QDateTime parse(const QString& text, const QString& pattern)
{
    // Fields the pattern does not name keep these values, so a time alone lands on 1 January 1970.
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    qsizetype pos = 0;
    bool ok = true;
    scanPattern(
        pattern,
        [&](QChar letter, int count) {
            // The scan cannot be stopped from a callback, so after a failure the remaining fields
            // and literals are passed over.
            if (!ok)
                return;
            int* target = nullptr;
            switch (letter.unicode()) {
                case 'y':
                case 'Y':
                    target = &year;
                    break;
                case 'M':
                    target = &month;
                    break;
                case 'd':
                    target = &day;
                    break;
                case 'H':
                    target = &hour;
                    break;
                case 'm':
                    target = &minute;
                    break;
                case 's':
                    target = &second;
                    break;
                default:
                    ok = false;
                    return;
            }
            // A field takes as many digits as it may, without looking ahead: four for a year, two
            // for the rest, or more if the pattern has more letters. With yyyyMMdd, 20240305
            // splits into 2024, 03 and 05, and a single d also accepts 15.
            const int maxDigits = (letter == 'y' || letter == 'Y') ? qMax(count, 4) : qMax(count, 2);
            qsizetype end = pos;
            // isDigit also accepts the digits of other scripts, so the code is limited to ASCII as
            // well.
            while (end < text.size() && end - pos < maxDigits && text.at(end).isDigit() &&
                   text.at(end).unicode() < 128)
                ++end;
            if (end == pos) {
                ok = false;
                return;
            }
            *target = QStringView(text).mid(pos, end - pos).toInt();
            pos = end;
        },
        [&](const QString& literal) {
            if (ok && QStringView(text).mid(pos).startsWith(literal))
                pos += literal.size();
            else
                ok = false;
        });
    // Text left over after the pattern is a failure too, not something to ignore.
    if (!ok || pos != text.size())
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The fields were read only as numbers; this is where 30 February or hour 25 is turned down.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::LocalTime);
}

Components components(const QDateTime& dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    Components c;
    c.year = date.year();
    c.month = date.month();
    c.day = date.day();
    c.hour = time.hour();
    c.minute = time.minute();
    c.second = time.second();
    c.week = weekOfYear(date);
    // Weekdays here run from 1 for Sunday to 7 for Saturday.
    c.weekday = sundayIndex(date) + 1;
    // Tells which occurrence of its weekday in the month this day is: the 15th gives 14 / 7 + 1 =
    // 3, the third.
    c.weekdayOrdinal = (date.day() - 1) / 7 + 1;
    return c;
}

QDateTime startOfDay(const QDateTime& date)
{
    // Qt gives the first moment that exists on that day, which is later than 00:00 where a clock
    // change skips midnight.
    return date.toLocalTime().date().startOfDay(Qt::LocalTime);
}

QDateTime startOfToday()
{
    return startOfDay(now());
}

bool uses12HourClock()
{
    if (forcedClock())
        return *forcedClock();
    // Qt writes the day period as "AP"/"ap"/"A"/"a"; quoted text is not a field.
    bool twelve = false;
    // A short format such as h:mm AP has an A field and so means a 12-hour clock; one without such
    // a field, such as HH:mm, means 24 hours.
    scanPattern(
        QLocale().timeFormat(QLocale::ShortFormat),
        [&](QChar letter, int) { twelve = twelve || letter == 'a' || letter == 'A'; }, [](const QString&) {});
    return twelve;
}

// Passing an empty optional hands the choice back to the locale.
void setUses12HourClock(std::optional<bool> forced)
{
    forcedClock() = forced;
}

}  // namespace kit::Dates
