#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>
#include <QString>

class KTSelectPayTypeViewDelegate {
public:
    virtual ~KTSelectPayTypeViewDelegate() = default;
    // The goods data the pop-up was given, unchanged, and "alipay", "unionpay" or "weixinpay".
    virtual void KTSelectPayTypeViewWithGoodID(const QString& goodID, const QString& originalPrice,
                                               const QString& discountPrice, const QString& payType) = 0;
};

// The recharge screen's choice of payment: a dimmed window with a card "选择支付方式",
// the line "为…充值…话费", the three services (one selected, Alipay at first) and "去支付",
// which closes the pop-up and reports. A touch anywhere else on it closes it without a
// report. The owner keeps it, so the choice stays from one showing to the next.
class KTSelectPayTypeView : public kit::View {
    Q_OBJECT
public:
    explicit KTSelectPayTypeView(QWidget* parent = nullptr);

    KTSelectPayTypeViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTSelectPayTypeViewDelegate* delegate) { m_delegate.set(delegate); }

    QString goodID() const { return m_goodID; }
    void setGoodID(const QString& v) { m_goodID = v; }
    QString originalPrice() const { return m_originalPrice; }
    void setOriginalPrice(const QString& v) { m_originalPrice = v; }
    QString discountPrice() const { return m_discountPrice; }
    void setDiscountPrice(const QString& v) { m_discountPrice = v; }
    QString rechargeNumber() const { return m_rechargeNumber; }
    void setRechargeNumber(const QString& v) { m_rechargeNumber = v; }
    QString payType() const { return m_payType; }

    kit::View* BGView() const { return m_BGView; }
    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::View* lineView() const { return m_lineView; }
    kit::Label* contentLabel() const { return m_contentLabel; }
    kit::Button* aliPayBtn() const { return m_aliPayBtn; }
    kit::Button* uniconPayBtn() const { return m_uniconPayBtn; }
    kit::Button* weichatPayBtn() const { return m_weichatPayBtn; }
    kit::Button* goPayBtn() const { return m_goPayBtn; }

    // Over the topmost window; the card fades in with the content line written afresh.
    void show();
    // Leaves at once (the card's fade-out happens within the step and is not seen).
    void removeFromSuperview() override;
    void onClickButton(kit::Button* button);
    void onClickGoPayButton();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void initSubViews();
    kit::Button* payButton(const QRectF& frame, const QString& image);

    kit::WeakDelegate<KTSelectPayTypeViewDelegate> m_delegate;
    QString m_goodID;
    QString m_originalPrice;
    QString m_discountPrice;
    QString m_rechargeNumber;
    QString m_payType = QStringLiteral("alipay");
    QPointer<kit::View> m_BGView;
    QPointer<kit::Label> m_titleLabel;
    QPointer<kit::View> m_lineView;
    QPointer<kit::Label> m_contentLabel;
    QPointer<kit::Button> m_aliPayBtn;
    QPointer<kit::Button> m_uniconPayBtn;
    QPointer<kit::Button> m_weichatPayBtn;
    QPointer<kit::Button> m_goPayBtn;
};
