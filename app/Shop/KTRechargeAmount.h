#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

class KTRechargeAmountDelegate {
public:
    virtual ~KTRechargeAmountDelegate() = default;
    // The good id (null when the offer had none), the face value and the sale price (null
    // when the offer had none) of the tapped slot.
    virtual void KTRechargeAmountWithGoodID(const QString& goodID, const QString& originalPrice,
                                            const QString& discountPrice) = 0;
};

// The six amount slots of the recharge screen: idle (grey, disabled) until offers come,
// then each offer sits in the slot of its face value's band (below 30, 30, 50, 100, 200,
// 300 and up) showing its sale price, and a tap reports the slot's offer. Face values are
// read as exact decimals, so the bands never move an amount.
class KTRechargeAmount : public kit::View {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 6;

    explicit KTRechargeAmount(QWidget* parent = nullptr);

    KTRechargeAmountDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTRechargeAmountDelegate* delegate) { m_delegate.set(delegate); }
    // Face value key → good id (null for an offer without one).
    const QHash<QString, QString>& orderID() const { return m_orderID; }

    static QString originalPriceWithIndex(int index);  // "20元" … "300元"
    static QString discountPriceWithIndex(int index);  // "售价20元" …

    void initSettingAmount();
    void settingAmountInfoWithArray(const QJsonArray& offers);
    void onClickAmount(kit::Button* button);

    kit::Button* button(int slot) const;
    kit::Label* amountLabel(int slot) const;
    kit::Label* priceLabel(int slot) const;

private:
    void initSubViews();

    kit::WeakDelegate<KTRechargeAmountDelegate> m_delegate;
    QHash<QString, QString> m_orderID;
    // The slots whose sale price came from a missing key or null: shown as "(null)", reported null.
    bool m_priceAbsent[kSlotCount] = {};
};
