/*
 * Turns raw order values, mostly strings from the server, into the texts and image names that the
 * order screens show. The functions keep no state. Both date functions go through `dateOf`, which
 * brings odd numbers into range first.
 */
#include "Shop/KTIndentTexts.h"

#include "kit/core/Value.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// Seconds a date can be made of: from 1970 to the end of year 9999.
QDateTime dateOf(double seconds)
{
    // Clamping does not remove NaN, and casting NaN to an integer is undefined, so non-finite
    // values become 0 beforehand.
    if (!std::isfinite(seconds))
        seconds = 0;
    const double capped = std::clamp(seconds, 0.0, 253402300799.0);
    return QDateTime::fromSecsSinceEpoch(qint64(capped));
}

const QString kIndentDateAndTime = QStringLiteral("yyyy-MM-dd HH:mm");

}  // namespace

namespace KTIndentTexts {

QString durationText(const QString& minutes)
{
    // Whole units only, the rest is dropped: 3000 minutes are 50 hours, shown as 2 days. 2879
    // minutes are 47 hours and stay in hours, while 119 minutes are only 1 full hour and stay in
    // minutes.
    const qint64 m = kit::integerValue(minutes);
    const qint64 h = m / 60;
    const qint64 d = h / 24;
    if (d >= 2)
        return QStringLiteral("%1天").arg(d);
    if (h >= 2)
        return QStringLiteral("%1小时").arg(h);
    return QStringLiteral("%1分钟").arg(m);
}

QString tradeTime(const QString& seconds)
{
    return dateOf(kit::doubleValue(seconds)).toString(kIndentDateAndTime);
}

QString validityDate(double seconds)
{
    // To the minute: a package of an hour ends within the day it was bought.
    return dateOf(seconds).toString(kIndentDateAndTime);
}

QString stateText(qint64 status)
{
    switch (status) {
        case 0:
            return QStringLiteral("待支付");
        case 1:
            return QStringLiteral("已支付,待确认");
        case 2:
            return QStringLiteral("购买完成");
        case 3:
            return QStringLiteral("交易关闭");
        default:
            return QString();
    }
}

QString paymodeImage(const QString& paymode)
{
    if (paymode == u"alipay")
        return QStringLiteral("PayModeAlipay");
    if (paymode == u"unionpay")
        return QStringLiteral("PayModeYinLianPay");
    // Any other value, an empty one included, gets this icon.
    return QStringLiteral("PayModeWiXinPay");
}

}  // namespace KTIndentTexts
