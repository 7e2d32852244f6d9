#pragma once

// Registers the app's screens with the screen factory under their class names.
void KTRegisterScreens();
