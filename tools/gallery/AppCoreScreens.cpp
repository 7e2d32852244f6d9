// The root tab screen with its four tabs, as start-up shows it to a logged-in user:
// the hotspot authorisation answered by in-process stand-ins, and unread chat messages
// on the chat tab's badge.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTUpdateAPP.h"
#include "KTScreens.h"
#include "KTTabBarController.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/fixtures/AppCoreFixtures.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace gallery {

namespace {

QImage rootTabScreen(kit::VirtualClock& clock, int unread)
{
    // Its own data folder and credential store: the page's session never touches the
    // user's own app data.
    kt::test::AppFixture fixture;
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock);
    kt::test::fixtures::seedLoggedInUser();
    kt::test::StandinServer api;
    kt::test::StandinServer upgrade;
    if (!api.listen() || !upgrade.listen())
        return {};
    kt::test::fixtures::installApiFixtures(api);
    kt::test::fixtures::installUpgradeFixtures(upgrade);
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppUpgradeQuorin", upgrade.url("/").toString());
    KTShared<KTAppInterface>::reset();
    KTShared<KTUpdateAPP>::reset();
    KTRegisterScreens();

    auto& messaging = kit::Messaging::sharedInstance();
    messaging.reset();
    auto* chat = static_cast<kit::InProcessChatManager*>(messaging.chatManager());
    for (int i = 0; i < unread; ++i)
        chat->receiveMessage(kit::InProcessChatManager::incoming(
            QStringLiteral("kt_13900139000"), QStringLiteral("kt_13800138000"),
            kit::MessageBody::text(QStringLiteral("你好"))));

    QImage image;
    {
        kit::Window window;
        window.setRootViewController(new KTTabBarController);
        window.makeKeyAndVisible();
        // Let the authorisation and the badge callbacks come in.
        settle(clock);
        image = renderWindow(window);
    }
    messaging.reset();
    KTShared<KTAppInterface>::reset();
    KTShared<KTUpdateAPP>::reset();
    KTAccessNetInfo::resetShared();
    return image;
}

const PageRegistrar appCoreScreens([] {
    return QList<Page>{
        {QStringLiteral("app-root-tabs"), [](kit::VirtualClock& clock) { return rootTabScreen(clock, 3); }},
        {QStringLiteral("app-root-tabs-99plus"),
         [](kit::VirtualClock& clock) { return rootTabScreen(clock, 120); }},
    };
});

}  // namespace

}  // namespace gallery
