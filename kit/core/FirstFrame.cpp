/*
 * Queues callbacks while the gate is held and runs them in order once it opens. hold() also sets a
 * timer, and painted() posts a turn; both end in open(), where whichever comes second finds held
 * false and does nothing.
 */
#include "kit/core/FirstFrame.h"

#include "kit/core/Clock.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>

namespace kit::FirstFrame {

namespace {

struct Waiting {
    QPointer<QObject> context;
    // A null QPointer alone could not tell "no context given" from "context destroyed".
    bool hasContext;
    std::function<void()> fn;
};

struct FirstFrameState {
    bool held = false;
    bool opening = false;
    QList<Waiting> waiting;
};

FirstFrameState& firstFrameState()
{
    static FirstFrameState s;
    return s;
}

constexpr double kLongestHold = 3.0;

void open()
{
    FirstFrameState& s = firstFrameState();
    if (!s.held)
        return;
    // The gate opens and the list is taken out before any callback runs, so a callback that calls
    // after() runs its work at once and does not change the list being walked.
    s.held = false;
    s.opening = false;
    const QList<Waiting> waiting = std::exchange(s.waiting, {});
    for (const Waiting& w : waiting)
        if (w.fn && (!w.hasContext || w.context))
            w.fn();
}

}  // namespace

void hold()
{
    FirstFrameState& s = firstFrameState();
    if (s.held)
        return;
    s.held = true;
    kit::after(nullptr, kLongestHold, open);
}

void painted()
{
    FirstFrameState& s = firstFrameState();
    if (!s.held || s.opening)
        return;
    // The frame reaches the screen when the paint returns: the work comes after that.
    s.opening = true;
    onNextTurn(nullptr, open);
}

bool isHeld()
{
    return firstFrameState().held;
}

bool holdsThisThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // The thread is checked first, so other threads never read the unlocked state.
    return app && app->thread() == QThread::currentThread() && isHeld();
}

void after(QObject* context, std::function<void()> fn)
{
    if (!firstFrameState().held) {
        if (fn)
            fn();
        return;
    }
    firstFrameState().waiting.append({context, context != nullptr, std::move(fn)});
}

}  // namespace kit::FirstFrame
