#include "Common/KTServerValues.h"

#include "kit/core/Value.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace KTServerValues {

double photoSide(const QJsonValue& value)
{
    const double side = kit::doubleValue(kit::describe(value));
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
    if (number < -kTop)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

QString countText(const QJsonValue& value)
{
    if (value.isString() || kit::isAbsent(value))
        return kit::describe(value);
    const std::optional<qint64> n = count(value);
    return n ? QString::number(*n) : QStringLiteral("0");
}

qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

QString mac(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{2}([:-]?)[0-9A-Fa-f]{2}(?:\\1[0-9A-Fa-f]{2}){4}")));
    if (!pattern.match(text).hasMatch())
        return QString();
    QString digits = text;
    digits.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
    return digits.toUpper();
}

}  // namespace KTServerValues
