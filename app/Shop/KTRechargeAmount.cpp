/*
 * Shows six face values as a three-by-two grid and turns a tap into an amount choice for the
 * delegate. Slots start disabled with a grey title; settingAmountInfoWithArray enables those with
 * an offer and swaps the title for an amount and a price label, and initSettingAmount takes this
 * back. A tap reads face and price from the labels and finds the goods id in m_orderID by the face
 * text, so label texts and keys must agree.
 */
#include "Shop/KTRechargeAmount.h"

#include "Common/KTStyle.h"
#include "kit/core/Decimal.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <QJsonObject>

namespace {

// Slot k has its button, amount and price views at these starts plus k. The ranges must not
// overlap, because views are found again by tag alone.
constexpr int kButtonTagStart = 6000;
constexpr int kAmountLabelTagStart = 7000;
constexpr int kPriceLabelTagStart = 8000;

// Must stay ascending: slotOf searches from the highest value down.
constexpr int kFaceValues[KTRechargeAmount::kSlotCount] = {20, 30, 50, 100, 200, 300};

using KTStyle::W;
// The 48 is two side margins of 8 and two gaps of 16. With W() at 375 a slot is 327 / 3 = 109
// wide.
double slotWidth()
{
    return (W() - 48) / 3;
}
double slotHeight()
{
    return 0.62 * slotWidth();
}

// The slot of a face value: 300 and up, 200, 100, 50, 30, else slot 0.
int slotOf(const kit::Decimal& face)
{
    // The first value not above the face wins: 150 gives slot 3 (100), 500 gives slot 5 (300), and
    // 10 falls through to slot 0.
    for (int k = KTRechargeAmount::kSlotCount - 1; k > 0; --k)
        if (face >= kit::Decimal::fromInteger(kFaceValues[k]))
            return k;
    return 0;
}

}  // namespace

KTRechargeAmount::KTRechargeAmount(QWidget* parent) : kit::View(parent)
{
    setFrame(QRectF(0, 85, W(), 2 * slotHeight() + 16));
    initSubViews();
}

QString KTRechargeAmount::originalPriceWithIndex(int index)
{
    // An index outside the table is clamped: -1 gives 20元 and 9 gives 300元.
    return QStringLiteral("%1元").arg(kFaceValues[std::clamp(index, 0, kSlotCount - 1)]);
}

QString KTRechargeAmount::discountPriceWithIndex(int index)
{
    return QStringLiteral("售价%1元").arg(kFaceValues[std::clamp(index, 0, kSlotCount - 1)]);
}

void KTRechargeAmount::initSubViews()
{
    const double w = slotWidth();
    const double h = slotHeight();
    for (int k = 0; k < kSlotCount; ++k) {
        auto* button = kit::Button::buttonWithType(kit::Button::Custom);
        // k % 3 is the column and k / 3 the row. Slot 5 at width 109 starts at 8 + 2 * 125 = 258
        // and ends at 367, leaving the right margin of 8.
        button->setFrame(QRectF(8 + (k % 3) * (w + 16), (k / 3) * (h + 16), w, h));
        button->setTag(kButtonTagStart + k);
        button->setBackgroundColor(kit::Color::whiteColor());
        button->setCornerRadius(8);
        button->setMasksToBounds(true);
        button->setBorderWidth(0.5);
        button->setBorderColor(kit::Color::lightGray());
        button->setEnabled(false);
        button->setTitle(originalPriceWithIndex(k));
        button->setTitleColor(kit::Color::lightGray());
        button->titleLabel()->setFont(KTStyle::largeTitleFont());
        button->addTarget(this, &KTRechargeAmount::onClickAmount, kit::ControlEventTouchUpInside);

        auto* amount = new kit::Label(QRectF(0, h / 5, w, h / 4));
        amount->setTag(kAmountLabelTagStart + k);
        amount->setBackgroundColor(kit::Color::clear());
        amount->setTextAlignment(kit::TextAlignment::Center);
        amount->setFont(KTStyle::titleFont());
        amount->setTextColor(kit::Color::lightGray());
        amount->setText(originalPriceWithIndex(k));
        amount->setHidden(true);

        auto* price = new kit::Label(QRectF(0, 11 * h / 20, w, h / 4));
        price->setTag(kPriceLabelTagStart + k);
        price->setBackgroundColor(kit::Color::clear());
        price->setTextAlignment(kit::TextAlignment::Center);
        price->setFont(KTStyle::detailFont());
        price->setTextColor(kit::Color::lightGray());
        price->setText(discountPriceWithIndex(k));
        price->setHidden(true);

        button->addSubview(amount);
        button->addSubview(price);
        addSubview(button);
    }
}

// Gives null for a slot outside 0 to 5; callers here pass only slots in range and do not check.
kit::Button* KTRechargeAmount::button(int slot) const
{
    return qobject_cast<kit::Button*>(viewWithTag(kButtonTagStart + slot));
}

kit::Label* KTRechargeAmount::amountLabel(int slot) const
{
    return qobject_cast<kit::Label*>(viewWithTag(kAmountLabelTagStart + slot));
}

kit::Label* KTRechargeAmount::priceLabel(int slot) const
{
    return qobject_cast<kit::Label*>(viewWithTag(kPriceLabelTagStart + slot));
}

void KTRechargeAmount::initSettingAmount()
{
    for (int k = 0; k < kSlotCount; ++k) {
        kit::Button* slot = button(k);
        slot->setBorderColor(kit::Color::lightGray());
        slot->setEnabled(false);
        slot->setTitle(originalPriceWithIndex(k));
        amountLabel(k)->setTextColor(kit::Color::lightGray());
        amountLabel(k)->setHidden(true);
        priceLabel(k)->setTextColor(kit::Color::lightGray());
        priceLabel(k)->setHidden(true);
    }
    // Forgets the goods ids together with the offers they belonged to.
    m_orderID.clear();
}

// Fills in the offers and leaves slots without one untouched. If two offers fall into one slot,
// the later one's texts are shown.
void KTRechargeAmount::settingAmountInfoWithArray(const QJsonArray& offers)
{
    for (const QJsonValue& element : offers) {
        // Only a dictionary is an offer.
        if (!element.isObject())
            continue;
        const QJsonObject offer = element.toObject();
        const kit::Decimal face = kit::Decimal::fromValue(offer.value("price_original"));
        const int k = slotOf(face);
        kit::Button* slot = button(k);
        slot->setBorderColor(KTStyle::green());
        slot->setEnabled(true);
        slot->setTitle(QString());

        // Slot 0 takes the offer's own face, so 10 shows and is keyed as 10; the others keep their
        // table value. This key must equal the label text without 元, as onClickAmount looks it up.
        const QString key = k == 0 ? face.toFixed(0) : QString::number(kFaceValues[k]);
        kit::Label* amount = amountLabel(k);
        amount->setTextColor(KTStyle::green());
        if (k == 0)
            amount->setText(key + QStringLiteral("元"));
        amount->setHidden(false);

        const QJsonValue sale = offer.value("price_discount");
        // Remembered because the label gets some text even for an absent price, which must not be
        // passed on as one.
        m_priceAbsent[k] = kit::isAbsent(sale);
        kit::Label* price = priceLabel(k);
        price->setTextColor(KTStyle::green());
        price->setText(QStringLiteral("售价%1元").arg(kit::describe(sale)));
        price->setHidden(false);

        const QJsonValue id = offer.value("id");
        m_orderID.insert(key, kit::isAbsent(id) ? QString() : kit::describe(id));
    }
}

void KTRechargeAmount::onClickAmount(kit::Button* sender)
{
    if (!sender)
        return;
    // Tag 6003 gives slot 3; the range check protects the array access below.
    const int k = sender->tag() - kButtonTagStart;
    if (k < 0 || k >= kSlotCount)
        return;
    // The labels are read back into plain numbers: 100元 becomes 100 and 售价98元 becomes 98. An
    // absent price stays an empty string.
    QString face = amountLabel(k)->text();
    face.remove(QStringLiteral("元"));
    QString sale;
    if (!m_priceAbsent[k]) {
        sale = priceLabel(k)->text();
        sale.remove(QStringLiteral("售价"));
        sale.remove(QStringLiteral("元"));
    }
    if (KTRechargeAmountDelegate* d = delegate())
        d->KTRechargeAmountWithGoodID(m_orderID.value(face), face, sale);
}
