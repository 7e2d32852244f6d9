#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"

#include "kit/core/Clock.h"
#include "kit/core/UserDefaults.h"
#include "kit/location/PushedPositionSource.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class KTAlertView;
namespace kit {
class NavigationController;
class TabBarController;
class ViewController;
}  // namespace kit

namespace kt::test {

// A fresh app around the people lists: the app fixture, a virtual clock, the API stand-in
// (every call answered 200) and the account stand-in with the people fixtures, the
// in-process messaging library, a signed-in user "me" named "13800138000", location
// allowed with a position source the test pushes fixes into, and a window whose first tab
// is a navigation stack for the screen under test.
class PeopleEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;
    static constexpr auto kUsername = "13800138000";

    PeopleEnvironment();
    ~PeopleEnvironment();

    // Puts `screen` at the root of the first tab's navigation stack and shows it.
    void show(kit::ViewController* screen);
    // Pushes `screen` over what the stack shows.
    void push(kit::ViewController* screen);
    void settle();
    // Waits until `count` requests to `path` (under app/wifi/user/) have come in and their
    // answers have been handled.
    void waitFor(const QString& call, int count = 1);
    QList<RecordedRequest> requests(const QString& call) const;
    static QString path(const QString& call) { return QStringLiteral("/app/wifi/user/") + call; }

    QStringList toasts() const;
    QStringList notices() const;
    QStringList hints() const;

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinServer api;
    StandinServer account;
    std::unique_ptr<kit::Window> window;
    QPointer<kit::TabBarController> tabs;
    QPointer<kit::NavigationController> nav;
    QPointer<kit::PushedPositionSource> position;
    int authorization = 4;  // when in use
};

}  // namespace kt::test
