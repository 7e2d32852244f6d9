/*
 * Lays out three white sections, one below the other, and turns a tap on a pay button into a new
 * selection and a call to the owner. The constructor loads the artwork first, since the buttons
 * look their images up by name, and then fills the sections from top to bottom. The accessors
 * create a section on first use and take its top from the section above, so asking for the lowest
 * one creates the others as well. Inside a section, labels and lines are placed from the frames of
 * earlier ones, so the order of creation matters.
 */
#include "Shop/KTWriteOrderHeaderView.h"

#include "Common/KTStyle.h"
#include "Shop/KTShopResources.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

using KTStyle::W;

// The view has no parent yet; the init method that fills the section attaches it with
// addSubview().
kit::View* section(const QRectF& frame)
{
    auto* view = new kit::View(frame);
    view->setBackgroundColor(kit::Color::whiteColor());
    return view;
}

}  // namespace

KTWriteOrderHeaderView::KTWriteOrderHeaderView(const QRectF& frame, const QString& orderName,
                                               const QString& orderDescription, const QString& orderTime,
                                               const QString& accountNumber, const QString&)
    : kit::View(frame)
{
    KTShopResources::load();
    initSectionZeroView(orderName, orderDescription, orderTime);
    initSectionOneView(accountNumber);
    initSectionTwoView();
}

kit::AttributedText KTWriteOrderHeaderView::accountLine(const QString& accountNumber)
{
    kit::AttributedText text(QStringLiteral("为%1购买上网套餐").arg(accountNumber));
    // "为" is index 0, so an 11-character account takes 1 to 11 and "购" at 12 keeps the plain
    // colour.
    text.addColor(1, 11, KTStyle::green());  // clamped to the text
    return text;
}

kit::View* KTWriteOrderHeaderView::zeroView()
{
    // The height is the sum of the contents at scale 1: name 0 to 40, description 30 to 70, line
    // to 71, duration to 111, line to 112. Change a row and this number has to follow.
    if (!m_zeroView)
        m_zeroView = section(QRectF(0, 0, W(), 112 * kit::Screen::s()));
    return m_zeroView;
}

kit::View* KTWriteOrderHeaderView::oneView()
{
    // At scale 1 this runs from 122 to 164: a line of 1, a label of 40 and a line of 1.
    if (!m_oneView)
        m_oneView = section(
            QRectF(0, zeroView()->frame().bottom() + 10 * kit::Screen::s(), W(), 42 * kit::Screen::s()));
    return m_oneView;
}

kit::View* KTWriteOrderHeaderView::twoView()
{
    // At scale 1 this runs from 174 to 302. Its 128 hold the title row down to 42, a gap of 10,
    // buttons of 66 down to 118, and room before the closing line at 127.
    if (!m_twoView)
        m_twoView = section(
            QRectF(0, oneView()->frame().bottom() + 10 * kit::Screen::s(), W(), 128 * kit::Screen::s()));
    return m_twoView;
}

kit::View* KTWriteOrderHeaderView::line(const QRectF& frame, QWidget* parent)
{
    auto* view = new kit::View(frame, parent);
    view->setBackgroundColor(KTStyle::orderLineGrey());
    return view;
}

void KTWriteOrderHeaderView::initSectionZeroView(const QString& orderName, const QString& orderDescription,
                                                 const QString& orderTime)
{
    const double s = kit::Screen::s();
    addSubview(zeroView());
    m_orderNameLabel = new kit::Label(QRectF(10 * s, 0, W() - 10 * s, 40 * s), zeroView());
    m_orderNameLabel->setText(orderName);
    // A long package name shows whole, in a smaller size, rather than cut.
    m_orderNameLabel->setAdjustsFontSizeToFitWidth(true);
    m_orderNameLabel->setMinimumScaleFactor(0.5);
    // The box starts 10 units above the name's lower edge, so the two texts stand closer than
    // their 40-unit boxes would put them.
    m_orderDescriptionLabel = new kit::Label(
        QRectF(10 * s, m_orderNameLabel->frame().bottom() - 10 * s, W() - 10 * s, 40 * s), zeroView());
    m_orderDescriptionLabel->setFont(KTStyle::orderDescriptionFont());
    m_orderDescriptionLabel->setTextColor(kit::Color::gray());
    m_orderDescriptionLabel->setNumberOfLines(2);
    m_orderDescriptionLabel->setText(orderDescription);
    m_lineOneView =
        line(QRectF(10 * s, m_orderDescriptionLabel->frame().bottom(), W() - 20 * s, 1), zeroView());
    // On a width of 320 at scale 1 the title takes 10 to 170 and the value 230 to 310, so the two
    // cannot overlap.
    m_orderTimeTitleLabel =
        new kit::Label(QRectF(10 * s, m_lineOneView->frame().bottom(), W() - 160 * s, 40 * s), zeroView());
    m_orderTimeTitleLabel->setText(QStringLiteral("套餐时长"));
    m_orderTimeLabel =
        new kit::Label(QRectF(W() - 90 * s, m_lineOneView->frame().bottom(), 80 * s, 40 * s), zeroView());
    m_orderTimeLabel->setTextAlignment(kit::TextAlignment::Right);
    kit::AttributedText time(orderTime);
    time.addColor(0, time.length(), KTStyle::green());
    m_orderTimeLabel->setAttributedText(time);
    m_lineTwoView = line(QRectF(0, m_orderTimeLabel->frame().bottom(), W(), 1), zeroView());
}

void KTWriteOrderHeaderView::initSectionOneView(const QString& accountNumber)
{
    const double s = kit::Screen::s();
    addSubview(oneView());
    m_lineThreeView = line(QRectF(0, 0, W(), 1), oneView());
    m_accountNumberLable =
        new kit::Label(QRectF(10 * s, m_lineThreeView->frame().bottom(), W() - 10 * s, 40 * s), oneView());
    m_accountNumberLable->setBackgroundColor(kit::Color::whiteColor());
    m_accountNumberLable->setAttributedText(accountLine(accountNumber));
    m_lineForView = line(QRectF(0, m_accountNumberLable->frame().bottom(), W(), 1), oneView());
}

kit::Button* KTWriteOrderHeaderView::payButton(const QRectF& frame, int tag, const QString& image)
{
    auto* button = new kit::Button(frame, twoView());
    button->setTag(tag);
    button->setImage(kit::Image::named(image), kit::ControlStateNormal);
    // The selected artwork is found by name: "UnionPay" needs a "UnionPaySelected" beside it.
    button->setImage(kit::Image::named(image + QStringLiteral("Selected")), kit::ControlStateSelected);
    button->addTarget(this, &KTWriteOrderHeaderView::onClickPay, kit::ControlEventTouchUpInside);
    return button;
}

void KTWriteOrderHeaderView::initSectionTwoView()
{
    const double s = kit::Screen::s();
    addSubview(twoView());
    m_lineFiveView = line(QRectF(0, 0, W(), 1), twoView());
    m_payWayTitleLabel =
        new kit::Label(QRectF(10 * s, m_lineFiveView->frame().bottom(), 120 * s, 40 * s), twoView());
    m_payWayTitleLabel->setText(QStringLiteral("支付方式"));
    m_payWayLabel =
        new kit::Label(QRectF(W() - 130 * s, m_payWayTitleLabel->frame().top(), 120 * s, 40 * s), twoView());
    m_payWayLabel->setBackgroundColor(kit::Color::whiteColor());
    m_payWayLabel->setTextAlignment(kit::TextAlignment::Right);
    m_lineFiveOneView = line(QRectF(0, m_payWayTitleLabel->frame().bottom(), W(), 1), twoView());
    // Three buttons and two gaps of W/6, with margins of W/12, fill the row exactly. On a width of
    // 360 the buttons take 30 to 90, 150 to 210 and 270 to 330.
    const double width = W() / 6;
    const double top = m_lineFiveOneView->frame().bottom() + 10 * s;
    m_aliPayBtn = payButton(QRectF(W() / 12, top, width, 66 * s), kAliPayTag, QStringLiteral("AliPayIcon"));
    // Set directly and not through onClickPay(), so callBack does not report this first choice.
    m_aliPayBtn->setSelected(true);
    m_uniconPayBtn = payButton(QRectF(m_aliPayBtn->frame().right() + width, top, width, 66 * s), kUnionPayTag,
                               QStringLiteral("UnionPay"));
    m_weChatPayBtn = payButton(QRectF(m_uniconPayBtn->frame().right() + width, top, width, 66 * s),
                               kWeChatPayTag, QStringLiteral("WeChatPayIcon"));
    // Along the section's lower edge, as the other sections end.
    m_lineSixView = line(QRectF(0, twoView()->frame().height() - 1, W(), 1), twoView());
}

void KTWriteOrderHeaderView::onClickPay(kit::Button* sender)
{
    if (!sender)
        return;
    // The three buttons are set together, so one stays selected even when it is tapped again;
    // callBack runs for that tap too.
    for (kit::Button* button : {m_aliPayBtn.data(), m_uniconPayBtn.data(), m_weChatPayBtn.data()})
        if (button)
            button->setSelected(button == sender);
    // Called after the selection has changed, so the owner sees the new state. Tag 3531 gives 1
    // and 3533 gives 3, so the tags must stay consecutive from 3531.
    if (m_callBack)
        m_callBack(sender->tag() - 3530);
}
