#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/TopicFixtures.h"

#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/ui/Window.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class KTAlertView;
namespace kit {
class Button;
class NavigationController;
class TabBarController;
class ViewController;
}  // namespace kit

namespace kt::test {

// A fresh app for the topic screens: the app fixture, a virtual clock, the API,
// community and account stand-ins (the community one serving `data`), the in-process
// messaging library, a reachable network, a signed-in user "me", and a window for a
// navigation stack.
class TopicEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;
    static constexpr auto kMe = "me";

    TopicEnvironment();
    ~TopicEnvironment();

    // Shows `root` at the root of the navigation stack. The stand-ins serve the fixtures
    // from the start; a test replaces a route before or after.
    void show(kit::ViewController* root);
    // Pushes a screen over the stack and lets it load.
    void push(kit::ViewController* screen);
    // Runs next-turn work and what is due now.
    void settle();
    // Waits until `count` requests to the community call have arrived and every answer
    // has been handled (the stand-ins answer at once unless told to hold).
    void waitFor(const char* call, int count);
    void waitForAll();
    static void tap(kit::Button* button);
    // Taps the top screen's back item.
    void back();
    kit::ViewController* top() const;

    kit::InProcessChatManager& chat();
    QStringList toasts(const QWidget* in) const;
    QStringList notices() const;

    static QString community(const char* call) { return QStringLiteral("/Interfaces/Appv27/") + call; }
    QList<RecordedRequest> requests(const char* call) const
    {
        return communityServer.requests(community(call));
    }

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinServer api;
    StandinServer communityServer;
    StandinServer account;
    std::shared_ptr<fixtures::TopicData> data;
    std::unique_ptr<kit::Window> window;
    QPointer<kit::NavigationController> nav;
};

}  // namespace kt::test
