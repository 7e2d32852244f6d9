#include "support/ScreenEnvironment.h"

#include "AppDelegate.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTUpdateAPP.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "KTScreens.h"
#include "KTTabBarController.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "UserLogin/KTUserLogin.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/device/DeviceInfo.h"
#include "kit/device/RemoteNotifications.h"
#include "kit/media/SystemSound.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "kit/messaging/XmppStanza.h"
#include "kit/net/Reachability.h"
#include "kit/objectstore/ObjectStore.h"
#include "kit/pay/Alipay.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/ProsodyServer.h"
#include "support/StandinSet.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"
#include "support/fixtures/AppCoreFixtures.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTest>

using namespace kt::test;

// The fixtures are held by pointer so that a test gets new ones from init and cleanup can destroy
// them in an order of its own. The delegate belongs to the test object; the application is merely
// told about it.
class TestAppDelegate : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<StandinSet> servers;
    std::unique_ptr<AppDelegate> delegate;
    QStringList log;

    // The cast is unchecked, so this may be called only while the installed manager is the
    // in-process one. The test with a named server gets an XmppChatManager and therefore goes
    // through the base pointer instead.
    kit::InProcessChatManager& chat()
    {
        return *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
    }
    // Three rounds, because work run in one round may queue more for the next. The clock advances
    // by zero, so time on it stands still. A longer chain of callbacks needs another call or
    // settleUntil.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            clock->advance(0);
            kt::test::runPostedTurns(1);
        }
    }
    // Settles until `done` holds: for what comes over loopback, in what time it takes.
    bool settleUntil(const std::function<bool()>& done)
    {
        // The deadline runs on real time, not on the virtual clock, which would never reach it by
        // advancing zero.
        const QDeadlineTimer deadline(kt::test::kWaitMs);
        while (!done() && !deadline.hasExpired()) {
            settle();
            // Gives the sockets real time to deliver; settling alone could spin without anything
            // having arrived.
            QTest::qWait(10);
        }
        // Asked once more after the loop, so a condition that came true in the last round still
        // counts when the deadline has passed.
        return done();
    }
    // A fresh process: empty session state read back from the stores, as at a start.
    void freshProcess()
    {
        // Also used in the middle of a test, for a second start. Pointers into the old delegate,
        // such as its window, end here, and what the next start needs from the old process has to
        // be taken before.
        delegate.reset();
        kit::Application::sharedApplication().setDelegate(nullptr);
        freshAppState();
    }
    AppDelegate* launch(const QVariantMap& options = {})
    {
        // The delegate must be set before finishLaunching, which is what brings the launch to it.
        // The settling afterwards runs the work the launch posted, so callers can look at the
        // results at once. The returned pointer stays owned by the fixture and lasts until the
        // next reset or launch.
        delegate = std::make_unique<AppDelegate>();
        auto& application = kit::Application::sharedApplication();
        application.setDelegate(delegate.get());
        application.finishLaunching(options);
        settle();
        return delegate.get();
    }
    // Null when the root is not a navigation controller, has no screens, or starts with another
    // screen, so a test can check it directly. It needs a launched delegate, whose window it
    // reads.
    KTUserLogin* rootLogin()
    {
        auto* nav = qobject_cast<KTNavigationController*>(delegate->window()->rootViewController());
        return nav ? qobject_cast<KTUserLogin*>(nav->viewControllers().value(0)) : nullptr;
    }

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        clock = std::make_unique<kit::VirtualClock>(1'700'000'000);
        servers = std::make_unique<StandinSet>();
        QVERIFY(servers->isValid());
        fixtures::installApiFixtures(servers->api());
        fixtures::installUpgradeFixtures(servers->upgrade());
        kit::Settings::override("kKTReachabilityHost",
                                QStringLiteral("127.0.0.1:%1").arg(servers->api().port()));
        kit::RemoteNotifications::shared().reset();
        kit::ObjectStore::shared().reset();
        kit::WeChatPay::reset();
        kit::Alipay::reset();
        KTRegisterScreens();
        freshProcess();
        // Capturing starts last, after the set-up has had its say: tests count matching lines
        // exactly, and a line from the set-up would spoil the count.
        log.clear();
        kit::Log::setSink([this](const QString& line) { log << line; });
    }
    void cleanup()
    {
        // The sink writes into this object's list, so it is taken away before the tear-down can
        // log anything more.
        kit::Log::setSink(nullptr);
        delegate.reset();
        kit::Application::sharedApplication().setDelegate(nullptr);
        kit::Messaging::sharedInstance().reset();
        KTShared<KTAppInterface>::reset();
        KTShared<KTUpdateAPP>::reset();
        KTAccessNetInfo::resetShared();
        KTVlogSingleton::resetShared();
        // The shared objects that talk to the servers are reset before the servers go; the
        // application fixture, built first, goes last.
        servers.reset();
        clock.reset();
        app.reset();
    }

    void rootChoice_data()
    {
        QTest::addColumn<QString>("token");
        // The rows change one condition at a time. "tok-45678" has 9 characters and leads to the
        // log-in, "tok-456789" has 10 and leads to the tabs, but only if the recorded guide
        // version is the running one.
        QTest::addColumn<QString>("guideVersion");  // "this" = the running version
        QTest::addColumn<bool>("tabs");
        QTest::newRow("logged out") << "0"
                                    << "this" << false;
        QTest::newRow("9 characters") << "tok-45678"
                                      << "this" << false;
        QTest::newRow("10 characters, guide of this version") << "tok-456789"
                                                              << "this" << true;
        QTest::newRow("guide never left") << "tok-456789"
                                          << "" << false;
        QTest::newRow("guide of another version") << "tok-456789"
                                                  << "ios_0.9" << false;
    }
    void rootChoice()
    {
        QFETCH(QString, token);
        QFETCH(QString, guideVersion);
        QFETCH(bool, tabs);
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token(token);
        // An empty version leaves the key unset instead of storing an empty string, which is the
        // state of a guide that was never left.
        if (!guideVersion.isEmpty())
            KTUtility::setUserDefaults(guideVersion == u"this" ? KTUtility::getAppVersion() : guideVersion,
                                       "kRecordOldAppVersion");
        launch();
        auto* root = delegate->window()->rootViewController();
        QVERIFY(delegate->window()->isKeyWindow());
        if (tabs) {
            QVERIFY(qobject_cast<KTTabBarController*>(root));
        } else {
            QVERIFY(rootLogin());
            // A rejected token and an outdated guide end on the same log-in screen with the same
            // origin value, 1.
            QCOMPARE(rootLogin()->comeFrom(), 1u);
        }
        // Null in both outcomes, even when a tab screen is the root: after a start the tab screen
        // is found through the window, not through this accessor.
        QCOMPARE(delegate->tabBarController(), nullptr);
    }

    void startUpSetsUpServices()
    {
        // A badge other than zero beforehand, so that the zero below proves the launch cleared it.
        kit::Application::sharedApplication().setApplicationIconBadgeNumber(5);
        // Set before the launch, because the launch registers for pushes and the token is its
        // answer.
        kit::RemoteNotifications::shared().setToken(QByteArray::fromHex("0123456789abcdef0011223344556677"));
        launch();
        QCOMPARE(kit::Application::sharedApplication().applicationIconBadgeNumber(), 0);
        auto& push = kit::RemoteNotifications::shared();
        QCOMPARE(push.registeredTypes(), 7);
        QCOMPARE(push.registerCount(), 1);
        auto& messaging = kit::Messaging::sharedInstance();
        QCOMPARE(messaging.appKey(), kit::Settings::value("kKTIMAppKey"));
        QCOMPARE(messaging.apnsCertName(), QStringLiteral("apns_olvano_sandbox"));
        QVERIFY(messaging.isConsoleLogEnabled());
        QVERIFY(chat().isAutoFetchBuddyList());
        QVERIFY(chat().hasDelegate(delegate.get()));
        // Registering a second time must leave the delegate registered.
        delegate->registerImCloudNotification();
        QVERIFY(chat().hasDelegate(delegate.get()));
        QVERIFY(messaging.receivedEvents().contains("application_didFinishLaunchingWithOptions"));

        auto& store = kit::ObjectStore::shared();
        QVERIFY(store.isLocalDatastoreEnabled());
        QVERIFY(store.isConfigured());
        QVERIFY(store.defaultACL().publicReadAccess());
        QVERIFY(!store.defaultACL().publicWriteAccess());
        QCOMPARE(kit::WeChatPay::registeredAppId(), kit::Settings::value("kKTWeiXinPayAppID"));
        // The "network reachable" flag follows the probe.
        kit::Reachability::shared().setFake(false);
        // Both values are tried, so a flag stuck at either one fails.
        QVERIFY(!delegate->netWorkIsReachable());
        kit::Reachability::shared().setFake(true);
        QVERIFY(delegate->netWorkIsReachable());
        kit::Reachability::shared().clearFake();

        // The device token without its brackets, blanks kept; the log masks it, in either form.
        QTRY_VERIFY(!kit::UserDefaults::standard().string("device_token").isNull());
        // The 16 bytes are stored as four groups of eight hex digits with a blank between them,
        // not as the unbroken string they were made from.
        QCOMPARE(kit::UserDefaults::standard().string("device_token"),
                 QStringLiteral("01234567 89abcdef 00112233 44556677"));
        QCOMPARE(log.filter("deviceToken注册成功 : ***").size(), 1);
        // Logs the stored form itself, to show that masking covers the spelling with blanks as
        // well as the one in the registration message.
        KT_LOG(QStringLiteral("stored: ") + kit::UserDefaults::standard().string("device_token"));
        QCOMPARE(log.filter("stored: ***").size(), 1);
        QVERIFY2(log.filter("0123456789abcdef0011223344556677").isEmpty(), qPrintable(log.join('\n')));
        // A piece that spans a blank, so a token masked only in part would be noticed too.
        QVERIFY2(log.filter("89abcdef 00112233").isEmpty(), qPrintable(log.join('\n')));

        // The nine application events reach the messaging library.
        kit::Application::sharedApplication().setApplicationState(kit::Application::StateBackground);
        QVERIFY(messaging.receivedEvents().contains("applicationDidEnterBackground"));
        kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
        QVERIFY(messaging.receivedEvents().contains("applicationDidBecomeActive"));
    }

    void pushRegistrationFailureKeepsTheOldToken()
    {
        kit::UserDefaults::standard().set(QStringLiteral("old token"), "device_token");
        kit::RemoteNotifications::shared().setFailure("no push here");
        launch();
        // Waiting for the failure line comes first: until the failure has been handled, the old
        // token would be there anyway and the next comparison would prove nothing.
        QTRY_COMPARE(log.filter("deviceToken注册失败 : no push here").size(), 1);
        QCOMPARE(kit::UserDefaults::standard().string("device_token"), QStringLiteral("old token"));
    }

    void chatHistoryVersionCheck()
    {
        // Another version's history: everything goes, the version is stored.
        kit::UserDefaults::standard().set(QStringLiteral("0.1"), "kKTAppVersionKey");
        chat().receiveMessage(
            kit::InProcessChatManager::incoming("bob", "me", kit::MessageBody::text("old")));
        settle();
        // Makes sure there is a history to lose before the launch is expected to delete it.
        QCOMPARE(chat().conversations().size(), 1);
        launch();
        QVERIFY(chat().conversations().isEmpty());
        QCOMPARE(kit::UserDefaults::standard().string("kKTAppVersionKey"), kit::DeviceInfo::bundleVersion());

        // The same version again: the history is loaded and kept.
        auto store = chat().store();
        freshProcess();
        // The new manager gets the old one's store, so the second start sees the same history.
        // Bob's message went in the first launch, which makes the single conversation counted
        // below Carol's.
        kit::Messaging::sharedInstance().install(std::make_unique<kit::InProcessChatManager>(store));
        chat().receiveMessage(
            kit::InProcessChatManager::incoming("carol", "me", kit::MessageBody::text("new")));
        settle();
        launch();
        QCOMPARE(chat().conversations().size(), 1);
        QCOMPARE(kit::UserDefaults::standard().string("kKTAppVersionKey"), kit::DeviceInfo::bundleVersion());
    }

    void launchFromPushWhileLoggedOut()
    {
        const QVariantMap payload{{"aps", QVariantMap{{"alert", "新消息"}}}, {"f", "bob"}};
        launch({{UIApplicationLaunchOptionsRemoteNotificationKey, payload}});
        QVERIFY(rootLogin());
        // Without a log-in there is no chat tab to open, so the payload is parked in the defaults
        // until a tab screen appears.
        QCOMPARE(kit::UserDefaults::standard().object("apns_userInfo").toObject(),
                 QJsonObject::fromVariantMap(payload));
        // The first tab screen after the log-in opens on the chat tab.
        auto* tabs = new KTTabBarController;
        delegate->window()->setRootViewController(tabs);
        settle();
        QCOMPARE(tabs->selectedIndex(), 2);
        QVERIFY(tabs->isDirectJumpToIM());
        // The tab screen uses the parked payload up; otherwise a later one would jump to the chat
        // again.
        QVERIFY(kit::UserDefaults::standard().object("apns_userInfo").isUndefined());
    }

    void paymentUrls()
    {
        launch();
        auto& application = kit::Application::sharedApplication();
        QStringList codes;
        // Declared after the list its callback writes to, so the observer is destroyed first.
        QObject observer;
        kit::NotificationCenter::defaultCenter().addObserver(
            &observer, kKTWecharPay, [&codes](const kit::Notification& n) { codes << wecharPayCodeOf(n); });

        // Alipay's result reaches the pending payment, from the app's own scheme only.
        QJsonObject paid;
        kit::Alipay::payOrder("order-1", "kthotspot", [&paid](const QJsonObject& r) { paid = r; });
        // (Before the next turn, when the library would answer "not available" by itself.)
        for (const QString& scheme : QStringList{"otherapp", kit::Settings::value("kKTWeiXinPayAppID")})
            QVERIFY(application.handleOpenURL(kit::Alipay::resultUrl(scheme, {{"resultStatus", "6001"}})));
        // The URLs with a foreign scheme were accepted with true as well, so the return value
        // tells nothing; the untouched result shows that the payment is still pending.
        QVERIFY(paid.isEmpty());
        const QUrl alipay = kit::Alipay::resultUrl("kthotspot", {{"resultStatus", "9000"}});
        QCOMPARE(alipay.host(), QStringLiteral("safepay"));
        QVERIFY(application.handleOpenURL(alipay));
        settle();
        QCOMPARE(paid.value("resultStatus").toString(), QStringLiteral("9000"));
        // An Alipay result must not be announced as a WeChat one.
        QVERIFY(codes.isEmpty());

        // WeChat's answer is posted with its code as text.
        QVERIFY(application.handleOpenURL(kit::WeChatPay::resultUrl(-2)));
        settle();
        QCOMPARE(codes, QStringList{"-2"});
        // Any other URL is taken too, and posts nothing.
        QVERIFY(application.handleOpenURL(QUrl("kthotspot://elsewhere/x")));
        settle();
        QCOMPARE(codes.size(), 1);
    }

    void orientations()
    {
        launch();
        auto& application = kit::Application::sharedApplication();
        QCOMPARE(application.supportedInterfaceOrientationsForWindow(delegate->window()), 2);
        // The answer follows the flag at the time of the query: the same window goes from 2 to 30
        // without a new launch.
        delegate->setIsFullScreen(true);
        QCOMPARE(application.supportedInterfaceOrientationsForWindow(delegate->window()), 30);
    }

    void navigationTitleFont_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("pixels");
        QTest::newRow("320") << 320.0 << 18;
        QTest::newRow("375") << 375.0 << 19;
    }
    void navigationTitleFont()
    {
        QFETCH(double, width);
        QFETCH(int, pixels);
        // The width has to be in place before the controller is made, since the title size is
        // chosen by it: 320 gives 18 pixels, 375 gives 19. The height stays the same in both rows.
        // No launch is needed to fill the shared appearance.
        kit::Screen::mainScreen().setSize(QSizeF(width, 568));
        auto* navigation = new KTNavigationController(new kit::ViewController);
        navigation->loadViewIfNeeded();
        const auto& look = kit::NavigationBar::appearance();
        QCOMPARE(look.titleFont.pixelSize(), pixels);
        QCOMPARE(look.titleColor, QColor(Qt::white));
        QCOMPARE(look.tintColor, QColor(Qt::white));
        QVERIFY(!look.backgroundImage.isNull());
        delete navigation;
        kit::Screen::mainScreen().reset();
    }

    void loginStateDrivesTheProfileCache()
    {
        launch();
        // The notification carries only a yes or no; the cache takes the user's name from here, so
        // it is set first.
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid("kt_alice");
        auto& profiles = UserProfileManager::sharedInstance();
        postLoginStateChange(true);
        QCOMPARE(profiles.curusername(), QStringLiteral("kt_alice"));
        postLoginStateChange(false);
        QVERIFY(profiles.curusername().isEmpty());
        // While the library logs in by itself, a NO keeps the cache going.
        chat().setIsAutoLoginEnabled(true);
        postLoginStateChange(false);
        // The NO before this one had emptied the name, so finding it again shows that the cache is
        // started anew, not just left alone.
        QCOMPARE(profiles.curusername(), QStringLiteral("kt_alice"));
        chat().setIsAutoLoginEnabled(false);

        // The library's own log-in callbacks.
        QList<bool> states;
        QObject observer;
        kit::NotificationCenter::defaultCenter().addObserver(
            &observer, kKTLoginStateChange,
            [&states](const kit::Notification& n) { states << loginStateOf(n); });
        // The launch may have loaded the database already, so the log-in's own load is counted
        // from here.
        const int loads = chat().databaseLoads();
        chat().autoLogin("kt_alice", std::nullopt);
        settle();
        QCOMPARE(chat().databaseImports(), 1);
        QCOMPARE(chat().databaseLoads(), loads + 1);
        QCOMPARE(states, QList<bool>{false});
        chat().autoLogin("kt_alice", kit::ChatError{kit::ChatError::AuthenticationFailure, "bad"});
        settle();
        // The successful log-in accounts for the first false; the failed one adds two more.
        QCOMPARE(states, (QList<bool>{false, false, false}));
    }

    // Start-up of a logged-in user against the stand-in servers: the tab screen
    // authorises the phone and logs the messaging account in.
    void loggedInStartAuthorises()
    {
        fixtures::seedLoggedInUser();
        // The in-process manager must know the account before the launch, or the log-in that the
        // tab screen starts would have nothing to match.
        chat().addAccount(fixtures::kDemoImcloudid, "demo-im-password");
        launch();
        auto* tabs = qobject_cast<KTTabBarController*>(delegate->window()->rootViewController());
        QVERIFY(tabs);
        // The answer comes over loopback after launch has returned, hence the wait; once this
        // value is there, the next two are compared directly.
        QTRY_COMPARE(KTAccessNetInfo::shareKTAccessNetInfo().imcloudid(), QString(fixtures::kDemoImcloudid));
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().mobileMac(), QString(fixtures::kDemoMobileMac));
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().router_mac(), QString(fixtures::kDemoRouterMac));
        QVERIFY(settleUntil([this] { return chat().isLoggedIn(); }));
        QCOMPARE(chat().loginInfo()->value("username").toString(), QString(fixtures::kDemoImcloudid));
        QCOMPARE(UserProfileManager::sharedInstance().curusername(), QString(fixtures::kDemoImcloudid));
        const auto auth = servers->api().requests("/kestrum/auth2Internet");
        QVERIFY(!auth.isEmpty());
        QCOMPARE(auth.first().queryValue("token"), QString(fixtures::kSeededAccessToken));
        QVERIFY(log.filter(fixtures::kSeededAccessToken).isEmpty());
        QVERIFY(log.filter("demo-im-password").isEmpty());
    }

    // With a messaging server in the settings, the same start logs the session's
    // messaging user in on that server, and a peer's message brings the new-message alert.
    void loggedInStartChatsThroughTheNamedServer()
    {
        QString error;
        auto* server = ProsodyServer::shared(&error);
        QVERIFY2(server, qPrintable(error));
        const QString demo = fixtures::kDemoImcloudid;
        QVERIFY(server->registerUser(kit::XmppAddress::localPart(demo), fixtures::kDemoImPassword));
        // The server is shared, so the peer takes a fresh name and starts without earlier
        // conversations.
        const QString peerName = server->freshUser("peer");
        QVERIFY(server->registerUser(kit::XmppAddress::localPart(peerName), "pw-peer"));
        // Both overrides must precede the launch, which picks the kind of chat manager from them;
        // the cast after it confirms the choice.
        kit::Settings::override("kKTIMServer",
                                QStringLiteral("%1:%2").arg(server->host()).arg(server->port()));
        kit::Settings::override("kKTIMDomain", ProsodyServer::domain);

        QList<bool> states;
        QObject observer;
        kit::NotificationCenter::defaultCenter().addObserver(
            &observer, kKTLoginStateChange,
            [&states](const kit::Notification& n) { states << loginStateOf(n); });
        fixtures::seedLoggedInUser();
        launch();
        QVERIFY(dynamic_cast<kit::XmppChatManager*>(kit::Messaging::sharedInstance().chatManager()));
        // Looks for a true anywhere in the list, as the start may report a false before the log-in
        // succeeds.
        QVERIFY(settleUntil([&] { return states.contains(true); }));
        auto* chat = kit::Messaging::sharedInstance().chatManager();
        QCOMPARE(chat->loginInfo()->value("username").toString(), demo);

        // Clears earlier vibrations, so that a count above zero can be put down to the peer's
        // message.
        kit::SystemSound::reset();
        // The peer is a second complete client in the same process, with its own transport and its
        // own folder, so it shares neither connection nor files with the application's manager.
        kit::XmppChatManager peer(
            kit::XmppSettings{server->host(), server->port(), ProsodyServer::domain, "kthotspot", {}},
            std::make_unique<kit::StropheTransport>(), app->home() + "/peer");
        // Two layers: the outer one is empty until the callback has run, the inner one is empty
        // when the log-in had no error. Waiting checks the outer, the verdict the inner.
        std::optional<kit::OptionalError> loggedIn;
        peer.asyncLogin(peerName, "pw-peer",
                        [&](const QJsonObject&, const kit::OptionalError& e) { loggedIn = e; });
        QVERIFY(settleUntil([&] { return loggedIn.has_value(); }));
        QVERIFY(!*loggedIn);
        peer.asyncSendMessage(kit::Message::text(demo, "你好"), nullptr);
        QVERIFY(settleUntil([] { return kit::SystemSound::vibrations() > 0; }));
        QCOMPARE(chat->conversationForChatter(peerName, kit::MessageType::Chat)
                     ->latestMessage()
                     ->firstBody()
                     ->text(),
                 QStringLiteral("你好"));
        QVERIFY(log.filter(fixtures::kDemoImPassword).isEmpty());
    }
};

// Q_OBJECT stands in a source file here, so the generated moc code has to be included below, after
// the class is defined.
KT_TEST(TestAppDelegate)
#include "tst_AppDelegate.moc"
