/*
 * Shows a pop-up for choosing how to pay for a recharge and reports the choice to a delegate. The
 * constructor builds a white card over a translucent cover, with Alipay chosen at first. show puts
 * the view on the last window and fills in the number and face value held at that time. Tapping an
 * icon moves the selection and m_payType together, and the pay button closes the pop-up before
 * handing the good id, prices and pay type to the delegate.
 */
#include "Shop/KTSelectPayTypeView.h"

#include "Common/KTStyle.h"
#include "Shop/KTShopResources.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

#include <QMouseEvent>

namespace {

constexpr double kFade = 0.4;

}  // namespace

KTSelectPayTypeView::KTSelectPayTypeView(QWidget* parent) : kit::View(parent)
{
    KTShopResources::load();
    setFrame(kit::Screen::mainScreen().bounds());
    setBackgroundColor(KTStyle::translucentCover());
    initSubViews();
}

kit::Button* KTSelectPayTypeView::payButton(const QRectF& frame, const QString& image)
{
    auto* button = kit::Button::buttonWithType(kit::Button::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(kit::Image::named(image), kit::ControlStateNormal);
    // The selected picture is found by name, so "AliPayIcon" needs a companion called
    // "AliPayIconSelected".
    button->setBackgroundImage(kit::Image::named(image + QStringLiteral("Selected")),
                               kit::ControlStateSelected);
    button->addTarget(this, &KTSelectPayTypeView::onClickButton, kit::ControlEventTouchUpInside);
    return button;
}

void KTSelectPayTypeView::initSubViews()
{
    const double W = KTStyle::W();
    // Sizes are drawn for a width of 320 and scaled by k. At 320 the contents take 45 + 1 + 40 +
    // 66 + 15 + 30 = 197 of the card's 210, leaving 13 at the bottom.
    const double k = W / 320;
    const double cardWidth = W - 40;
    m_BGView = new kit::View(QRectF(0, 0, cardWidth, 210 * k));
    m_BGView->setCenter(bounds().center());
    m_BGView->setBackgroundColor(kit::Color::whiteColor());
    m_BGView->setCornerRadius(10);
    m_BGView->setMasksToBounds(true);
    addSubview(m_BGView);

    m_titleLabel = new kit::Label(QRectF(0, 0, cardWidth, 45 * k));
    m_titleLabel->setTextAlignment(kit::TextAlignment::Center);
    m_titleLabel->setFont(KTStyle::titleFont());
    m_titleLabel->setText(QStringLiteral("选择支付方式"));
    m_BGView->addSubview(m_titleLabel);

    m_lineView = new kit::View(QRectF(20, m_titleLabel->frame().bottom(), cardWidth - 40, 1));
    m_lineView->setBackgroundColor(kit::Color::groupTableViewBackground());
    m_BGView->addSubview(m_lineView);

    m_contentLabel = new kit::Label(QRectF(0, m_lineView->frame().bottom(), cardWidth, 40 * k));
    m_contentLabel->setTextAlignment(kit::TextAlignment::Center);
    m_contentLabel->setFont(KTStyle::secondaryFont());
    m_contentLabel->setTextColor(kit::Color::darkGray());
    m_BGView->addSubview(m_contentLabel);

    const double size = 53 * k;
    // Three icons leave four equal gaps. At width 320 the card is 280 and an icon 53, so the gap
    // is (280 - 159) / 4 = 30.25 and the icons start at 30.25, 113.5 and 196.75.
    const double gap = (cardWidth - 3 * size) / 4;
    const double top = m_contentLabel->frame().bottom();
    m_aliPayBtn = payButton(QRectF(gap, top, size, 66 * k), QStringLiteral("AliPayIcon"));
    m_uniconPayBtn = payButton(QRectF(2 * gap + size, top, size, 66 * k), QStringLiteral("UnionPay"));
    m_weichatPayBtn =
        payButton(QRectF(3 * gap + 2 * size, top, size, 66 * k), QStringLiteral("WeChatPayIcon"));
    // Must match the initial m_payType set at the end of this method: onClickButton ignores a tap
    // on the selected icon, so a mismatch here could not be put right by tapping it.
    m_aliPayBtn->setSelected(true);
    m_BGView->addSubview(m_aliPayBtn);
    m_BGView->addSubview(m_weichatPayBtn);
    m_BGView->addSubview(m_uniconPayBtn);

    const double left = m_aliPayBtn->frame().left();
    m_goPayBtn = kit::Button::buttonWithType(kit::Button::Custom);
    // Spans from the left edge of the first icon to the right edge of the last, using the same
    // margin on both sides.
    m_goPayBtn->setFrame(QRectF(left, m_aliPayBtn->frame().bottom() + 15 * k, cardWidth - 2 * left, 30 * k));
    m_goPayBtn->setBorderWidth(1);
    m_goPayBtn->setBorderColor(KTStyle::green());
    m_goPayBtn->setCornerRadius(5 * k);
    m_goPayBtn->setMasksToBounds(true);
    m_goPayBtn->setTitle(QStringLiteral("去支付"));
    m_goPayBtn->setTitleColor(KTStyle::green());
    m_goPayBtn->titleLabel()->setFont(KTStyle::titleFont());
    m_goPayBtn->addTarget(this, &KTSelectPayTypeView::onClickGoPayButton, kit::ControlEventTouchUpInside);
    m_BGView->addSubview(m_goPayBtn);
    m_payType = QStringLiteral("alipay");
}

void KTSelectPayTypeView::show()
{
    const QList<kit::Window*> windows = kit::Application::sharedApplication().windows();
    // Without a window there is nothing to cover, so the call does nothing.
    if (windows.isEmpty())
        return;
    kit::Window* window = windows.last();
    window->addSubview(this);
    // The constructor sized the view to the main screen; the window may differ, so the cover takes
    // the window's bounds and the card is centred again, in that order.
    setFrame(window->bounds());
    m_BGView->setCenter(bounds().center());
    raise();
    // The class name is needed, since a plain show() here would call this method again without
    // end.
    QWidget::show();
    m_BGView->setAlpha(0);
    kit::animate(kFade, [this] {
        m_contentLabel->setText(QStringLiteral("为%1充值%2话费").arg(m_rechargeNumber, m_originalPrice));
        m_BGView->setAlpha(1);
    });
}

void KTSelectPayTypeView::removeFromSuperview()
{
    kit::animate(kFade, [this] { m_BGView->setAlpha(0); });
    // Calls the base class by name to do the actual removal; unqualified, it would recurse.
    kit::View::removeFromSuperview();
}

void KTSelectPayTypeView::onClickButton(kit::Button* button)
{
    if (!button || button->isSelected())
        return;
    const std::pair<kit::Button*, const char*> choices[] = {
        {m_aliPayBtn, "alipay"}, {m_uniconPayBtn, "unionpay"}, {m_weichatPayBtn, "weixinpay"}};
    // One pass clears the other icons and records the type of the tapped one, so exactly one stays
    // selected.
    for (const auto& [choice, type] : choices) {
        choice->setSelected(choice == button);
        if (choice == button)
            m_payType = QString::fromLatin1(type);
    }
}

void KTSelectPayTypeView::onClickGoPayButton()
{
    // The pop-up leaves first, so whatever the delegate opens does not meet it still on screen.
    // The members are read after the removal, so removal must not destroy this object.
    removeFromSuperview();
    if (KTSelectPayTypeViewDelegate* d = delegate())
        d->KTSelectPayTypeViewWithGoodID(m_goodID, m_originalPrice, m_discountPrice, m_payType);
}

void KTSelectPayTypeView::mousePressEvent(QMouseEvent* event)
{
    // Presses on the buttons stay with them; anything else here closes the pop-up.
    event->accept();
    // Closing this way makes no delegate call, so the delegate is not told that the choice was
    // abandoned.
    removeFromSuperview();
}
