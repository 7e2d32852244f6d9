#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/ProfileFixtures.h"

#include <functional>
#include <memory>

class KTNavigationController;
namespace kit {
class ViewController;
class VirtualClock;
class Window;
}  // namespace kit

namespace gallery {

// Where the personal page and the profile editor are shown: the demo account signed in,
// the account stand-in with the profile fixtures and its pictures on loopback, and a
// window whose one tab holds a navigation controller, as the fourth tab does.
class ProfileStage {
    // First in, last out: the app's folders and defaults outlive the servers and the window.
    kit::VirtualClock& m_clock;
    kt::test::AppFixture m_fixture;

public:
    explicit ProfileStage(kit::VirtualClock& clock);
    ~ProfileStage();

    // False when a stand-in could not listen: the page renders nothing.
    bool ready() const { return m_ready; }
    kit::Window& window() { return *m_window; }

    // Pushes without animation and with the tab bar hidden, as the user centre pushes the
    // personal page (screens above it keep the bar hidden).
    void push(kit::ViewController* screen);
    // Lets loopback replies and the clock run until `done`, at most `milliseconds` of real time.
    void waitUntil(const std::function<bool()>& done, int milliseconds = 10000);

    kt::test::StandinServer account;
    kt::test::StandinServer pictures;
    std::shared_ptr<kt::test::fixtures::ProfileData> data =
        std::make_shared<kt::test::fixtures::ProfileData>();

private:
    std::unique_ptr<kit::Window> m_window;
    KTNavigationController* m_nav = nullptr;
    bool m_ready = false;
};

}  // namespace gallery
