#pragma once

#include "support/AppFixture.h"

#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"

#include <functional>

namespace kt::test {

// A fresh app for the chat services: the app fixture, a virtual clock, a fresh session
// (logged out, no messaging id), the in-process messaging library with no log-in
// record, and an empty, configured object store with its local datastore on.
class ChatEnvironment {
public:
    ChatEnvironment();
    ~ChatEnvironment();

    kit::InProcessChatManager& chat();
    // Lets the GUI thread run until `done` answers true (the store and the library
    // answer on later turns); false when it never does.
    bool settleUntil(const std::function<bool()>& done);
    // Runs what is due now.
    void settle();

    AppFixture app;
    kit::VirtualClock clock;
};

}  // namespace kt::test
