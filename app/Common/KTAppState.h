#pragma once

#include <QtGlobal>

// What the screens of several features share with the running application's delegate:
// the network's reachability, the full-screen flag of a playing video and the wait
// before another SMS code may be asked for. The delegate implements it; the screens
// reach it through shared() and never name the delegate.
class KTAppState {
public:
    virtual ~KTAppState() = default;

    // The application's delegate, when it keeps this state (none in most tests).
    static KTAppState* shared();
    // The delegate's answer; the kit's probe where no delegate runs (tests, gallery).
    static bool isNetworkReachable();

    virtual bool netWorkIsReachable() const = 0;
    // While a web page's video plays full screen the window may turn.
    virtual bool isFullScreen() const = 0;
    virtual void setIsFullScreen(bool fullScreen) = 0;
    // Seconds left before the register and forget-password steps may send another code.
    virtual qint64 registerAndForgetWaitTime() const = 0;
    virtual void setRegisterAndForgetWaitTime(qint64 seconds) = 0;
};
