/*
 * Builds and tears down the app state the board tests share. The constructor starts the local
 * servers, points the settings at them, clears the shared objects and only then signs in. Once
 * showBoard has put the board on screen, tests call settle or waitFor to let answers arrive and
 * read the outcome through toasts, notices, dialogs and rowIds. The destructor takes the window
 * down before it resets shared state.
 */
#include "BoardEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAppInterface.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "MessageBoard/KTMessageBoard.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/location/LocationManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/net/HttpClient.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Toast.h"
#include "support/StandinCertificates.h"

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

BoardEnvironment::BoardEnvironment()
{
    const auto& certificates = TestCertificates::shared();
    // The account server speaks TLS with a test certificate, so the HTTP client has to know its CA
    // before the first request.
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    QVERIFY(api.listen());
    QVERIFY(communityServer.listen());
    QVERIFY2(account.listenTls(certificates), qPrintable(certificates.error()));
    api.setFallback([](const RecordedRequest&) { return Reply::json(QJsonObject{{"status", 200}}); });
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppChatQuorin", communityServer.url("/Interfaces/Appv27/").toString());
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    fixtures::installBoardAccountFixtures(account);
    // Comes after the overrides, so clients created from here on find the local addresses.
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    KTMessageBoard::resetClassState();
    kit::Messaging::sharedInstance().reset();
    bool loaded = false;
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    // Spins the event loop until the callback has set the flag, a local captured by reference. The
    // session values below are written once the secrets are in.
    QTRY_VERIFY(loaded);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setUuid(kMe);
    session.setAccess_token("token-0123456789");
    session.setChan_id("45");
    kit::UserDefaults::standard().set(KTUtility::getAppVersion(), "kRecordOldAppVersion");
    kit::Reachability::shared().setFake(true);
    kit::LocationManager::setSourceFactory([](QObject*) { return nullptr; });
    kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
    window = std::make_unique<kit::Window>();
    window->makeKeyAndVisible();
}

BoardEnvironment::~BoardEnvironment()
{
    // Goes first, since members outlive this body and the screens in the window would otherwise
    // still be alive while the shared objects are reset.
    window.reset();
    kit::LocationManager::setSourceFactory({});
    kit::Reachability::shared().clearFake();
    kit::Messaging::sharedInstance().reset();
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
}

KTMessageBoard* BoardEnvironment::showBoard()
{
    fixtures::installBoardFixtures(communityServer, data);
    board = new KTMessageBoard;
    nav = new KTNavigationController(board);
    tabs = new kit::TabBarController;
    tabs->setViewControllers({nav, new kit::ViewController});
    window->setRootViewController(tabs);
    settle();
    return board;
}

// Advancing by 0 runs timers due at the current virtual time without moving it. The real event
// loop then delivers queued events, and the second advance picks up work those events scheduled
// for now.
void BoardEnvironment::settle()
{
    clock.advance(0);
    QTest::qWait(0);
    clock.advance(0);
}

// The count is a total, not an increment: after one request on the path, waiting for the next
// takes 2.
void BoardEnvironment::waitFor(StandinServer& server, const QString& path, int count)
{
    // At least: a dropped connection may be tried once more by the network stack.
    QTRY_VERIFY(server.requests(path).size() >= count);
    // The answer travels back over loopback: wait until it, and every other one, has been
    // handled (a loaded machine takes a while).
    QVERIFY(waitForAnswers([this] { settle(); }));
}

kit::InProcessChatManager& BoardEnvironment::chat()
{
    return *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
}

QStringList BoardEnvironment::toasts(const QWidget* in) const
{
    QStringList texts;
    for (const kit::Toast* toast : in->findChildren<kit::Toast*>())
        texts << toast->text();
    return texts;
}

QStringList BoardEnvironment::notices() const
{
    QStringList texts;
    // Tags split the alerts: below kAlertViewButtonTagStart is a notice, at or above it a dialog,
    // so an alert shows up in exactly one of notices() and dialogs().
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (alert->tag() < KTAlertView::kAlertViewButtonTagStart)
            texts << alert->remindercontentText()->text();
    return texts;
}

QList<QPair<int, QString>> BoardEnvironment::dialogs() const
{
    QList<QPair<int, QString>> found;
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (alert->tag() >= KTAlertView::kAlertViewButtonTagStart)
            found.append({alert->tag(), alert->alertViewContentText()->text()});
    return found;
}

KTAlertView* BoardEnvironment::dialog(int tag) const
{
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (alert->tag() == tag)
            return alert;
    return nullptr;
}

QStringList BoardEnvironment::rowIds(const QList<std::shared_ptr<KTMessageTableItem>>& items) const
{
    QStringList ids;
    for (const auto& item : items)
        ids << item->postID();
    return ids;
}

// Newest first: boardPage(100, 3) gives ids 100, 99 and 98 by u100, u99 and u98, stamped 60, 120
// and 180 seconds before now. A count of 0 gives an empty array.
QJsonArray boardPage(int firstId, int count, double now)
{
    QJsonArray posts;
    for (int i = 0; i < count; ++i) {
        const int id = firstId - i;
        posts.append(fixtures::boardPost(QString::number(id), QStringLiteral("u%1").arg(id),
                                         qint64(now) - 60 * (i + 1), QStringLiteral("帖子 %1").arg(id)));
    }
    return posts;
}

}  // namespace kt::test
