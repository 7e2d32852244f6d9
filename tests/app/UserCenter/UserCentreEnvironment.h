#pragma once

#include "support/CommerceEnvironment.h"

#include <QStringList>

namespace kit {
class ViewController;
}

namespace kt::test {

// The shop's environment with the community stand-in beside it, a reachable network, the
// image cache in this test's folder, and the screens the user centre opens by name
// registered as plain stubs unless a test registers the real one.
class UserCentreEnvironment : public CommerceEnvironment {
public:
    static constexpr auto kMe = "10086";

    UserCentreEnvironment();
    ~UserCentreEnvironment();

    // The class name of the screen on top of the navigation stack.
    QString topClass() const;
    kit::ViewController* top() const;
    // Waits until the top screen is of class `name` (pushes run on the clock).
    bool waitForTop(const QString& name);

    StandinServer communityServer;
    QStringList stubs;
};

}  // namespace kt::test
