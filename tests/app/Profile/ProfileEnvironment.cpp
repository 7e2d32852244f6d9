/*
 * Sets up and takes down a running app for the profile screen tests: two local servers for the API
 * and account services, an in-process chat manager, a logged-in session, and a window with tabs
 * and a navigation controller. The constructor points the settings at the servers before it drops
 * the shared clients, so that clients made afterwards start from the new addresses. Tests open a
 * profile page, wait for its account request to be answered, and then read the toasts and notices
 * in the window.
 */
#include "ProfileEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTAppInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "KTScreens.h"
#include "Profile/KTUserInfo.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Toast.h"
#include "support/StandinCertificates.h"
#include "support/TestWaits.h"

#include <QTest>

namespace kt::test {

namespace {

void dropClients()
{
    KTShared<KTAppInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
}

}  // namespace

ProfileEnvironment::ProfileEnvironment()
{
    const auto& certificates = TestCertificates::shared();
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    QVERIFY(api.listen());
    QVERIFY2(account.listenTls(certificates), qPrintable(certificates.error()));
    api.setFallback([](const RecordedRequest&) { return Reply::json(QJsonObject{{"status", 200}}); });
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    fixtures::installProfileFixtures(account, data);
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::Messaging::sharedInstance().reset();
    // Ownership moves to the messaging object, so chat keeps a plain pointer for the tests; it
    // must not be used once the destructor has reset messaging.
    auto manager = std::make_unique<kit::InProcessChatManager>();
    chat = manager.get();
    kit::Messaging::sharedInstance().install(std::move(manager));
    bool loaded = false;
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    QTRY_VERIFY(loaded);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setUuid("me");
    session.setUsername(kUsername);
    session.setAccess_token("token-0123456789");
    session.setNickname(QStringLiteral("我"));
    session.setChan_id("45");
    KTUtility::removeObjectForKey(kUsername);
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), "kRecordOldAppVersion");
    kit::Reachability::shared().setFake(true);
    kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
    KTRegisterScreens();
    window = std::make_unique<kit::Window>();
    window->makeKeyAndVisible();
    nav = new KTNavigationController(new kit::ViewController);
    tabs = new kit::TabBarController;
    tabs->setViewControllers({nav, new kit::ViewController});
    window->setRootViewController(tabs);
    settle();
}

ProfileEnvironment::~ProfileEnvironment()
{
    // Taken down first, so that the window's screens do not outlive the shared clients and session
    // reset below.
    window.reset();
    KTUtility::removeObjectForKey(kUsername);
    kit::Reachability::shared().clearFake();
    kit::Messaging::sharedInstance().reset();
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
}

KTUserInfo* ProfileEnvironment::open(const QString& uuid, bool notAllowChat)
{
    auto* page = new KTUserInfo;
    page->setUUID(uuid);
    if (notAllowChat)
        page->setIsNotAllowChat(true);
    nav->pushViewController(page, false);
    settle();
    return page;
}

// No time passes: advance(0) is called on both sides of the event processing so that work falling
// due at once is run, including work that the processed events have queued.
void ProfileEnvironment::settle()
{
    clock.advance(0);
    QTest::qWait(0);
    clock.advance(0);
}

bool ProfileEnvironment::loading() const
{
    for (KTAnimationView* view : window->findChildren<KTAnimationView*>())
        if (view->isVisibleTo(window.get()))
            return true;
    return false;
}

// count is the total of recorded requests for this call, not the number of new ones. A request can
// be recorded before the page has dealt with the reply, so the second wait runs until no loading
// animation is visible; settle() inside its condition keeps the app moving on each try.
void ProfileEnvironment::waitForAnswer(int count, const QString& call)
{
    QTRY_VERIFY_WITH_TIMEOUT(account.requests(path(call)).size() >= count, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT((settle(), !loading()), kWaitMs);
    settle();
}

QList<RecordedRequest> ProfileEnvironment::requests(const QString& call) const
{
    return account.requests(path(call));
}

QStringList ProfileEnvironment::toasts() const
{
    QStringList texts;
    for (const kit::Toast* toast : window->findChildren<kit::Toast*>())
        texts << toast->text();
    return texts;
}

QStringList ProfileEnvironment::notices() const
{
    QStringList texts;
    // Alerts whose tag reaches kAlertViewButtonTagStart are left out, as are those without a text
    // label, which also keeps the label pointer from being used when null.
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (alert->tag() < KTAlertView::kAlertViewButtonTagStart && alert->remindercontentText())
            texts << alert->remindercontentText()->text();
    return texts;
}

}  // namespace kt::test
