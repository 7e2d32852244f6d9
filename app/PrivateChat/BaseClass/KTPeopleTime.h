#pragma once

#include <QJsonValue>
#include <QString>

// How the people lists write a stored time (Unix seconds, as a number or the leading
// integer of a text): "刚刚", "%lli分钟前", "%lli小时前", "1天前" to "3天前", then the date
// "yyyy-MM-dd" in the phone's zone. A time ahead of the clock reads "刚刚".
QString KTPeopleRelativeTime(const QJsonValue& time);
// The same time read as whole seconds, kept within years the calendar can write.
qint64 KTPeopleTimeSeconds(const QJsonValue& time);
