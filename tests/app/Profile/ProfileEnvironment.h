#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/ProfileFixtures.h"

#include "kit/core/Clock.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class KTUserInfo;

namespace kt::test {

// A fresh app around the personal page: the app fixture, a virtual clock, the API stand-in
// (every call answered 200), the account stand-in with the profile fixtures, the in-process
// messaging library, a signed-in user "me" named "13800138000", and a window whose first
// tab is a navigation stack.
class ProfileEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;
    static constexpr auto kUsername = "13800138000";

    ProfileEnvironment();
    ~ProfileEnvironment();

    // Opens the page of `uuid` as the openers do: setUUID, then the push.
    KTUserInfo* open(const QString& uuid, bool notAllowChat = false);
    void settle();
    // Waits until the page has handled its answer (the loading view gone).
    void waitForAnswer(int requests, const QString& call);
    QList<RecordedRequest> requests(const QString& call) const;
    static QString path(const QString& call) { return QStringLiteral("/app/wifi/user/") + call; }
    kit::ViewController* top() const { return nav ? nav->topViewController() : nullptr; }
    bool loading() const;

    QStringList toasts() const;
    QStringList notices() const;

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinServer api;
    StandinServer account;
    std::shared_ptr<fixtures::ProfileData> data = std::make_shared<fixtures::ProfileData>();
    kit::InProcessChatManager* chat = nullptr;
    std::unique_ptr<kit::Window> window;
    QPointer<kit::TabBarController> tabs;
    QPointer<kit::NavigationController> nav;
};

}  // namespace kt::test
