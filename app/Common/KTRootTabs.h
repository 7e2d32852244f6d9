#pragma once

#include "kit/ui/TabBarController.h"
#include "kit/ui/ViewController.h"

// What the features' screens ask of the root tab screen, which sits above them: the
// tab screen implements it, and a screen finds it through of() without naming it.
class KTRootTabs {
public:
    virtual ~KTRootTabs() = default;

    // The root tab screen that holds this screen; none outside the main interface.
    static KTRootTabs* of(const kit::ViewController* screen)
    {
        return screen ? dynamic_cast<KTRootTabs*>(screen->tabBarController()) : nullptr;
    }

    // Whether a push notification opened the app straight on the chat tab.
    virtual bool isDirectJumpToIM() const = 0;
    // Asks for the hotspot authorisation again.
    virtual void olvanoNetworkChanged() = 0;
};
