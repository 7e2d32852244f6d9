/*
 * Pairs a date pattern with a locale and leaves the formatting to the kit when a text is
 * requested.
 */
#include "PrivateChat/Common/NSDateFormatter+Category.h"

#include "kit/core/Dates.h"

namespace NSDateFormatterCategory {

QString DateFormatter::stringFromDate(const QDateTime& date) const
{
    return kit::Dates::format(date, dateFormat, locale);
}

// Starts without a pattern; dateFormat is a public field that can be set afterwards.
DateFormatter dateFormatter()
{
    return DateFormatter{QString(), QLocale()};
}

DateFormatter dateFormatterWithFormat(const QString& format)
{
    return DateFormatter{format, QLocale()};
}

DateFormatter defaultDateFormatter()
{
    return dateFormatterWithFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace NSDateFormatterCategory
