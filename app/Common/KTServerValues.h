#pragma once

#include <QJsonValue>
#include <QSizeF>
#include <QString>
#include <optional>

// Numbers that a server sends and that become sizes or counts on screen, read one way for
// every cell and record: finite, in range and capped, so that no row is infinitely tall
// and no count text disagrees with the number it stands for.
namespace KTServerValues {

// The largest side a photo's size may claim, in points: far beyond any screen, small
// enough that a row built from it stays a sane height.
inline constexpr double kMaxPhotoSide = 100000;

// One side of a photo as the server gives it ("width", "height"; a number or its text):
// 0 when it is not a finite, non-negative number; at most kMaxPhotoSide.
double photoSide(const QJsonValue& value);
// The size of a photo dictionary {"filepath", "width", "height"}, each side read as above.
QSizeF photoSize(const QJsonValue& photo);

// A count (likes, favourites, comments) as a whole number: a JSON number that is whole,
// saturated to the 64-bit range (1e20 reads as the largest count); decimal text read the
// platform's way (leading digits, saturating). Nothing for a fraction, a flag, null or a
// missing value, which are no count.
std::optional<qint64> count(const QJsonValue& value);
// The text a record keeps for a count: the count's decimal text, so that a number beyond
// 64 bits never shows as "1e+20"; text as it came; "0" for a JSON value that is no count
// (a fraction, a flag); the value's "%@" text when it is missing or null.
QString countText(const QJsonValue& value);
// a + b without leaving the 64-bit range.
qint64 saturatedAdd(qint64 a, qint64 b);

// A text as the phone's MAC: 12 hexadecimal digits, bare or in six pairs joined by one
// separator (":" or "-"), answered as the 12 digits in upper case ("3c:15:c2:d8:a9:f0"
// → "3C15C2D8A9F0"); a null text for anything else, which is no MAC.
QString mac(const QString& text);

}  // namespace KTServerValues
