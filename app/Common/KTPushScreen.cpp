/*
 * Gives a screen to the caller's navigation controller, or releases it when there is none to take
 * it.
 */
#include "KTPushScreen.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"

void KTPushScreen(kit::ViewController* from, kit::ViewController* screen)
{
    if (!screen)
        return;
    if (kit::NavigationController* nav = from->navigationController())
        nav->pushViewController(screen, true);
    else
        kit::releaseController(screen);
}
