/*
 * Lays out a header of three rows, for purchase address, account and Internet validity, each with
 * a title, a value and a button. The constructor builds them from top to bottom, and each title
 * starts where the one above ends. Titles are created on first use by their accessors, while
 * values and buttons are created with their row. Each row takes its value's place from its own
 * title.
 */
#include "Shop/KTPacageHeaderView.h"

#include "Common/KTStyle.h"
#include "Shop/KTShopResources.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

using KTStyle::W;

}  // namespace

KTPacageHeaderView::KTPacageHeaderView(const QRectF& frame, const QString& address,
                                       const QString& phoneNumber, const QString& internetTime)
    : kit::View(frame)
{
    initSubviewsWithAddress(address, phoneNumber, internetTime);
}

void KTPacageHeaderView::initSubviewsWithAddress(const QString& address, const QString& phoneNumber,
                                                 const QString& internetTime)
{
    setBackgroundColor(kit::Color::whiteColor());
    // The address row must come first: the account row reads m_addressLabel to place its button.
    initAddressWith(address);
    initAccountWith(phoneNumber);
    initInternetTimeWith(internetTime);
}

kit::Label* KTPacageHeaderView::titleLabel(double y, const QString& text)
{
    // A title takes a third of the header's height. With W() = 375 and s = 1 it spans 10 to 113.5,
    // the value 118.5 to 291 and the text button 291 to 372.25. The label has no parent yet; the
    // row's init method adds it to the view.
    auto* label = new kit::Label(QRectF(10, y, (W() - 30) / 4 * 1.2, frame().height() / 3));
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setTextColor(kit::Color::gray());
    label->setText(text);
    return label;
}

kit::Label* KTPacageHeaderView::address()
{
    // The label is made once and then reused, so the row and outside callers get the same one.
    if (!m_address)
        m_address = titleLabel(0, QStringLiteral("购买地址"));
    return m_address;
}

kit::Label* KTPacageHeaderView::phoneNumber()
{
    // Going through address() creates the title above if needed, so the accessors can be called in
    // any order. In a header 150 high the three titles start at 0, 50 and 100.
    if (!m_phoneNumber)
        m_phoneNumber = titleLabel(address()->frame().bottom(), QStringLiteral("购买账号"));
    return m_phoneNumber;
}

kit::Label* KTPacageHeaderView::time()
{
    if (!m_time)
        m_time = titleLabel(phoneNumber()->frame().bottom(), QStringLiteral("上网有效期"));
    return m_time;
}

kit::Label* KTPacageHeaderView::valueLabel(const QRectF& frame)
{
    auto* label = new kit::Label(frame, this);
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setTextColor(kit::Color::black());
    label->setFont(KTStyle::secondaryFont());
    return label;
}

kit::Button* KTPacageHeaderView::textButton(const QRectF& frame, const QString& title)
{
    auto* button = new kit::Button(frame, this);
    button->setTitle(title);
    button->setTitleColor(KTStyle::green());
    button->titleLabel()->setFont(KTStyle::captionFont());
    button->setBorderWidth(1);
    button->setBorderColor(KTStyle::green());
    button->setCornerRadius(5);
    button->setMasksToBounds(true);
    return button;
}

void KTPacageHeaderView::initAddressWith(const QString& text)
{
    const double s = kit::Screen::s();
    addSubview(address());
    const QRectF title = address()->frame();
    m_addressLabel = valueLabel(QRectF(title.right() + 5 * s, title.top(), (W() - 30) / 3 * 1.5, 50));
    m_addressLabel->setText(text);
    // Top 10 and height 30 centre the button on the value label, which is 50 high whatever the
    // header's height.
    m_changeAddressButton = textButton(
        QRectF(m_addressLabel->frame().right(), 10, (W() - 30) / 4 - 5 * s, 30), QStringLiteral("更换"));
}

void KTPacageHeaderView::initAccountWith(const QString& text)
{
    const double s = kit::Screen::s();
    addSubview(phoneNumber());
    const QRectF title = phoneNumber()->frame();
    m_phoneNumberLable = valueLabel(QRectF(title.right() + 5 * s, title.top(), (W() - 30) / 3 * 1.5, 50));
    m_phoneNumberLable->setText(text);
    // Its left edge comes from the address value, so that the two text buttons line up in one
    // column.
    m_payForFrendsButton =
        textButton(QRectF(m_addressLabel->frame().right(), title.top() + 10, (W() - 30) / 4 - 5 * s, 30),
                   QStringLiteral("帮朋友支付"));
}

void KTPacageHeaderView::initInternetTimeWith(const QString&)
{
    // Runs before the refresh icon is looked up by name below; keep that order.
    KTShopResources::load();
    const double s = kit::Screen::s();
    addSubview(time());
    const QRectF title = time()->frame();
    m_internetTime = valueLabel(QRectF(title.right() + 5 * s, title.top(), 130, 50));
    // The screen writes the validity once it knows it.
    m_internetTime->setText(QStringLiteral("尚未购买上网套餐"));
    // The icon button is a square of 100 / 3, and 25 / 3 above and below it adds up to the 50 of
    // the value label beside it.
    m_updateButton = new kit::Button(
        QRectF(m_internetTime->frame().right(), title.top() + 25.0 / 3, 100.0 / 3, 100.0 / 3), this);
    m_updateButton->setImage(kit::Image::named(QStringLiteral("MyPackageUpdate0")));
}
