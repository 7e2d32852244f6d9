#pragma once

// The top edge of the platform's edgesForExtendedLayout, for the screens that ask for it:
// such a screen's view lies under its navigation bar (its scroll views then take the
// bar's 64 points as their top inset). Every other screen keeps its view below the bar.
namespace kit {

class ViewController;

void setExtendsUnderTopBar(ViewController* screen, bool extends);
bool extendsUnderTopBar(const ViewController* screen);

}  // namespace kit
