/*
 * Converts loosely typed server values into photo sizes, counts and MAC addresses. Each reader has
 * its own answer to unusable input: photoSide() gives 0, count() gives nothing, and mac() gives an
 * empty string. Numbers that are too large are clamped instead of wrapping round, in photoSide(),
 * in count() for JSON numbers and in saturatedAdd().
 */
#include "Common/KTServerValues.h"

#include "kit/core/Value.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <limits>

namespace KTServerValues {

namespace {

bool isAsciiHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

double photoSide(const QJsonValue& value)
{
    const double side = kit::doubleValue(kit::describe(value));
    // The isfinite test is needed for NaN, which is not <= 0 and which std::min would hand on to
    // the layout size.
    if (!std::isfinite(side) || side <= 0)
        return 0;
    return std::min(side, kMaxPhotoSide);
}

QSizeF photoSize(const QJsonValue& photo)
{
    const QJsonObject d = photo.toObject();
    return QSizeF(photoSide(d.value(QLatin1String("width"))), photoSide(d.value(QLatin1String("height"))));
}

std::optional<qint64> count(const QJsonValue& value)
{
    if (value.isString())
        return kit::integerValue(value.toString());
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double kTop = 9223372036854775808.0;
    if (number >= kTop)
        return std::numeric_limits<qint64>::max();
    // The comparison is strict because -2^63 itself fits in qint64. Anything lower must not reach
    // the cast below, which is undefined out of range.
    if (number < -kTop)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

QString countText(const QJsonValue& value)
{
    if (value.isString() || kit::isAbsent(value))
        return kit::describe(value);
    const std::optional<qint64> n = count(value);
    // A number that is not whole has no count, so 2.5 becomes "0".
    return n ? QString::number(*n) : QStringLiteral("0");
}

qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed: max + 1 stays max, min + -1 stays min.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

QString mac(const QString& text)
{
    // Six pairs of hexadecimal digits, with no separator or the same one (':' or '-')
    // between every two pairs. Read by hand: a regular expression would be compiled on
    // the first screen's path.
    constexpr qsizetype kPairs = 6;
    // 12 characters leave 0 separators and 17 leave 5; any other length is refused here, which
    // also makes reading at(2) valid.
    const qsizetype separators = text.size() - 2 * kPairs;
    if (separators != 0 && separators != kPairs - 1)
        return QString();
    const QChar separator = separators ? text.at(2) : QChar();
    if (separators && separator != u':' && separator != u'-')
        return QString();
    QString digits;
    digits.reserve(2 * kPairs);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        // With separators the text repeats in threes, two digits and a mark, so the marks stand at
        // 2, 5, 8, 11 and 14.
        const bool separatorPlace = separators && at % 3 == 2;
        if (separatorPlace) {
            if (c != separator)
                return QString();
            continue;
        }
        if (!isAsciiHexDigit(c))
            return QString();
        // Upper case without separators is the one form given back, so "aa-bb-cc-dd-ee-0f" and
        // "AABBCCDDEE0F" compare equal.
        digits += c.toUpper();
    }
    return digits;
}

}  // namespace KTServerValues
