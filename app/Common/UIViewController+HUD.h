#pragma once

#include "kit/ui/Forward.h"

#include <QString>

class QWidget;

namespace kit {
class HUD;
}  // namespace kit

// HUD feedback for any screen: a waiting indicator over one of its views, kept per screen,
// and short text-only hints over the application delegate's window that go by themselves.
namespace UIViewControllerHUD {

// The screen's waiting indicator (the newest one shown), or null.
kit::HUD* HUD(const kit::ViewController* screen);
void setHUD(kit::ViewController* screen, kit::HUD* hud);

// Shows a waiting indicator with `hint` over `view` and keeps it as the screen's one. An
// indicator shown before and not yet hidden is taken away first, so none is left behind.
void showHudInView(kit::ViewController* screen, QWidget* view, const QString& hint);
// Hides the screen's indicator, animated; nothing when it has none.
void hideHud(kit::ViewController* screen);

// A text-only hint that lets touches through and leaves the window 2 s after it shows:
// 200 points below the window's centre on a 568-point-tall screen, 150 on others, plus
// `yOffset` (positive = down).
void showHint(const kit::ViewController* screen, const QString& hint);
void showHint(const kit::ViewController* screen, const QString& hint, double yOffset);

}  // namespace UIViewControllerHUD
