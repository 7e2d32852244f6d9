/*
 * Turns a stored time into a short age, trying days, hours and minutes in turn and falling back to
 * a date for older times.
 */
#include "PrivateChat/BaseClass/KTPeopleTime.h"

#include "kit/core/Clock.h"
#include "kit/core/Dates.h"
#include "kit/core/Value.h"

#include <algorithm>
#include <cmath>

namespace {

// 0001-01-01 to 9999-12-31 UTC: a time outside reads as the nearest end.
constexpr qint64 kEarliest = -62135596800;
constexpr qint64 kLatest = 253402300799;

}  // namespace

qint64 KTPeopleTimeSeconds(const QJsonValue& time)
{
    return std::clamp(kit::integerValue(time), kEarliest, kLatest);
}

QString KTPeopleRelativeTime(const QJsonValue& time)
{
    // The clamp also keeps the subtraction below from overflowing on extreme input.
    const qint64 t = KTPeopleTimeSeconds(time);
    const qint64 now = qint64(std::floor(kit::Clock::now()));
    const qint64 d = now - t;
    if (d < 0)
        return QStringLiteral("刚刚");
    const qint64 days = d / 86400;
    // Days are full spans of 86400 seconds, not calendar days: 345599 seconds still reads as 3
    // days, 345600 as a date.
    if (days >= 4)
        return kit::Dates::format(double(t), QStringLiteral("yyyy-MM-dd"));
    if (days >= 1)
        return QStringLiteral("%1天前").arg(days);
    if (const qint64 hours = d / 3600)
        return QStringLiteral("%1小时前").arg(hours);
    if (const qint64 minutes = d / 60)
        return QStringLiteral("%1分钟前").arg(minutes);
    return QStringLiteral("刚刚");
}
