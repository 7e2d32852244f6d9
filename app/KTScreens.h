#pragma once

// Registers the app's screens with the screen factory under their class names: the
// screens of one feature open those of another, and Common/ the log-in screen, by name.
void KTRegisterScreens();
