#pragma once

#include "kit/ui/AttributedText.h"

#include <QJsonValue>
#include <QString>

// How the shop writes its values: package durations, order times and validity dates (in
// the phone's time zone, calendar year, 24-hour clock), the account-and-amount line of an
// order, order states and pay-mode icons.
namespace KTIndentTexts {

// Minutes as "%ld天" from two days, "%ld小时" from two hours, else "%ld分钟".
QString durationText(const QString& minutes);
// Unix seconds as "yyyy-MM-dd HH:mm".
QString tradeTime(const QString& seconds);
// Unix seconds as "yyyy-MM-dd".
QString validityDate(double seconds);
// "为…购买上网套餐   实付:￥…元" in font 14: a friend's number and the amount in orange,
// each range kept inside the text.
kit::AttributedText targetLine(const QString& line, const QString& target, const QString& ownNumber);
// "待支付", "已支付,待确认", "购买完成", "交易关闭"; "" for any other state.
QString stateText(qint64 status);
QString paymodeImage(const QString& paymode);

}  // namespace KTIndentTexts
