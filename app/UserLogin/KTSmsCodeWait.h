#pragma once

#include <QtGlobal>

// The seconds left before the SMS-code steps may ask for a new code: one value for
// registration and reset, in memory only, 0 at launch. It outlives the code screens, so a
// step shown again goes on counting from where the last one stopped.
class KTSmsCodeWait {
public:
    static qint64 registerAndForgetWaitTime() { return value(); }
    static void setRegisterAndForgetWaitTime(qint64 seconds) { value() = seconds; }

private:
    static qint64& value()
    {
        static qint64 wait = 0;
        return wait;
    }
};
