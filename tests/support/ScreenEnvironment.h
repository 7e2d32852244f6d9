#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"

#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <QStringList>
#include <memory>

namespace kt::test {

// What a new process starts from: fresh server clients, session (its secrets read back
// from the credential store), page-view state and messaging library.
void freshAppState();

// A fresh app for screen tests: the app fixture, a virtual clock, a fresh session and
// page-view state, the in-process messaging library, a key window, the API stand-in
// answering every call with status 200, the upgrade stand-in offering no update, and
// recorded sounds, local notifications and opened URLs.
class ScreenEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;

    ScreenEnvironment();
    ~ScreenEnvironment();

    kit::InProcessChatManager& chat();
    // Runs what is due now (next-turn work, replies already in).
    void settle();
    // (refer_tag, page_tag, order_number) of each page view the API server received,
    // once `expected` have come in (or 5 s have passed).
    QList<QStringList> pageViews(int expected);

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinServer api;
    StandinServer upgrade;
    std::unique_ptr<kit::Window> window;
};

}  // namespace kt::test
