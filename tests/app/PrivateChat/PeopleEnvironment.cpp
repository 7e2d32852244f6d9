/*
 * Builds and tears down the app state that tests of the people screens run in. The constructor
 * starts two local servers, points the app's settings at them, resets the shared objects, signs a
 * user in and opens a window. A test then calls show() and perhaps push(), triggers something, and
 * uses waitFor() before reading requests or on-screen texts. Much of this state is global, so the
 * destructor has to undo what would outlive the object.
 */
#include "PeopleEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAppInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "KTScreens.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/HUD.h"
#include "kit/ui/Label.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Toast.h"
#include "support/ScreenTexts.h"
#include "support/StandinCertificates.h"
#include "support/fixtures/PeopleFixtures.h"

#include <QTest>

namespace kt::test {

namespace {

// Runs at both ends of an environment, so that neither client is carried from one test into the
// next.
void dropClients()
{
    KTShared<KTAppInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
}

}  // namespace

PeopleEnvironment::PeopleEnvironment()
{
    const auto& certificates = TestCertificates::shared();
    // The account server speaks TLS with the test certificates, so their CA is registered before
    // any request is made.
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    QVERIFY(api.listen());
    QVERIFY2(account.listenTls(certificates), qPrintable(certificates.error()));
    api.setFallback([](const RecordedRequest&) { return Reply::json(QJsonObject{{"status", 200}}); });
    // The URLs can only be asked for once the servers listen. The clients are reset after these
    // overrides, not before.
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    fixtures::installPeopleFixtures(account);
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::Messaging::sharedInstance().reset();
    bool loaded = false;
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    // Loading reports back through a callback, so the session is filled in only after it has run.
    QTRY_VERIFY(loaded);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setUuid("me");
    session.setUsername(kUsername);
    session.setAccess_token("token-0123456789");
    session.setChan_id("45");
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), "kRecordOldAppVersion");
    kit::Reachability::shared().setFake(true);
    // The factory captures this and remembers the newest source, into which tests push positions.
    // The parent is passed on to the source, and the QPointer turns null once the source is
    // deleted.
    kit::LocationManager::setSourceFactory([this](QObject* parent) {
        auto* source = new kit::PushedPositionSource(parent);
        position = source;
        return source;
    });
    // Reads the member on each call, so a test can change authorization midway.
    kit::LocationManager::setAuthorizationProvider(
        [this] { return kit::LocationManager::AuthorizationStatus(authorization); });
    kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
    kit::Application::openSettingsRequests() = 0;
    KTRegisterScreens();
    window = std::make_unique<kit::Window>();
    window->makeKeyAndVisible();
}

PeopleEnvironment::~PeopleEnvironment()
{
    // The window goes first, so its screens are torn down while the session and providers still
    // exist. The two callbacks capture this and must be cleared before the object is gone.
    window.reset();
    kit::LocationManager::setSourceFactory({});
    kit::LocationManager::setAuthorizationProvider({});
    kit::Reachability::shared().clearFake();
    kit::Messaging::sharedInstance().reset();
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
}

void PeopleEnvironment::show(kit::ViewController* screen)
{
    nav = new KTNavigationController(screen);
    tabs = new kit::TabBarController;
    tabs->setViewControllers({nav, new kit::ViewController});
    window->setRootViewController(tabs);
    settle();
}

// Needs an earlier show(), which creates nav.
void PeopleEnvironment::push(kit::ViewController* screen)
{
    nav->pushViewController(screen, false);
    settle();
}

// Runs Qt's events between two clock steps of zero length, so work the events hand to the clock
// gets its turn while the virtual time stands still.
void PeopleEnvironment::settle()
{
    clock.advance(0);
    QTest::qWait(0);
    clock.advance(0);
}

QList<RecordedRequest> PeopleEnvironment::requests(const QString& call) const
{
    return account.requests(path(call));
}

// The count is a total over the recorded requests, not those since the last wait: to wait for a
// second call to the same path, pass 2.
void PeopleEnvironment::waitFor(const QString& call, int count)
{
    QTRY_VERIFY(account.requests(path(call)).size() >= count);
    // The answer travels back over loopback: until it has arrived and been handled.
    QVERIFY(kt::test::waitForAnswers([this] { settle(); }));
    settle();
}

QStringList PeopleEnvironment::toasts() const
{
    return toastTexts(window.get());
}

QStringList PeopleEnvironment::notices() const
{
    return noticeTexts(window.get());
}

QStringList PeopleEnvironment::hints() const
{
    return hintTexts(window.get());
}

}  // namespace kt::test
