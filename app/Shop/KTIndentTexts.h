#pragma once

#include <QJsonValue>
#include <QString>

// How the shop writes its values: package durations, order times and validity dates (in
// the phone's time zone, calendar year, 24-hour clock), order states and pay-mode icons.
// (The account-and-amount line of an order, styled, is in KTIndentTargetLine.h.)
namespace KTIndentTexts {

// Minutes as "%ld天" from two days, "%ld小时" from two hours, else "%ld分钟".
QString durationText(const QString& minutes);
// Unix seconds as "yyyy-MM-dd HH:mm".
QString tradeTime(const QString& seconds);
// Unix seconds as "yyyy-MM-dd HH:mm", as "我的" writes the end of the Internet time.
QString validityDate(double seconds);
// "待支付", "已支付,待确认", "购买完成", "交易关闭"; "" for any other state.
QString stateText(qint64 status);
QString paymodeImage(const QString& paymode);

}  // namespace KTIndentTexts
