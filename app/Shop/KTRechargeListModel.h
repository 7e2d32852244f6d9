#pragma once

#include <QJsonValue>
#include <QString>

// One recharge order from the order server's list, in display forms: its setters turn
// the order state, the recharge state, the pay mode and the order time into the texts and
// the image name the card shows. The amount paid is kept exact, to the cent.
class KTRechargeListModel {
public:
    static KTRechargeListModel detailModelWithDict(const QJsonValue& order);

    QString discountPrice() const { return m_discountPrice; }
    void setDiscountPrice(const QString& v) { m_discountPrice = v; }
    QString mobileCarrier() const { return m_mobileCarrier; }
    void setMobileCarrier(const QString& v) { m_mobileCarrier = v; }
    QString ordId() const { return m_ordId; }
    void setOrdId(const QString& v) { m_ordId = v; }
    QString originalPrice() const { return m_originalPrice; }
    void setOriginalPrice(const QString& v) { m_originalPrice = v; }
    QString targetMobile() const { return m_targetMobile; }
    void setTargetMobile(const QString& v) { m_targetMobile = v; }

    // "0" "待支付", "1" "付款确认中", "2" kept as "2" (the card shows the recharge state),
    // "3" "订单关闭", anything else "未知状态".
    QString ordStatus() const { return m_ordStatus; }
    void setOrdStatus(const QString& code);
    // "0" "等待充值", "1" "充值处理中", "2" "充值成功", "3" "等待退款", "4" "已退款", else "未知状态".
    QString rechargeStatus() const { return m_rechargeStatus; }
    void setRechargeStatus(const QString& code);
    // The image of the pay mode: Alipay, UnionPay, and WeChat Pay for anything else.
    QString ordPaymode() const { return m_ordPaymode; }
    void setOrdPaymode(const QString& mode);
    // Unix seconds as "yyyy年MM月dd日 HH:mm" in the phone's time zone.
    QString ordAddtime() const { return m_ordAddtime; }
    void setOrdAddtime(const QString& seconds);

private:
    QString m_discountPrice;
    QString m_mobileCarrier;
    QString m_ordId;
    QString m_ordPaymode;
    QString m_ordAddtime;
    QString m_ordStatus;
    QString m_originalPrice;
    QString m_rechargeStatus;
    QString m_targetMobile;
};
