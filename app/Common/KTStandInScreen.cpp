/*
 * A base screen whose back item first tells the opener, through an optional block, and then pops
 * the screen.
 */
#include "Common/KTStandInScreen.h"

#include "Common/KTCommonResources.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

KTStandInScreen::KTStandInScreen(QObject* parent) : kit::ViewController(parent) {}

void KTStandInScreen::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::whiteColor());
    KTCommonResources::load();
    // The tap goes through the virtual onClickLeftButtonItem(), so a subclass that overrides it
    // also decides whether the block runs and the screen pops.
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, [this] { onClickLeftButtonItem(); }));
}

void KTStandInScreen::onClickLeftButtonItem()
{
    // Calling an empty std::function throws, so a screen without a block must skip this.
    if (m_backBlock)
        m_backBlock(false);
    popSelf();
}

void KTStandInScreen::popSelf()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
