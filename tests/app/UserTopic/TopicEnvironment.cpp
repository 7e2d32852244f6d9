/*
 * Builds and tears down the app state that topic screen tests run in. Construction starts the
 * three local servers, points the app's settings at them, clears shared objects left by earlier
 * code, and then signs a user in. Tests call show() before push(), back() or the waits, because
 * those work on the navigation controller it creates. Virtual time moves only when the clock is
 * advanced, so screen changes end in settle() to let pending work run.
 */
#include "TopicEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAppInterface.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Toast.h"
#include "kit/ui/ViewController.h"
#include "support/StandinCertificates.h"
#include "support/fixtures/BoardFixtures.h"

#include <QTest>

namespace kt::test {

namespace {

void dropClients()
{
    KTShared<KTAppInterface>::reset();
    KTShared<KTHotMessageInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
}

}  // namespace

TopicEnvironment::TopicEnvironment() : data(fixtures::topicFixtureData(kNow))
{
    // The account server alone speaks TLS, so its CA is registered with the HTTP client before
    // anything connects to it.
    const auto& certificates = TestCertificates::shared();
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    QVERIFY(api.listen());
    QVERIFY(communityServer.listen());
    QVERIFY2(account.listenTls(certificates), qPrintable(certificates.error()));
    // Requests to the API server without a route of their own get a bare success answer.
    api.setFallback([](const RecordedRequest&) { return Reply::json(QJsonObject{{"status", 200}}); });
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppChatQuorin", communityServer.url("/Interfaces/Appv27/").toString());
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    fixtures::installBoardAccountFixtures(account);
    fixtures::installTopicFixtures(communityServer, data);
    fixtures::installBoardFixtures(communityServer, fixtures::BoardData{});
    // Reset only after the addresses are overridden, so no client from an earlier test survives
    // into this one.
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::Messaging::sharedInstance().reset();
    // The callback writes to this local through a reference, so the wait below must finish before
    // the constructor goes on to fill in the session.
    bool loaded = false;
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    QTRY_VERIFY(loaded);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setUuid(kMe);
    session.setAccess_token("token-0123456789");
    session.setChan_id("45");
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), "kRecordOldAppVersion");
    kit::Reachability::shared().setFake(true);
    kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
    window = std::make_unique<kit::Window>();
    window->makeKeyAndVisible();
}

TopicEnvironment::~TopicEnvironment()
{
    // The window goes first, while the shared objects its screens may still use are in place.
    window.reset();
    kit::Reachability::shared().clearFake();
    kit::Messaging::sharedInstance().reset();
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
}

void TopicEnvironment::show(kit::ViewController* root)
{
    nav = new KTNavigationController(root);
    window->setRootViewController(nav);
    settle();
}

void TopicEnvironment::push(kit::ViewController* screen)
{
    nav->pushViewController(screen, true);
    // One virtual second covers the animated push.
    clock.advance(1);
    settle();
}

kit::ViewController* TopicEnvironment::top() const
{
    // Null until show() has run, and again if the controller is deleted, since nav is a QPointer.
    return nav ? nav->topViewController() : nullptr;
}

void TopicEnvironment::back()
{
    top()->navigationItem()->leftBarButtonItem()->trigger();
    clock.advance(1);
    settle();
}

void TopicEnvironment::settle()
{
    // The first pass fires timers already due, the event loop turn delivers Qt events, and the
    // second pass fires timers those events made due. Virtual time itself stays put.
    clock.advance(0);
    QTest::qWait(0);
    clock.advance(0);
}

// The count is a running total for the call, not the number since the last wait: after waiting for
// 1, the next request is awaited with 2.
void TopicEnvironment::waitFor(const char* call, int count)
{
    // At least: a dropped connection may be tried once more by the network stack.
    QTRY_VERIFY(communityServer.requests(community(call)).size() >= count);
    waitForAll();
}

void TopicEnvironment::waitForAll()
{
    QVERIFY(waitForAnswers([this] { settle(); }));
}

void TopicEnvironment::tap(kit::Button* button)
{
    QVERIFY(button);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
}

kit::InProcessChatManager& TopicEnvironment::chat()
{
    // The cast is unchecked and holds only while the installed chat manager is the in-process one.
    return *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
}

QStringList TopicEnvironment::toasts(const QWidget* in) const
{
    QStringList texts;
    for (const kit::Toast* toast : in->findChildren<kit::Toast*>())
        texts << toast->text();
    return texts;
}

QStringList TopicEnvironment::notices() const
{
    QStringList texts;
    // Alerts whose tag is at or above the button tag start are left out.
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (alert->tag() < KTAlertView::kAlertViewButtonTagStart)
            texts << alert->remindercontentText()->text();
    return texts;
}

}  // namespace kt::test
