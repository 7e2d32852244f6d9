#pragma once

namespace kit {
class ViewController;
}

// While the keyboard is up, a tap anywhere on the screen's view ends editing there.
namespace UIViewControllerDismissKeyboard {

// Puts a tap recogniser on the screen's view at each keyboard will-show and takes it
// off at will-hide. The observers end with the screen.
void setupForDismissKeyboard(kit::ViewController* screen);
void tapAnywhereToDismissKeyboard(kit::ViewController* screen);

}  // namespace UIViewControllerDismissKeyboard
