#pragma once

#include "kit/messaging/ChatError.h"

#include <QCoreApplication>
#include <QString>

// Lets the callbacks queued so far run: five rounds of events.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A callback's outcome as the tests write it: the error's code, or "ok".
inline QString code(const kit::OptionalError& e)
{
    return e ? QString::number(e->code) : QStringLiteral("ok");
}
