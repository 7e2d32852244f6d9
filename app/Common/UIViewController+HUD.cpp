/*
 * Shows two kinds of HUD. The waiting indicator is remembered in a dynamic property of its screen,
 * so showHudInView and hideHud find it again through HUD(); hints are not remembered and remove
 * themselves after a delay.
 */
#include "Common/UIViewController+HUD.h"

#include "kit/ui/Application.h"
#include "kit/ui/HUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <QPointer>
#include <cmath>
#include <limits>

namespace UIViewControllerHUD {

namespace {
constexpr const char* kHUDKey = "KTScreenHUD";
constexpr double kHintMargin = 10;
constexpr double kHintSeconds = 2;
}  // namespace

kit::HUD* HUD(const kit::ViewController* screen)
{
    if (!screen)
        return nullptr;
    // The property holds a weak pointer, so an indicator that has been deleted reads as null, as
    // does a screen that never had one.
    return qobject_cast<kit::HUD*>(screen->property(kHUDKey).value<QPointer<QObject>>().data());
}

void setHUD(kit::ViewController* screen, kit::HUD* hud)
{
    if (screen)
        screen->setProperty(kHUDKey, QVariant::fromValue(QPointer<QObject>(hud)));
}

void showHudInView(kit::ViewController* screen, QWidget* view, const QString& hint)
{
    if (!screen || !view)
        return;
    // The old indicator must go before setHUD overwrites the only reference kept to it here; it
    // hides without animation so that the two do not overlap.
    if (kit::HUD* previous = HUD(screen)) {
        previous->setRemoveFromSuperViewOnHide(true);
        previous->hide(false);
    }
    kit::HUD* hud = kit::HUD::showHUDAddedTo(view, true);
    hud->setLabelText(hint);
    setHUD(screen, hud);
}

void hideHud(kit::ViewController* screen)
{
    if (kit::HUD* hud = HUD(screen))
        hud->hide(true);
}

void showHint(const kit::ViewController* screen, const QString& hint)
{
    showHint(screen, hint, 0);
}

// The screen is not used: the hint goes over the delegate's window, and without a window nothing
// is shown.
void showHint(const kit::ViewController*, const QString& hint, double yOffset)
{
    kit::Window* window = kit::Application::sharedApplication().delegateWindow();
    if (!window)
        return;
    kit::HUD* hud = kit::HUD::showHUDAddedTo(window, true);
    hud->setUserInteractionEnabled(false);
    hud->setMode(kit::HUD::Text);
    hud->setLabelText(hint);
    hud->setMargin(kHintMargin);
    const bool tall568 =
        std::fabs(kit::Screen::mainScreen().bounds().height() - 568) < std::numeric_limits<double>::epsilon();
    // On a 568-point screen a yOffset of -50 gives 200 - 50 = 150.
    hud->setYOffset((tall568 ? 200 : 150) + yOffset);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, kHintSeconds);
}

}  // namespace UIViewControllerHUD
