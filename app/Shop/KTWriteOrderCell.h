#pragma once

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

#include <QJsonArray>
#include <QPointer>

// The first row of the order form's addresses: the title "适用地址" and its note. The
// addresses themselves follow as plain rows.
class KTWriteOrderCell : public kit::TableViewCell {
    Q_OBJECT
public:
    // The addresses are accepted and not shown by this row.
    KTWriteOrderCell(Style style, const QString& reuseIdentifier, const QJsonArray& suiteAddressArray);

    kit::Label* titleLable() const { return m_titleLable; }
    kit::View* lineView() const { return m_lineView; }
    kit::Label* sectionHeaderLabel() const { return m_sectionHeaderLabel; }

private:
    void initSubViews();

    QPointer<kit::Label> m_titleLable;
    QPointer<kit::View> m_lineView;
    QPointer<kit::Label> m_sectionHeaderLabel;
};
