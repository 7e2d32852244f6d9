#pragma once

// The one place that knows every screen type of the app.

// Registers the app's screens with the screen factory under their class names (screens
// opened by a name that data or a row gives), and installs the navigator through which
// one feature opens another's screens (Common/KTNavigator.h).
void KTRegisterScreens();
// Installs the navigator alone, for code that registers its own screens.
void KTInstallNavigator();
