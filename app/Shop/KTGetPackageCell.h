#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

#include <QPointer>

// One package of the package screen: name, regular price, discounted price and "购买".
class KTGetPackageCell : public kit::TableViewCell {
    Q_OBJECT
public:
    KTGetPackageCell(Style style, const QString& reuseIdentifier);

    kit::Label* leftLable() const { return m_leftLable; }
    kit::Label* middleLable() const { return m_middleLable; }
    kit::Label* rightLable() const { return m_rightLable; }
    kit::Button* buyButton() const { return m_buyButton; }

private:
    void initSubviews();

    QPointer<kit::Label> m_leftLable, m_middleLable, m_rightLable;
    QPointer<kit::Button> m_buyButton;
};
