#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <QPointer>

// The package screen's header: three rows (purchase address, account, Internet validity),
// each with a grey title, a value and a button ("更换", "帮朋友支付", the refresh icon).
// Built once at the screen's width; the screen writes the values and attaches the actions.
class KTPacageHeaderView : public kit::View {
    Q_OBJECT
public:
    KTPacageHeaderView(const QRectF& frame, const QString& address, const QString& phoneNumber,
                       const QString& internetTime);

    kit::Label* address();
    kit::Label* phoneNumber();
    kit::Label* time();
    kit::Label* addressLabel() const { return m_addressLabel; }
    kit::Label* phoneNumberLable() const { return m_phoneNumberLable; }
    kit::Label* internetTime() const { return m_internetTime; }
    kit::Button* changeAddressButton() const { return m_changeAddressButton; }
    kit::Button* payForFrendsButton() const { return m_payForFrendsButton; }
    kit::Button* updateButton() const { return m_updateButton; }

private:
    void initSubviewsWithAddress(const QString& address, const QString& phoneNumber,
                                 const QString& internetTime);
    void initAddressWith(const QString& address);
    void initAccountWith(const QString& phoneNumber);
    void initInternetTimeWith(const QString& internetTime);
    kit::Label* titleLabel(double y, const QString& text);
    kit::Label* valueLabel(const QRectF& frame);
    kit::Button* textButton(const QRectF& frame, const QString& title);

    QPointer<kit::Label> m_address, m_phoneNumber, m_time;
    QPointer<kit::Label> m_addressLabel, m_phoneNumberLable, m_internetTime;
    QPointer<kit::Button> m_changeAddressButton, m_payForFrendsButton, m_updateButton;
};
