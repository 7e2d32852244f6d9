/*
 * Builds a placeholder with a centred line of text above a button and passes the button's tap on
 * to a delegate. The layout is worked out once, from the frame given to the constructor.
 */
#include "MessageBoard/KTMyInfoEmptyView.h"

#include "Common/KTStyle.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

namespace {

constexpr double kEmptyLabelAndButtonHeight = 40.0;

}  // namespace

KTMyInfoEmptyView::KTMyInfoEmptyView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    const double w = frame.width();
    const double h = frame.height();
    setBackgroundColor(KTStyle::commentPanel());

    // The text ends and the button starts at half the height: for a height of 400 they span 160 to
    // 200 and 200 to 240.
    m_emptyInfo =
        new kit::Label(QRectF(0, h / 2 - kEmptyLabelAndButtonHeight, w, kEmptyLabelAndButtonHeight), this);
    m_emptyInfo->setText(QStringLiteral("发布一条内容吧,我才不要光光的！"));
    m_emptyInfo->setTextAlignment(kit::TextAlignment::Center);
    m_emptyInfo->setTextColor(kit::Color::lightGray());
    m_emptyInfo->setFont(KTStyle::secondaryFont());
    m_emptyInfo->setBackgroundColor(kit::Color::clear());
    addSubview(m_emptyInfo);

    // Starting at 3/8 of the width and taking 2/8 centres the button: 120 to 200 in a width of
    // 320.
    m_emptyButton = new kit::Button(QRectF(3 * w / 8, h / 2, w / 4, kEmptyLabelAndButtonHeight), this);
    m_emptyButton->setBackgroundColor(KTStyle::green());
    m_emptyButton->setCornerRadius(8);
    m_emptyButton->setMasksToBounds(true);
    m_emptyButton->setTitle(QStringLiteral("去发布"));
    m_emptyButton->setTitleColor(kit::Color::whiteColor());
    m_emptyButton->titleLabel()->setFont(KTStyle::secondaryFont());
    m_emptyButton->setObjectName(QStringLiteral("emptyButton"));
    m_emptyButton->addTarget(this, &KTMyInfoEmptyView::onClickButton, kit::ControlEventTouchUpInside);
    addSubview(m_emptyButton);
}

void KTMyInfoEmptyView::onClickButton()
{
    // The delegate is held weakly, so it is fetched once and tested; without one the tap does
    // nothing.
    if (KTMyInfoEmptyViewDelegate* d = m_delegate.get())
        d->onClickKTMyInfoEmptyViewButton();
}
