#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Date formatters for the chat's time texts. Patterns are Unicode date patterns read by
// kit::Dates ("hh" is the 12-hour hour, "yyyy" the calendar year), in the current locale
// and the system time zone. Every call makes a new formatter: nothing is shared.
namespace NSDateFormatterCategory {

struct DateFormatter {
    QString dateFormat;
    QLocale locale;

    QString stringFromDate(const QDateTime& date) const;
};

DateFormatter dateFormatter();
DateFormatter dateFormatterWithFormat(const QString& format);
// "yyyy-MM-dd HH:mm:ss".
DateFormatter defaultDateFormatter();

}  // namespace NSDateFormatterCategory
