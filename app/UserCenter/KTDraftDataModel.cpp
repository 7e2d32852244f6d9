/*
 * Turns a draft's JSON dictionary into display text, a photo path and row measures. Fields of the
 * wrong type fall back to empty values rather than failing. The heights build on each other: the
 * photo's side caps the text height, and the row height adds two fixed strips to that.
 */
#include "UserCenter/KTDraftDataModel.h"

#include "Common/KTStyle.h"
#include "kit/core/Value.h"
#include "kit/ui/TextMetrics.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

// Years 1 to 9999 and a little: beyond that no date prints in the row's format.
constexpr double kMaxSeconds = 253'402'300'799.0;

// With W() 320 this is (320 - 20) / 5 = 60.
double side()
{
    return (KTStyle::W() - 20) / 5;
}

}  // namespace

QString KTDraftDataModel::returenDateStyleTimeWithTimestamp(double seconds)
{
    // Checked before the cast below, because converting NaN, infinity or a value out of range to
    // qint64 is undefined. NaN needs isfinite, as it fails every comparison.
    if (!std::isfinite(seconds) || std::abs(seconds) > kMaxSeconds)
        return QString();
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000)).toLocalTime();
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString KTDraftDataModel::addTime() const
{
    const QJsonValue time = m_dataInfo.value(QStringLiteral("timestamp"));
    // A missing timestamp reads as 0 and so shows the start of 1970 in local time.
    const double seconds = time.isString() ? kit::doubleValue(time.toString()) : time.toDouble();
    return returenDateStyleTimeWithTimestamp(seconds);
}

QString KTDraftDataModel::content() const
{
    const QJsonValue value = m_dataInfo.value(QStringLiteral("content"));
    return value.isString() ? value.toString() : QString();
}

QStringList KTDraftDataModel::attachment() const
{
    QStringList names;
    for (const QJsonValue& name : m_dataInfo.value(QStringLiteral("attachment")).toArray())
        names.append(kit::describe(name));
    return names;
}

QJsonArray KTDraftDataModel::keyArray() const
{
    return m_dataInfo.value(QStringLiteral("keys")).toArray();
}

QString KTDraftDataModel::unsendCause() const
{
    const QJsonValue value = m_dataInfo.value(QStringLiteral("unsendCause"));
    return value.isString() ? value.toString() : QString();
}

bool KTDraftDataModel::isPlainFileName(const QString& name)
{
    // Two dots are refused anywhere, so "a..b.jpg" is rejected as well as "../b.jpg".
    return !name.isEmpty() && name != u"." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

QString KTDraftDataModel::photoPath(const QString& folder) const
{
    const QStringList names = attachment();
    if (names.isEmpty() || !isPlainFileName(names.first()))
        return QString();
    return folder + u'/' + names.first();
}

float KTDraftDataModel::picterButtonHeight() const
{
    // Looks only at whether a name exists, so a name that photoPath refuses still reserves an
    // empty square.
    return attachment().isEmpty() ? 0.0f : float(side());
}

float KTDraftDataModel::textFieldHeight() const
{
    if (!attachment().isEmpty())
        return float(side());
    const double text =
        kit::TextMetrics::boundingRect(content(), KTStyle::bodyFont(), KTStyle::W() - 20).height();
    // Short text shrinks the row and long text is capped: with a side of 60, a height of 20 stays
    // 20 and 100 becomes 60.
    return float(std::min(text, side()));
}

float KTDraftDataModel::cellHeight() const
{
    // The two strips hold the time above and the status below: text of 60 with s() 1 gives 60 + 60
    // = 120.
    return textFieldHeight() + float(2 * 30 * KTStyle::s());
}
