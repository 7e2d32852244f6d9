#pragma once

#include "kit/ui/Forward.h"

// Pushes `screen` (animated) on the navigation `from` sits in; with no navigation to take
// it the screen is released rather than left over. A null screen does nothing.
void KTPushScreen(kit::ViewController* from, kit::ViewController* screen);
