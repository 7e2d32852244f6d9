/*
 * Puts up a small modal panel in two layers: a dimmed backdrop that takes the closing tap, and a
 * white box above it. Both layers are made on first request and kept, and viewDidLoad stacks them
 * before filling the box.
 */
#include "PrivateChat/SubClass/KTFilterViewController.h"

#include "Common/KTStyle.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

void KTFilterViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    // The root stays clear so that the backdrop alone sets the dimming. The backdrop goes in
    // before the panel, which would otherwise lie under it.
    view()->setBackgroundColor(kit::Color::clear());
    view()->addSubview(blackView());
    view()->addSubview(filterView());
    addFilterView();
}

kit::View* KTFilterViewController::blackView()
{
    if (!m_blackView) {
        m_blackView = new kit::View(view()->frame());
        m_blackView->setObjectName(QStringLiteral("blackView"));
        m_blackView->setBackgroundColor(KTStyle::filterDim());
        auto* tap = new kit::TapGestureRecognizer;
        tap->setNumberOfTapsRequired(1);
        // The tap is bound to the backdrop, and the panel is its sibling rather than its child.
        tap->addTarget(this, &KTFilterViewController::backAction);
        kit::addGestureRecognizer(m_blackView, tap);
    }
    return m_blackView;
}

kit::View* KTFilterViewController::filterView()
{
    if (!m_filterView) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        // Centres a 300 by 200 box: on a 375 by 667 screen it starts at x 37.5 and y 233.5.
        m_filterView = new kit::View(QRectF(screen.width() / 2 - 150, screen.height() / 2 - 100, 300, 200));
        m_filterView->setObjectName(QStringLiteral("filterView"));
        m_filterView->setBackgroundColor(kit::Color::whiteColor());
        m_filterView->setCornerRadius(10);
        m_filterView->setMasksToBounds(true);
    }
    return m_filterView;
}

// Call it once per panel, since each call adds another set of controls.
void KTFilterViewController::addFilterView()
{
    kit::View* panel = filterView();
    const double w = panel->frame().width();
    const QStringList choices{QStringLiteral("全部"), QStringLiteral("男"), QStringLiteral("女")};
    for (int i = 0; i < choices.size(); ++i) {
        // The buttons start at x 10, 110 and 210; the last ends at 290, leaving the same margin of
        // 10 on the right of the 300-wide panel.
        auto* button = new kit::Button(QRectF(10 + 100 * i, 50, 80, 40));
        button->setBackgroundColor(KTStyle::filterChoiceGreen());
        button->setTitle(choices.at(i));
        panel->addSubview(button);
    }
    auto* title = new kit::Label(QRectF(0, 5, w, 30));
    title->setText(QStringLiteral("筛选"));
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setTextColor(kit::Color::black());
    title->setFont(KTStyle::filterTitleFont());
    panel->addSubview(title);
    auto* line = new kit::View(QRectF(10, 40, w - 20, 1));
    line->setBackgroundColor(KTStyle::filterLineGrey());
    panel->addSubview(line);
}

void KTFilterViewController::backAction()
{
    dismissViewControllerAnimated(true, [] {});
}
