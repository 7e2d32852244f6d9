#include "Shop/KTWriteOrderCell.h"

#include "Common/KTStyle.h"
#include "kit/ui/Label.h"

KTWriteOrderCell::KTWriteOrderCell(Style style, const QString& reuseIdentifier, const QJsonArray&)
    : kit::TableViewCell(style, reuseIdentifier)
{
    initSubViews();
}

void KTWriteOrderCell::initSubViews()
{
    const double s = KTStyle::s();
    const double W = KTStyle::W();
    m_titleLable = new kit::Label(QRectF(10 * s, 0, W - 10 * s, 40 * s), this);
    m_titleLable->setText(QStringLiteral("适用地址"));
    m_lineView = new kit::View(QRectF(10 * s, m_titleLable->frame().bottom(), W - 10 * s, 1), this);
    m_lineView->setBackgroundColor(KTStyle::orderLineGrey());
    m_sectionHeaderLabel = new kit::Label(QRectF(10 * s, m_lineView->frame().bottom(), W - 10 * s, 40 * s));
    contentView()->addSubview(m_sectionHeaderLabel);
    m_sectionHeaderLabel->setFont(KTStyle::secondaryFont());
    kit::AttributedText note(QStringLiteral("购买套餐,在这些地址也可以使用Olvanowifi哦～"));
    note.addColor(0, note.length(), KTStyle::green());
    m_sectionHeaderLabel->setAttributedText(note);
    // The note runs to the screen's edge and is longer than a line of its size there (on a
    // 320-point screen as on wider ones): a little smaller, it is read whole.
    m_sectionHeaderLabel->setAdjustsFontSizeToFitWidth(true);
    m_sectionHeaderLabel->setMinimumScaleFactor(0.75);
}
