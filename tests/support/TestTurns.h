#pragma once

#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <memory>

namespace kt::test {

// Runs the event loop until everything posted so far has run, then what that posted in
// turn, `rounds` deep, and objects it let go of are deleted: the point where work left
// for "a later turn" has happened. For checks that something does not happen, without
// guessing how long a busy machine takes to get there.
inline void runPostedTurns(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        auto reached = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
        const QDeadlineTimer deadline(kWaitMs);
        while (!*reached && !deadline.hasExpired())
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace kt::test
