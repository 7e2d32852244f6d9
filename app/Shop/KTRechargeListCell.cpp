/*
 * Builds a recharge order's card once and refills it from a model each time the table reuses the
 * cell. The constructor adds the subviews through getters that create each view on first call and
 * return the same one afterwards. Each row's frame starts at the bottom of the row above, so
 * asking for a lower view also creates those it is measured from. setListModel then changes texts,
 * visibility and the icon, but no frames.
 */
#include "Shop/KTRechargeListCell.h"

#include "Common/KTStyle.h"
#include "Shop/KTShopResources.h"
#include "kit/ui/AttributedText.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

using KTStyle::W;

}  // namespace

KTRechargeListCell::KTRechargeListCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    KTShopResources::load();
    setSelectionStyle(SelectionStyleNone);
    // The card is shorter than the row the record screen gives it, so a clear cell lets that
    // screen's background show as the gap between cards.
    setBackgroundColor(kit::Color::clear());
    initSubViews();
}

void KTRechargeListCell::initSubViews()
{
    // The card goes in first because all the other views are placed in its coordinates. The status
    // label and the pay button share the top right corner, and setListModel shows one of them at a
    // time.
    contentView()->addSubview(listCellBG());
    for (QWidget* view : std::initializer_list<QWidget*>{rechargePhoneBill(), currentStatus(), waitForPay(),
                                                         singleLine(), orderNumber(), phoneNumber(),
                                                         tradeTime(), tradeMoney(), tradeType()})
        listCellBG()->addSubview(view);
}

kit::View* KTRechargeListCell::listCellBG()
{
    if (!m_listCellBG) {
        // The height is the sum of the rows: 35 for the heading, 1 for the line and four rows of
        // 30, with all but the line scaled, hence 155 * s + 1. Changing a row's height means
        // changing this and the row height in KTRechargeRecord.
        m_listCellBG = new kit::View(QRectF(0, 0, W(), 155 * kit::Screen::s() + 1));
        m_listCellBG->setBackgroundColor(kit::Color::whiteColor());
    }
    return m_listCellBG;
}

kit::Label* KTRechargeListCell::detailLabel(const QRectF& frame, const QColor& color)
{
    auto* label = new kit::Label(frame);
    label->setFont(KTStyle::detailFont());
    label->setTextColor(color);
    label->setTextAlignment(kit::TextAlignment::Left);
    return label;
}

kit::Label* KTRechargeListCell::rechargePhoneBill()
{
    if (!m_rechargePhoneBill) {
        m_rechargePhoneBill = new kit::Label(QRectF(8, 0, W() / 2, 35 * kit::Screen::s()));
        m_rechargePhoneBill->setFont(KTStyle::secondaryFont());
        m_rechargePhoneBill->setTextColor(kit::Color::darkGray());
        m_rechargePhoneBill->setTextAlignment(kit::TextAlignment::Left);
    }
    return m_rechargePhoneBill;
}

kit::Label* KTRechargeListCell::currentStatus()
{
    if (!m_currentStatus) {
        const double s = kit::Screen::s();
        m_currentStatus = new kit::Label(QRectF(W() - 8 - 80 * s, 0, 80 * s, 35 * s));
        m_currentStatus->setFont(KTStyle::secondaryFont());
        m_currentStatus->setTextColor(KTStyle::green());
        m_currentStatus->setTextAlignment(kit::TextAlignment::Right);
    }
    return m_currentStatus;
}

kit::Button* KTRechargeListCell::waitForPay()
{
    if (!m_waitForPay) {
        const double s = kit::Screen::s();
        m_waitForPay = kit::Button::buttonWithType(kit::Button::Custom);
        // Its right edge is W - 8, level with the status label, and 5 above plus 25 of height
        // leaves 5 below in the 35 heading row, all scaled.
        m_waitForPay->setFrame(QRectF(W() - 78, 5 * s, 70, 25 * s));
        m_waitForPay->setCornerRadius(5 * s);
        m_waitForPay->setMasksToBounds(true);
        m_waitForPay->setBorderWidth(1);
        m_waitForPay->setBorderColor(KTStyle::green());
        m_waitForPay->titleLabel()->setFont(KTStyle::secondaryFont());
        m_waitForPay->setTitleColor(KTStyle::green(), kit::ControlStateNormal);
        // Stays hidden until a model with an unpaid order is set.
        m_waitForPay->setHidden(true);
    }
    return m_waitForPay;
}

kit::View* KTRechargeListCell::singleLine()
{
    if (!m_singleLine) {
        // Measured from the status label, this line is the anchor for all the detail rows below
        // it.
        m_singleLine = new kit::View(QRectF(0, currentStatus()->frame().bottom(), W(), 1));
        m_singleLine->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_singleLine;
}

kit::Label* KTRechargeListCell::orderNumber()
{
    if (!m_orderNumber)
        m_orderNumber = detailLabel(
            QRectF(8, singleLine()->frame().bottom(), W() - 16, 30 * kit::Screen::s()), kit::Color::gray());
    return m_orderNumber;
}

kit::Label* KTRechargeListCell::phoneNumber()
{
    if (!m_phoneNumber)
        m_phoneNumber = detailLabel(
            QRectF(8, orderNumber()->frame().bottom(), W() - 16, 30 * kit::Screen::s()), kit::Color::gray());
    return m_phoneNumber;
}

kit::Label* KTRechargeListCell::tradeTime()
{
    if (!m_tradeTime)
        m_tradeTime = detailLabel(QRectF(8, phoneNumber()->frame().bottom(), W() - 16, 30 * kit::Screen::s()),
                                  kit::Color::gray());
    return m_tradeTime;
}

kit::Label* KTRechargeListCell::tradeMoney()
{
    if (!m_tradeMoney) {
        const double s = kit::Screen::s();
        // Starts at 8 and ends at W - 8 - 25 * s, exactly where the pay mode icon begins, so a
        // long amount cannot run under the icon.
        m_tradeMoney = detailLabel(QRectF(8, tradeTime()->frame().bottom(), W() - 16 - 25 * s, 30 * s),
                                   KTStyle::green());
    }
    return m_tradeMoney;
}

kit::ImageView* KTRechargeListCell::tradeType()
{
    if (!m_tradeType) {
        const double s = kit::Screen::s();
        m_tradeType =
            new kit::ImageView(QRectF(W() - 8 - 25 * s, tradeTime()->frame().bottom(), 25 * s, 25 * s));
    }
    return m_tradeType;
}

void KTRechargeListCell::setListModel(const KTRechargeListModel& model)
{
    m_listModel = model;
    // Passing both values to one arg call fills the places in a single pass, so a "%2" inside the
    // price would stay plain text.
    rechargePhoneBill()->setText(
        QStringLiteral("充值电话费 %1元 %2").arg(model.originalPrice(), model.mobileCarrier()));
    // Every state sets both, so a reused card never keeps the last record's corner.
    const QString state = model.ordStatus();
    // Compares with the display text that the model's setter produced, not with the server's code
    // "0", so the two literals must stay the same.
    if (state == u"待支付") {
        currentStatus()->setHidden(true);
        waitForPay()->setHidden(false);
        waitForPay()->setTitle(state, kit::ControlStateNormal);
    } else {
        currentStatus()->setHidden(false);
        // A paid order shows how far the recharge has got: order state "2" with recharge state "1"
        // reads "充值处理中".
        currentStatus()->setText(state == u"2" ? model.rechargeStatus() : state);
        waitForPay()->setHidden(true);
    }
    orderNumber()->setText(QStringLiteral("订单编号:%1").arg(model.ordId()));
    phoneNumber()->setText(QStringLiteral("电话号码:%1").arg(model.targetMobile()));
    tradeTime()->setText(QStringLiteral("交易时间:%1").arg(model.ordAddtime()));
    kit::AttributedText money(QStringLiteral("实付金额:%1元").arg(model.discountPrice()));
    // The first 5 characters are the caption "实付金额:" and stay grey; the rest takes the label's own
    // green. For "实付金额:19.80元", 11 characters long, the second range is 5 with length 6. Rewording
    // the caption means changing both numbers.
    money.addColor(0, 5, kit::Color::gray());
    money.addColor(5, money.length() - 5, tradeMoney()->textColor());
    tradeMoney()->setAttributedText(money);
    tradeType()->setImage(kit::Image::named(model.ordPaymode()));
}
