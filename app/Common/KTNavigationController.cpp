/*
 * Gives the navigation bars their shared look when a navigation controller loads its view. The
 * look is one global object, so loading a further controller writes the same values again.
 */
#include "KTNavigationController.h"

#include "Common/KTStyle.h"
#include "KTCoreResources.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationBar.h"

KTNavigationController::KTNavigationController(kit::ViewController* rootViewController, QObject* parent)
    : kit::NavigationController(rootViewController, parent)
{
}

void KTNavigationController::viewDidLoad()
{
    kit::NavigationController::viewDidLoad();
    initSetting();
}

void KTNavigationController::initSetting()
{
    // The background image is looked up by name below, so the resources are loaded first.
    KTCoreResources::load();
    auto& look = kit::NavigationBar::appearance();
    look.itemTitleColor = Qt::white;
    look.tintColor = Qt::white;
    look.backgroundImage = kit::Image::named(QStringLiteral("NavigationBarBG")).stretchableImage(10, 10);
    look.titleFont = KTStyle::titleFont();
    look.titleColor = Qt::white;
    // The fields above are plain assignments, so the change is announced once, after the last of
    // them.
    kit::NavigationBar::appearanceDidChange();
}
