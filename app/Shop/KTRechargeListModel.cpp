/*
 * Turns an order's JSON into the strings the card shows. detailModelWithDict reads each field as
 * text and passes it through the setters, where codes become display texts or image names. The raw
 * codes are not kept, so later code has to compare with the converted values.
 */
#include "Shop/KTRechargeListModel.h"

#include "kit/core/Decimal.h"
#include "kit/core/Value.h"

#include <QDateTime>
#include <algorithm>

KTRechargeListModel KTRechargeListModel::detailModelWithDict(const QJsonValue& order)
{
    auto text = [&order](const char* key) {
        return kit::describe(kit::valueAt(order, {QString::fromLatin1(key)}));
    };
    KTRechargeListModel model;
    // Goes through a decimal rather than a double, so the amount paid has no binary rounding; 19.8
    // becomes "19.80".
    model.setDiscountPrice(kit::Decimal::fromValue(kit::valueAt(order, {"discount_price"})).toFixed(2));
    model.setMobileCarrier(text("mobile_carrier"));
    model.setOrdId(text("ord_id"));
    model.setOrdPaymode(text("ord_paymode"));
    model.setOrdAddtime(text("ord_addtime"));
    model.setOrdStatus(text("ord_status"));
    model.setOriginalPrice(text("original_price"));
    model.setRechargeStatus(text("recharge_status"));
    model.setTargetMobile(text("target_mobile"));
    return model;
}

// Expects a server code, not the getter's result: passing "待支付" back in would give "未知状态".
void KTRechargeListModel::setOrdStatus(const QString& code)
{
    if (code == u"0")
        m_ordStatus = QStringLiteral("待支付");
    else if (code == u"1")
        m_ordStatus = QStringLiteral("付款确认中");
    else if (code == u"2")
        m_ordStatus = QStringLiteral("2");
    else if (code == u"3")
        m_ordStatus = QStringLiteral("订单关闭");
    else
        m_ordStatus = QStringLiteral("未知状态");
}

void KTRechargeListModel::setRechargeStatus(const QString& code)
{
    static const QString texts[] = {QStringLiteral("等待充值"), QStringLiteral("充值处理中"),
                                    QStringLiteral("充值成功"), QStringLiteral("等待退款"),
                                    QStringLiteral("已退款")};
    // The fallback is set first and replaced only on an exact text match, so "01" stays unknown
    // although "1" is known.
    m_rechargeStatus = QStringLiteral("未知状态");
    for (int i = 0; i < 5; ++i)
        if (code == QString::number(i))
            m_rechargeStatus = texts[i];
}

void KTRechargeListModel::setOrdPaymode(const QString& mode)
{
    // The pop-up's "weixinpay" has no branch of its own and gets its image from the final else.
    if (mode == u"alipay")
        m_ordPaymode = QStringLiteral("PayModeForAliRecharge");
    else if (mode == u"unionpay")
        m_ordPaymode = QStringLiteral("PayModeForYinLianPayRecharge");
    else
        m_ordPaymode = QStringLiteral("PayModeForWiXinRecharge");
}

void KTRechargeListModel::setOrdAddtime(const QString& seconds)
{
    // Years 1 to 9999: a date beyond them has no text.
    const qint64 capped = std::clamp<qint64>(kit::integerValue(seconds), -62135596800, 253402300799);
    // The conversion uses local time: 0 reads "1970年01月01日 08:00" at UTC+8.
    m_ordAddtime = QDateTime::fromSecsSinceEpoch(capped).toString(QStringLiteral("yyyy年MM月dd日 HH:mm"));
}
