#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

#include <QPointer>

// The row of an order that needs nothing more from the user (paid, completed, closed):
// its name and state, number, times, address, and the account line with the pay mode.
class KTMyIndentCell : public kit::TableViewCell {
    Q_OBJECT
public:
    KTMyIndentCell(Style style, const QString& reuseIdentifier);

    kit::Label* indentNamer() const { return m_indentNamer; }
    kit::Label* indentNumberLabel() const { return m_indentNumberLabel; }
    kit::Label* tradeTimeLabel() const { return m_tradeTimeLabel; }
    kit::Label* indentTimeLabel() const { return m_indentTimeLabel; }
    kit::Label* indentChannelName() const { return m_indentChannelName; }
    kit::Label* indentPhoneNumebr() const { return m_indentPhoneNumebr; }
    kit::Label* indentStateLabel() const { return m_indentStateLabel; }
    // The state, whole: a little smaller when its lines would not fit its band.
    void setStateText(const QString& text);
    // Only in the row of an order still to be paid.
    kit::Button* cancelBtn() const { return m_cancelBtn; }
    kit::Button* payBtn() const { return m_payBtn; }
    kit::ImageView* paymodeImageView() const { return m_paymodeImageView; }
    kit::View* orangeView() const { return m_orangeView; }
    kit::View* topLine() const { return m_topLine; }
    kit::View* middleLine() const { return m_middleLine; }

protected:
    enum class Kind { Plain, WithButtons };
    KTMyIndentCell(Style style, const QString& reuseIdentifier, Kind kind);
    void initCellViewWithState(Kind kind);
    kit::View* line(double y);

    QPointer<kit::Label> m_indentNamer, m_indentNumberLabel, m_tradeTimeLabel, m_indentTimeLabel,
        m_indentChannelName, m_indentPhoneNumebr, m_indentStateLabel;
    QPointer<kit::Button> m_cancelBtn, m_payBtn;
    QPointer<kit::ImageView> m_paymodeImageView;
    QPointer<kit::View> m_orangeView, m_topLine, m_middleLine, m_bottomLine;
};

// The row of an order still to be paid: the same, and "取消订单" and "立即支付" below.
class KTMyIndentButtonCell : public KTMyIndentCell {
    Q_OBJECT
public:
    KTMyIndentButtonCell(Style style, const QString& reuseIdentifier);

    kit::View* bottomLine() const { return m_bottomLine; }
};
