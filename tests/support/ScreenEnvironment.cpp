#include "support/ScreenEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTUpdateAPP.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "UserLogin/KTUserLogin.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/media/SystemSound.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/LocalNotifications.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/UrlOpener.h"

#include <QJsonObject>
#include <QTest>

namespace kt::test {

ScreenEnvironment::ScreenEnvironment()
{
    QVERIFY(api.listen());
    api.setFallback([](const RecordedRequest&) { return Reply::json(QJsonObject{{"status", 200}}); });
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    QVERIFY(upgrade.listen());
    upgrade.setFallback([](const RecordedRequest&) { return Reply::json(QJsonObject{{"result", "no"}}); });
    kit::Settings::override("kKTAppUpgradeQuorin", upgrade.url("/").toString());
    kit::SystemSound::reset();
    kit::LocalNotifications::reset();
    kit::UrlOpener::setHandler([](const QUrl&) { return true; });
    kit::UrlOpener::clearOpened();
    freshAppState();
    // The base screen opens the log-in screen by name, as the app registers it at start.
    kit::ScreenFactory::registerClass("KTUserLogin", [] { return new KTUserLogin; });
    kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
    // The user has been through this version's first-run guide, so the board keeps them logged in.
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
    window = std::make_unique<kit::Window>();
    window->makeKeyAndVisible();
}

ScreenEnvironment::~ScreenEnvironment()
{
    window.reset();
    kit::Messaging::sharedInstance().reset();
    KTShared<KTAppInterface>::reset();
    KTShared<KTUpdateAPP>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::UrlOpener::setHandler(nullptr);
    kit::UrlOpener::clearOpened();
}

void freshAppState()
{
    KTShared<KTAppInterface>::reset();
    KTShared<KTUpdateAPP>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::Messaging::sharedInstance().reset();
    bool loaded = false;
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    QTRY_VERIFY(loaded);
}

kit::InProcessChatManager& ScreenEnvironment::chat()
{
    return *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
}

void ScreenEnvironment::settle()
{
    clock.advance(0);
    QTest::qWait(0);
    clock.advance(0);
}

QList<QStringList> ScreenEnvironment::pageViews(int expected)
{
    // The caller compares what came: a short list says more than a failed wait here.
    (void)QTest::qWaitFor([&] { return api.requests("/kestrum/vLog").size() >= expected; },
                          kt::test::kWaitMs);
    // Every record sent so far has arrived: none that came late is missed.
    waitForAnswers([this] { settle(); });
    QList<QStringList> views;
    for (const RecordedRequest& r : api.requests("/kestrum/vLog"))
        views << QStringList{r.queryValue("refer_tag"), r.queryValue("page_tag"),
                             r.queryValue("order_number")};
    return views;
}

}  // namespace kt::test
