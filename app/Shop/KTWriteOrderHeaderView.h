#pragma once

#include "kit/ui/AttributedText.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <functional>

// The order form's header: the package (name, description, duration), the account it is
// bought for, and the choice of payment service, of which exactly one is selected
// (Alipay at first). A tap on a service reports its number (1 Alipay, 2 UnionPay,
// 3 WeChat Pay) through callBack.
class KTWriteOrderHeaderView : public kit::View {
    Q_OBJECT
public:
    enum Tag : int { kAliPayTag = 3531, kUnionPayTag = 3532, kWeChatPayTag = 3533 };

    // The pay way is accepted and changes nothing: Alipay starts selected.
    KTWriteOrderHeaderView(const QRectF& frame, const QString& orderName, const QString& orderDescription,
                           const QString& orderTime, const QString& accountNumber, const QString& payWay);

    // The account line with the account's 11 characters after "为" in the accent green.
    static kit::AttributedText accountLine(const QString& accountNumber);

    kit::Label* orderNameLabel() const { return m_orderNameLabel; }
    kit::Label* orderDescriptionLabel() const { return m_orderDescriptionLabel; }
    kit::Label* orderTimeLabel() const { return m_orderTimeLabel; }
    kit::Label* accountNumberLable() const { return m_accountNumberLable; }
    kit::Label* payWayLabel() const { return m_payWayLabel; }
    kit::Button* aliPayBtn() const { return m_aliPayBtn; }
    kit::Button* uniconPayBtn() const { return m_uniconPayBtn; }
    kit::Button* weChatPayBtn() const { return m_weChatPayBtn; }
    kit::View* zeroView();
    kit::View* oneView();
    kit::View* twoView();

    std::function<void(int)> callBack() const { return m_callBack; }
    void setCallBack(std::function<void(int)> callBack) { m_callBack = std::move(callBack); }

    void onClickPay(kit::Button* sender);

private:
    void initSectionZeroView(const QString& orderName, const QString& orderDescription,
                             const QString& orderTime);
    void initSectionOneView(const QString& accountNumber);
    void initSectionTwoView();
    kit::View* line(const QRectF& frame, QWidget* parent);
    kit::Button* payButton(const QRectF& frame, int tag, const QString& image);

    QPointer<kit::View> m_zeroView, m_oneView, m_twoView;
    QPointer<kit::Label> m_orderNameLabel, m_orderDescriptionLabel, m_orderTimeLabel, m_orderTimeTitleLabel;
    QPointer<kit::Label> m_accountNumberLable, m_payWayTitleLabel, m_payWayLabel;
    QPointer<kit::View> m_lineOneView, m_lineTwoView, m_lineThreeView, m_lineForView, m_lineFiveView,
        m_lineFiveOneView, m_lineSixView;
    QPointer<kit::Button> m_aliPayBtn, m_weChatPayBtn, m_uniconPayBtn;
    std::function<void(int)> m_callBack;
};
