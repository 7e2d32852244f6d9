/*
 * Draws the heading strip and, when asked for at construction, a rounded badge beside it. The
 * badge stays without text until setIntegrities supplies a score, whose wording and colour both
 * come from KTMyInforModel.
 */
#include "Profile/KTBaseInfoHeaderView.h"

#include "Profile/KTMyInforModel.h"
#include "UserCenter/KTShop.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

KTBaseInfoHeaderView::KTBaseInfoHeaderView(bool withBadge, QWidget* parent)
    : kit::View(QRectF(10, 0, KTShop::W(), 40), parent)
{
    const double w = KTShop::W();
    setBackgroundColor(kit::Color::groupTableViewBackground());
    // The label fills the lower two thirds of the 40 high strip: it starts at 13.3 and is 26.7
    // high.
    m_baseInfoLabel = new kit::Label(QRectF(10, 40.0 / 3, w / 2 - 10, 80.0 / 3));
    m_baseInfoLabel->setText(QStringLiteral("基本资料"));
    m_baseInfoLabel->setTextColor(kit::Color::gray());
    addSubview(m_baseInfoLabel);
    if (!withBadge)
        return;
    // Centred vertically, 2.5 + 35 + 2.5 = 40. With w at 320 it runs from 220 to 300.
    m_percentLabel = new kit::Label(QRectF(w * 3 / 4 - 20, 2.5, w / 4, 35));
    m_percentLabel->setTextColor(kit::Color::whiteColor());
    m_percentLabel->setTextAlignment(kit::TextAlignment::Center);
    m_percentLabel->setCornerRadius(13);
    m_percentLabel->setClipsToBounds(true);
    m_percentLabel->setFont(kit::Font::systemFontOfSize(w <= 320 ? 12 : 13));
    addSubview(m_percentLabel);
}

void KTBaseInfoHeaderView::setIntegrities(const QString& integrities)
{
    // A header built without the badge ignores the score, so callers need not check.
    if (!m_percentLabel)
        return;
    m_percentLabel->setText(KTMyInforModel::calculatePercentWithIntegrities(integrities));
    m_percentLabel->setBackgroundColor(KTMyInforModel::percentLabelTextColorWithIntegrities(integrities));
}
