/*
 * Builds a bottom sheet of buttons and reports which one was chosen. The constructor lays out the
 * whole panel inside a transparent full-screen view, and show() later adds that view to the
 * application's overlay and fades it in. The tag of each button above cancel carries the index to
 * report, so the press handler needs no lookup. Both press handlers close through
 * onClickCancelButton(), and the one for the other buttons then calls the delegate.
 */
#include "Common/KTActionSheet.h"
#include "Common/KTBottomPanel.h"

#include "Common/KTOwnedViews.h"
#include "Common/KTStyle.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {
constexpr int kOtherButtonTagStart = 5000;

constexpr double kSheetFade = 0.3;

double buttonHeight()
{
    return 45 * kit::Screen::s();
}
}  // namespace

KTActionSheet::KTActionSheet(KTActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                             const QStringList& otherButtonTitles)
    : kit::View(kit::Screen::mainScreen().bounds())
{
    setUserInteractionEnabled(true);
    setBackgroundColor(KTStyle::sheetDim());
    setAlpha(0);
    addSubview(buttonBg());
    auto* tap = new kit::TapGestureRecognizer;
    tap->addTarget(this, &KTActionSheet::onClickCancelButton);
    kit::addGestureRecognizer(this, tap);
    if (delegate)
        m_delegate = delegate;
    createActionSheetWithCancelButtonTitle(cancelButtonTitle, otherButtonTitles);
}

KTActionSheet::~KTActionSheet()
{
    KTDeleteUnparented(m_buttonBg);
}

kit::View* KTActionSheet::buttonBg()
{
    if (!m_buttonBg) {
        m_buttonBg = new kit::View(QRectF());
        m_buttonBg->setBackgroundColor(KTStyle::sheetBackground());
    }
    return m_buttonBg;
}

// Swaps the pointer only: adding the new view to the sheet and filling it with buttons is left to
// the caller.
void KTActionSheet::setButtonBg(kit::View* view)
{
    m_buttonBg = view;
}

kit::Button* KTActionSheet::makeButton(const QRectF& frame, const QString& title)
{
    auto* button = new kit::Button(frame);
    button->setBackgroundColor(Qt::white);
    button->setTitleColor(Qt::black, kit::ControlStateNormal);
    button->setTitle(title, kit::ControlStateNormal);
    return button;
}

void KTActionSheet::createActionSheetWithCancelButtonTitle(const QString& cancelButtonTitle,
                                                           const QStringList& otherButtonTitles)
{
    const QRectF screen = kit::Screen::mainScreen().bounds();
    const double w = screen.width();
    const double h = screen.height();
    const double height = buttonHeight();
    const double pitch = height + 1;
    const auto n = otherButtonTitles.size();
    if (n > 0) {
        // With a button height of 45 and two titles the panel is 46 * 3 + 4 = 142 high. The second
        // button ends at 91 and cancel, flush with the bottom, starts at 97, which leaves the
        // wider gap above cancel.
        const double panel = pitch * double(n + 1) + 4;
        buttonBg()->setFrame(QRectF(0, h - panel, w, panel));
        for (qsizetype i = 0; i < n; ++i) {
            kit::Button* button =
                makeButton(QRectF(0, pitch * double(i), w, height), otherButtonTitles.at(i));
            // Tags fall from top to bottom so that the index counts up from cancel: with three
            // titles the top button gets 5003 and the lowest 5001, reported as 3 and 1.
            button->setTag(kOtherButtonTagStart + int(n - i));
            button->addTarget(this, &KTActionSheet::onClickOthersButton, kit::ControlEventTouchUpInside);
            buttonBg()->addSubview(button);
        }
    } else {
        buttonBg()->setFrame(QRectF(0, h - height, w, height));
    }
    const double panel = buttonBg()->frame().height();
    m_cancel = makeButton(QRectF(0, panel - height, w, height), cancelButtonTitle);
    m_cancel->addTarget(this, &KTActionSheet::onClickCancelButton, kit::ControlEventTouchUpInside);
    buttonBg()->addSubview(m_cancel);
}

QList<kit::Button*> KTActionSheet::otherButtons() const
{
    QList<kit::Button*> out;
    if (!m_buttonBg)
        return out;
    // Direct children come in the order they were added, so the result runs top to bottom. Cancel
    // sits in the same panel and is left out by its pointer.
    for (auto* button : m_buttonBg->findChildren<kit::Button*>(QString(), Qt::FindDirectChildrenOnly))
        if (button != m_cancel)
            out << button;
    return out;
}

void KTActionSheet::show()
{
    kit::Application& app = kit::Application::sharedApplication();
    if (!app.overlayHost())
        return;
    app.addOverlay(this);
    const QRectF screen = kit::Screen::mainScreen().bounds();
    const double panel = buttonBg()->frame().height();
    kit::animate(kSheetFade, [this, screen, panel] {
        buttonBg()->setFrame(QRectF(0, screen.height() - panel, screen.width(), panel));
        setAlpha(1);
    });
}

void KTActionSheet::onClickCancelButton()
{
    KTSlideDownAndRemove(this, buttonBg(), kSheetFade);
}

void KTActionSheet::onClickOthersButton(kit::Button* button)
{
    if (!button)
        return;
    const int index = button->tag() - kOtherButtonTagStart;
    // Closing starts before the delegate hears of the choice, so a handler that opens another view
    // does so with this sheet already on its way out.
    onClickCancelButton();
    if (KTActionSheetDelegate* d = m_delegate.get())
        d->KTActionSheet_clickedButtonAtIndex(this, index);
}
