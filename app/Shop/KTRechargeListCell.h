#pragma once

#include "Shop/KTRechargeListModel.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>

// A recharge order as a white card: the amount and carrier, the state in the top right
// (or, for an unpaid order, the button "待支付", whose action the screen attaches), the
// order number, the number recharged, the time, the amount paid and the pay mode's icon.
class KTRechargeListCell : public kit::TableViewCell {
    Q_OBJECT
public:
    KTRechargeListCell(Style style, const QString& reuseIdentifier);

    const KTRechargeListModel& listModel() const { return m_listModel; }
    void setListModel(const KTRechargeListModel& model);

    kit::View* listCellBG();
    kit::Label* rechargePhoneBill();
    kit::Label* currentStatus();
    kit::Button* waitForPay();
    kit::View* singleLine();
    kit::Label* orderNumber();
    kit::Label* phoneNumber();
    kit::Label* tradeTime();
    kit::Label* tradeMoney();
    kit::ImageView* tradeType();

private:
    void initSubViews();
    kit::Label* detailLabel(const QRectF& frame, const QColor& color);

    KTRechargeListModel m_listModel;
    QPointer<kit::View> m_listCellBG;
    QPointer<kit::Label> m_rechargePhoneBill;
    QPointer<kit::Label> m_currentStatus;
    QPointer<kit::Button> m_waitForPay;
    QPointer<kit::View> m_singleLine;
    QPointer<kit::Label> m_orderNumber;
    QPointer<kit::Label> m_phoneNumber;
    QPointer<kit::Label> m_tradeTime;
    QPointer<kit::Label> m_tradeMoney;
    QPointer<kit::ImageView> m_tradeType;
};
