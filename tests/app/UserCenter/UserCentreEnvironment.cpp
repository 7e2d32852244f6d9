/*
 * Extends the shop environment with a community server, a network that reports itself reachable,
 * and stub screens that can be opened by name. The server must be listening before its address is
 * written into the settings. The destructor undoes the changes to shared objects, which would
 * otherwise reach the next test.
 */
#include "UserCentreEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTHotMessageInterface.h"
#include "kit/core/Files.h"
#include "kit/core/Settings.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/Reachability.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"

#include <QTest>

namespace kt::test {

UserCentreEnvironment::UserCentreEnvironment()
{
    QVERIFY(communityServer.listen());
    communityServer.setFallback([](const RecordedRequest&) {
        return Reply::json(QJsonObject{{"status", 200}});
    });
    kit::Settings::override("kKTAppChatQuorin", communityServer.url("/Interfaces/Appv27/").toString());
    KTShared<KTHotMessageInterface>::reset();
    kit::Messaging::sharedInstance().reset();
    kit::Reachability::shared().setFake(true);
    kit::ImageLoader::sharedLoader().cache().setDirectory(app.home() + "/images");
    KTAccessNetInfo::shareKTAccessNetInfo().setUuid(kMe);
    for (const char* name :
         {"KTUserReleaseMessage", "KTMyCollection", "KTMyTopicViewController", "KTGetPackage",
          "KTUserCenterHelp", "KTDefriendListController", "KTAdviceFeedback", "KTAboutWe"}) {
        // A real screen registered earlier is left alone. Names stubbed here are remembered, so
        // the destructor unregisters those and no others.
        if (!kit::ScreenFactory::isRegistered(name)) {
            kit::ScreenFactory::registerStub(name);
            stubs << name;
        }
    }
}

UserCentreEnvironment::~UserCentreEnvironment()
{
    for (const QString& name : stubs)
        kit::ScreenFactory::unregisterClass(name);
    kit::ImageLoader::sharedLoader().cache().setDirectory({});
    kit::Reachability::shared().clearFake();
    kit::Messaging::sharedInstance().reset();
    KTShared<KTHotMessageInterface>::reset();
}

kit::ViewController* UserCentreEnvironment::top() const
{
    return nav ? nav->topViewController() : nullptr;
}

QString UserCentreEnvironment::topClass() const
{
    kit::ViewController* screen = top();
    return screen ? screen->className() : QString();
}

bool UserCentreEnvironment::waitForTop(const QString& name)
{
    // Gives up after 50 steps of 0.1, which is 5 seconds on the virtual clock, and stops early
    // once the class matches.
    for (int i = 0; i < 50 && topClass() != name; ++i)
        advance(0.1);
    return topClass() == name;
}

}  // namespace kt::test
