/*
 * Routes the back item: an "AlertView" origin dismisses through the navigation controller, if
 * there is one; others pop.
 */
#include "UserCenter/KTGetPackage.h"

#include "kit/ui/NavigationController.h"

void KTGetPackage::onClickLeftButtonItem()
{
    if (m_comeFrom == u"AlertView") {
        if (kit::NavigationController* nav = navigationController())
            nav->dismissViewControllerAnimated(true);
        return;
    }
    popSelf();
}
