#pragma once

#include <QObject>
#include <functional>

// Work that the first screen asks for but that need not hold up its first frame
// (requests, loading a module) waits until the first window has painted once. The
// gate is closed only where the program closes it before its first window shows (the
// application's start); everywhere else, tests included, work runs at once.
namespace kit::FirstFrame {

// Closes the gate until the first frame; opens by itself after a few seconds should
// no window ever paint (a start without a visible window).
void hold();
// The first window has painted: waiting work runs on the next turn, in order.
void painted();
bool isHeld();
// Whether work of the calling thread waits: only the GUI thread's does.
bool holdsThisThread();
// Runs fn now when the gate is open, otherwise once it opens, unless `context`
// (when given) is gone by then.
void after(QObject* context, std::function<void()> fn);

}  // namespace kit::FirstFrame
