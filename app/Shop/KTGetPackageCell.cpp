/*
 * Lays out one table row in code: three labels side by side from the left edge and a button held
 * against the right edge. The constructor runs the layout once, so positions and height come from
 * the values at that moment. The texts set here stand until the owner replaces them through the
 * accessors.
 */
#include "Shop/KTGetPackageCell.h"

#include "Common/KTStyle.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

KTGetPackageCell::KTGetPackageCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    initSubviews();
}

void KTGetPackageCell::initSubviews()
{
    const double s = KTStyle::s();
    const double W = KTStyle::W();
    // A cell that has no height yet gets 44, so that the labels and the button do not collapse to
    // nothing.
    const double h = frame().height() > 0 ? frame().height() : 44;
    auto label = [this, h](double x, double width, const QString& text, kit::TextAlignment alignment,
                           const QColor& color) {
        auto* l = new kit::Label(QRectF(x, 0, width, h), this);
        l->setText(text);
        l->setTextAlignment(alignment);
        l->setTextColor(color);
        l->setFont(KTStyle::secondaryFont());
        return l;
    };
    m_leftLable = label(10 * s, 110 * s, QStringLiteral("360天上网套餐"), kit::TextAlignment::Left,
                        kit::Color::black());
    m_leftLable->setNumberOfLines(0);
    // Each column starts at the right edge of the one before. With s at 1 the left label covers 10
    // to 120, the middle one 120 to 190 and the right one 190 to 260, so a new width on the left
    // moves the others along.
    m_middleLable = label(m_leftLable->frame().right(), 70 * s, QStringLiteral("￥原价"),
                          kit::TextAlignment::Center, kit::Color::gray());
    m_rightLable = label(m_middleLable->frame().right(), 70 * s, QStringLiteral("￥折扣"),
                         kit::TextAlignment::Center, kit::Color::black());
    // Measured back from W, so the button does not follow the labels: with W at 320 and s at 1 it
    // runs from 270 to 310.
    m_buyButton = new kit::Button(QRectF(W - 10 * s - 40 * s, 0, 40 * s, h), this);
    m_buyButton->setTitle(QStringLiteral("购买"));
    m_buyButton->setTitleColor(KTStyle::green());
}
