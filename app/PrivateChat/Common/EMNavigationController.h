#pragma once

#include "kit/ui/NavigationController.h"

// A navigation controller with no behaviour of its own.
class EMNavigationController : public kit::NavigationController {
    Q_OBJECT
public:
    using kit::NavigationController::NavigationController;
};
