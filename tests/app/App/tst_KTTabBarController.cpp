/*
 * Runs the main tab screen against a simulated API, upgrade server, chat service and clock, and
 * checks what it sends, stores and shows. Installing it as the window's root starts a chain: a
 * query for the device's MAC where none is known, then the hotspot authorisation, whose reply
 * fills the session and leads on to the chat log-in and the update check. Replies and session
 * values must therefore be in place before the screen is installed. The tests follow the chain
 * through counted requests, the shared session, recorded notifications and captured log lines.
 * Other tests send chat messages to the finished screen and check sounds, notices and tab changes.
 */
#include "support/ScreenEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTUtility.h"
#include "KTScreens.h"
#include "KTTabBarController.h"
#include "UserLogin/KTUserLogin.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "kit/media/SystemSound.h"
#include "kit/messaging/MessageBody.h"
#include "kit/ui/Application.h"
#include "kit/ui/HUD.h"
#include "kit/ui/LocalNotifications.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/UrlOpener.h"
#include "support/TestRegistry.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kt::test;

namespace {

// Twelve zeros stand for a MAC that is not known: mobileMac() gives this value when none was
// stored, and the authorisation sends it as pmac.
const QString kZeroMac = QStringLiteral("000000000000");

// Searches every window and all levels below it, so a dialog is found wherever it was attached.
// The pointers are borrowed, and a dialog leaves the result once it has really been removed.
QList<KTAlertView*> dialogs()
{
    QList<KTAlertView*> found;
    for (auto* window : kit::Application::sharedApplication().windows())
        found += window->findChildren<KTAlertView*>();
    return found;
}

// The authorisation reply with both dictionaries.
QJsonObject authReply(const QJsonValue& status, const QJsonObject& env, const QJsonObject& user)
{
    // The status is a QJsonValue so that tests can send it as a number, a text or a boolean, which
    // the screen must tell apart.
    return {{"status", status}, {"objlist", QJsonObject{{"env_info", env}, {"user_info", user}}}};
}

// Mixes numbers and texts on purpose of the checks: 3600 has to arrive in the session as "3600"
// and sex 2 as "2". The messaging ID and password match the account that messagingAccount()
// creates, so a log-in with them succeeds there.
QJsonObject fullUser()
{
    return {{"nickname", "小明"},
            {"online_expires", 3600},
            {"channel_expires", "2027-01-01"},
            {"channel_online", 1},
            {"channel_type", "vip"},
            {"channel_expires_date", "2027-01-01"},
            {"uuid", "u-1"},
            {"imcloudid", "im-alice"},
            {"imcloudpwd", "im-secret-pw"},
            {"avatar", "http://a/b"},
            {"sex", 2},
            {"birthday", "1990-01-01"}};
}

}  // namespace

class TestKTTabBarController : public QObject {
    Q_OBJECT
    std::unique_ptr<ScreenEnvironment> env;
    // Both notification handlers are registered under this object, and every test gets a new one.
    std::unique_ptr<QObject> observer;
    // One entry for each Wi-Fi status notification, true when it reported success. An empty list
    // means that none was posted, which the tests treat differently from a single false.
    QList<bool> wifiStates;
    // Log-in state changes in the order they were posted; {false, true} is a log-off followed by a
    // log-in.
    QList<bool> loginStates;
    // Every line logged during the test, searched both for messages that must be there and for
    // secrets that must not.
    QStringList log;

    // Runs due work and network replies until `done` holds (or the suite's bound passes).
    template <typename F>
    bool waitFor(F done)
    {
        // The limit is real time, not the simulated clock, since replies come in through the event
        // loop. The condition is tested before the first wait and once more after the last, so a
        // result that arrives in the final 10 ms still counts. A timeout only returns false;
        // callers that need the result wrap the call in QVERIFY.
        const QDeadlineTimer deadline(kt::test::kWaitMs);
        while (!done() && !deadline.hasExpired()) {
            env->settle();
            QTest::qWait(10);
        }
        return done();
    }
    // Lets every reply come in and be handled.
    void drain()
    {
        // QVERIFY leaves only this helper: a timeout marks the test as failed, but the caller
        // carries on. Tests also call it before checking that something did not happen, to give an
        // unwanted request time to show up.
        QVERIFY(waitForAnswers([this] { env->settle(); }));
    }
    // Takes the last part of the path: "auth2Internet" counts requests to /kestrum/auth2Internet,
    // from the start of the test.
    int requests(const char* call) { return env->api.requests(QStringLiteral("/kestrum/") + call).size(); }

    KTTabBarController* install()
    {
        // Making the controller the window's root is what starts its first run. On return the
        // answers may still be under way, so callers wait for the effect they need. The tests do
        // not delete the controller.
        auto* tabs = new KTTabBarController;
        env->window->setRootViewController(tabs);
        env->settle();
        return tabs;
    }
    // The tab screen after its first authorisation run has been answered.
    KTTabBarController* installAndAuthorise()
    {
        auto* tabs = install();
        // Waits until the request has gone out, and drain() then waits for its answer. A timeout
        // of this first wait does not fail the test by itself; the caller's own checks have to
        // notice.
        waitFor([this] { return requests("auth2Internet") >= 1; });
        drain();
        return tabs;
    }
    KTUserLogin* presentedLogin()
    {
        // Follows the chain of presented controllers from the root upwards. The log-in page is
        // looked for as the first page of a navigation controller; value(0) gives null for an
        // empty stack, so the cast is harmless there.
        for (auto* c = env->window->rootViewController(); c; c = c->presentedViewController())
            if (auto* nav = qobject_cast<KTNavigationController*>(c))
                if (auto* login = qobject_cast<KTUserLogin*>(nav->viewControllers().value(0)))
                    return login;
        return nullptr;
    }
    // A one-to-one message from `from`, or a group message into the group `from`.
    kit::MessagePtr message(const QString& from, kit::MessageType type = kit::MessageType::Chat,
                            kit::MessageBodyPtr body = kit::MessageBody::text("hi"))
    {
        // In a one-to-one message `from` is the sender and "me" the receiver. For any other type
        // `from` takes the receiver's place and the sender is "alice", so that a group can be
        // matched by its ID.
        if (type == kit::MessageType::Chat)
            return kit::InProcessChatManager::incoming(from, "me", body, {}, type);
        return kit::InProcessChatManager::incoming("alice", from, body, {}, type);
    }

private slots:
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        KTRegisterScreens();
        observer = std::make_unique<QObject>();
        wifiStates.clear();
        loginStates.clear();
        log.clear();
        // Both handlers are in place before a test creates the tab screen, so notifications from
        // its very first run are recorded too.
        auto& center = kit::NotificationCenter::defaultCenter();
        center.addObserver(observer.get(), kKTWifiStatusNotification, [this](const kit::Notification& n) {
            wifiStates << n.userInfo.value(kKTAuth2InternetSuccess).toBool();
        });
        center.addObserver(observer.get(), kKTLoginStateChange,
                           [this](const kit::Notification& n) { loginStates << loginStateOf(n); });
        // The sink writes into a member of this object, so cleanup() has to remove it again.
        kit::Log::setSink([this](const QString& line) { log << line; });
    }
    void cleanup()
    {
        // Goes in the reverse order of init(): the sink and the observer are gone before the
        // environment is torn down, and what the screens log while closing is not added to the
        // record.
        kit::Log::setSink(nullptr);
        observer.reset();
        env.reset();
    }

    // Checks the fixed layout of the tab screen: order, page classes, titles and look. Other tests
    // use these positions as plain numbers, 2 for the chat tab and 3 for the user centre.
    void fourTabs()
    {
        auto* tabs = install();
        const auto screens = tabs->viewControllers();
        QCOMPARE(screens.size(), 4);
        const QStringList roots{"KTMessageBoard", "KTUserTopic", "KTIMViewController", "KTUserCenter"};
        const QStringList titles{"热聊", "话题", "私聊", "我的"};
        for (int i = 0; i < 4; ++i) {
            auto* nav = qobject_cast<KTNavigationController*>(screens.at(i));
            QVERIFY(nav);
            // Compares the class by name and not by a cast, so a screen registered under that name
            // would pass as well.
            QCOMPARE(nav->viewControllers().value(0)->className(), roots.at(i));
            QCOMPARE(nav->viewControllers().value(0)->title(), titles.at(i));
            auto* item = nav->tabBarItem();
            // The icon has to keep its own colours, and only the title of the selected tab is
            // coloured, with RGB 91, 194, 164.
            QCOMPARE(item->image().renderingMode(), kit::Image::AlwaysOriginal);
            QVERIFY(!item->selectedImage().isNull());
            QCOMPARE(item->titleTextAttributes(kit::TabBarItem::StateSelected).color, QColor(91, 194, 164));
        }
        QCOMPARE(tabs->selectedIndex(), 0);
        QVERIFY(!tabs->isDirectJumpToIM());
        // The screen must have registered itself with the chat service by now, because the message
        // tests below reach it only through receiveMessage().
        QVERIFY(env->chat().hasDelegate(tabs));
    }

    void launchFromPushOpensChat()
    {
        // The stored push has to be there before install(), as the screen looks for it while
        // starting. It then opens the chat tab and removes the entry, so that the next start is an
        // ordinary one.
        kit::UserDefaults::standard().set(QJsonObject{{"aps", QJsonObject{{"alert", "hi"}}}},
                                          "apns_userInfo");
        auto* tabs = install();
        QCOMPARE(tabs->selectedIndex(), 2);
        QVERIFY(tabs->isDirectJumpToIM());
        QVERIFY(kit::UserDefaults::standard().object("apns_userInfo").isUndefined());
    }

    // --- new-message alerts ---

    void foregroundSoundWindow()
    {
        auto* tabs = installAndAuthorise();
        // Clears what was played while starting, so the counts below belong to the messages of
        // this test.
        kit::SystemSound::reset();
        env->chat().receiveMessage(message("bob"));
        env->settle();
        QCOMPARE(kit::SystemSound::vibrations(), 1);
        // How many sounds make up one alert is left open; the test only requires at least one, and
        // that a silenced message adds none.
        const int sounds = kit::SystemSound::played().size();
        QVERIFY(sounds >= 1);
        env->clock.advance(1);
        env->chat().receiveMessage(message("bob"));
        env->settle();
        QCOMPARE(kit::SystemSound::vibrations(), 1);
        QCOMPARE(kit::SystemSound::played().size(), sounds);
        QCOMPARE(log.filter("skip ringing & vibration").size(), 1);
        // Three seconds after the last sound it rings again.
        env->clock.advance(2);
        // The window runs from the last sound, not from the last message. The messages come at 0,
        // 1 and 3 s: the one at 1 s is silent, and the one at 3 s rings although only 2 s have
        // passed since the message before it.
        env->chat().receiveMessage(message("bob"));
        env->settle();
        QCOMPARE(kit::SystemSound::vibrations(), 2);
        // With the application in front a message makes a sound but schedules no notification and
        // does not change the tab.
        QVERIFY(kit::LocalNotifications::scheduledLocalNotifications().isEmpty());
        QCOMPARE(tabs->selectedIndex(), 0);
    }

    void backgroundNotificationsShareTheWindow()
    {
        // Front and background share one sound window of three seconds. The messages come at 0 s
        // in front and at 2, 4 and 6 s in the background. The last sound at 0 s silences the
        // notice at 2 s, the one at 4 s sounds, and that in turn silences the one at 6 s. Each
        // background message still gets its notice, so there are three, and only the middle one
        // has a sound.
        auto* tabs = installAndAuthorise();
        kit::SystemSound::reset();
        // A sound in front 2 s before silences the first notification too.
        env->chat().receiveMessage(message("bob"));
        env->settle();
        env->clock.advance(2);
        kit::Application::sharedApplication().setApplicationState(kit::Application::StateBackground);
        env->chat().receiveMessage(message("bob"));
        env->settle();
        env->clock.advance(2);
        env->chat().receiveMessage(message("carol"));
        env->settle();
        env->clock.advance(2);
        env->chat().receiveMessage(message("carol"));
        env->settle();
        const auto notes = kit::LocalNotifications::scheduledLocalNotifications();
        QCOMPARE(notes.size(), 3);
        QCOMPARE(notes.at(0).alertBody, QStringLiteral("您有一条新消息"));
        QCOMPARE(notes.at(0).alertAction, QStringLiteral("打开"));
        QVERIFY(notes.at(0).soundName.isEmpty());
        QCOMPARE(notes.at(1).soundName, kit::LocalNotification::defaultSoundName());
        QVERIFY(notes.at(2).soundName.isEmpty());
        // The notification carries the conversation and its type along; type 0 is the one-to-one
        // message that message() makes by default.
        QCOMPARE(notes.at(1).userInfo.value("ConversationChatter").toString(), QStringLiteral("carol"));
        QCOMPARE(notes.at(1).userInfo.value("MessageType").toInt(), 0);
        // The only vibration is the one from the message in front: in the background the sound
        // belongs to the notification itself.
        QCOMPARE(kit::SystemSound::vibrations(), 1);
        QCOMPARE(tabs->selectedIndex(), 2);
    }

    // On a desktop the background is a minimised window: a message then gets the notice
    // (once) and the chat tab; back in front, a message only rings.
    void minimisedWindowGetsTheNoticeAndTheChatTab()
    {
        auto* tabs = installAndAuthorise();
        auto& app = kit::Application::sharedApplication();
        // From here on the state comes from the real window, so minimising it must be enough to
        // count as background. Other tests set the state by hand.
        app.followSystemState();
        env->window->showMinimized();
        QCOMPARE(app.applicationState(), kit::Application::StateBackground);
        env->chat().receiveMessage(message("bob"));
        env->settle();
        QCOMPARE(tabs->selectedIndex(), 2);
        const auto notes = kit::LocalNotifications::scheduledLocalNotifications();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().alertBody, QStringLiteral("您有一条新消息"));

        env->window->showNormal();
        env->window->activateWindow();
        // Asks only that the application is no longer in the background, since whether the window
        // really gets the focus depends on the desktop.
        QVERIFY(app.applicationState() != kit::Application::StateBackground);
        // Five seconds take the next message past the sound window, so the missing notice cannot
        // be put down to a message that was skipped as too early.
        env->clock.advance(5);
        env->chat().receiveMessage(message("bob"));
        env->settle();
        QCOMPARE(kit::LocalNotifications::scheduledLocalNotifications().size(), 1);
        // The application object is shared, so the state is fixed by hand again before the next
        // test runs.
        app.setApplicationState(kit::Application::StateActive);
    }

    // The body types are 1 for text, 2 for an image and 5 for voice. Text is shown as it is, while
    // images and voice are named by a fixed word.
    void summaryNotification_data()
    {
        QTest::addColumn<int>("bodyType");
        QTest::addColumn<QString>("body");
        QTest::newRow("text") << 1 << "小明:你好";
        QTest::newRow("image") << 2 << "小明:图片";
        QTest::newRow("voice") << 5 << "小明:语音";
    }
    void summaryNotification()
    {
        QFETCH(int, bodyType);
        QFETCH(QString, body);
        installAndAuthorise();
        // Nickname and push options are set after the authorisation, not before it: the reply can
        // write the nickname, and a chat log-in sets the display style to 0.
        KTAccessNetInfo::shareKTAccessNetInfo().setNickname("小明");
        auto options = env->chat().pushNotificationOptions();
        // Style 1 makes the notice show a name and the content in place of the general text that
        // the tests above expect.
        options.displayStyle = 1;
        env->chat().updatePushOptions(options);
        kit::Application::sharedApplication().setApplicationState(kit::Application::StateBackground);
        // Builds the content for the row; a type other than 1 and 2 becomes a voice message.
        kit::MessageBodyPtr content = bodyType == 1 ? kit::MessageBody::text("你好")
                                      : bodyType == 2
                                          ? kit::MessageBody::image(QString(), QSizeF(10, 10))
                                          : kit::MessageBody::voice(kit::ChatVoice{QString(), QString(), 3});
        env->chat().receiveMessage(message("bob", kit::MessageType::Chat, content));
        env->settle();
        // value(0) gives an empty notification when none was scheduled, so a missing notice fails
        // the comparison instead of crashing.
        QCOMPARE(kit::LocalNotifications::scheduledLocalNotifications().value(0).alertBody, body);
    }

    void ignoredGroupAndCommandMessages()
    {
        installAndAuthorise();
        kit::SystemSound::reset();
        // A group on the ignored list must stay silent in both states: no vibration in front and
        // no notice in the background.
        env->chat().setIgnoredGroupIds({"group-1"});
        env->chat().receiveMessage(message("group-1", kit::MessageType::GroupChat));
        env->settle();
        QCOMPARE(kit::SystemSound::vibrations(), 0);
        kit::Application::sharedApplication().setApplicationState(kit::Application::StateBackground);
        env->chat().receiveMessage(message("group-1", kit::MessageType::GroupChat));
        env->settle();
        QVERIFY(kit::LocalNotifications::scheduledLocalNotifications().isEmpty());

        kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
        // Command messages arrive through a call of their own. They show a short hint in the
        // window but neither vibrate nor ring like a new message.
        env->chat().receiveCmdMessage(message("bob"));
        env->settle();
        auto* hint = kit::HUD::HUDForView(kit::Application::sharedApplication().delegateWindow());
        QVERIFY(hint);
        QCOMPARE(hint->labelText(), QStringLiteral("有透穿消息"));
        QCOMPARE(kit::SystemSound::vibrations(), 0);
    }

    // --- messaging account ---

    void messagingAccount_data()
    {
        // A row gives the account logged in beforehand, the error the log-off is to return (0 for
        // none), the number of log-offs and log-ins expected from the screen, and the state
        // changes it should post.
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<int>("logoffError");
        QTest::addColumn<int>("logoffs");
        QTest::addColumn<int>("logins");
        QTest::addColumn<QList<bool>>("states");
        QTest::newRow("no record: log in") << "" << 0 << 0 << 1 << QList<bool>{true};
        // The recorded account is the one the reply names, so the session on the chat service is
        // left alone and no state change is posted.
        QTest::newRow("same user: kept") << "im-alice" << 0 << 0 << 0 << QList<bool>{};
        QTest::newRow("other user: switch") << "im-bob" << 0 << 1 << 1 << QList<bool>{false, true};
        // An error saying that nobody is logged in counts as a finished log-off, since the wanted
        // state is reached, and the new account is logged in.
        QTest::newRow("other user, 1002: switch")
            << "im-bob" << int(kit::ChatError::NotLoggedIn) << 1 << 1 << QList<bool>{false, true};
        // With another error the old account may still be logged in. The new log-in is then not
        // tried, and no state change is posted.
        QTest::newRow("other user, log-off fails: stays off")
            << "im-bob" << int(kit::ChatError::ServerNotReachable) << 1 << 0 << QList<bool>{};
    }
    void messagingAccount()
    {
        QFETCH(QString, recorded);
        QFETCH(int, logoffError);
        QFETCH(int, logoffs);
        QFETCH(int, logins);
        QFETCH(QList<bool>, states);
        auto& chat = env->chat();
        chat.addAccount("im-alice", "im-secret-pw");
        if (!recorded.isEmpty()) {
            chat.addAccount(recorded, "pw-" + recorded);
            // Logs the old account in directly at the chat service, before the tab screen exists,
            // to play the part of an earlier run.
            chat.asyncLogin(recorded, "pw-" + recorded, [](const QJsonObject&, const kit::OptionalError&) {});
            env->settle();
        }
        if (logoffError)
            chat.setLogoffError(kit::ChatError{kit::ChatError::Code(logoffError), "logoff failed"});
        // Taken after the preparing log-in, so the difference counts only log-ins made by the
        // screen.
        const int loginsBefore = chat.loginCalls();
        env->api.on("/kestrum/auth2Internet", Reply::json(authReply(200, {{"chan_id", "45"}}, fullUser())));
        installAndAuthorise();
        // For rows that expect no log-in this is true at once. The count is therefore compared
        // again after drain(), which would catch a late one.
        QTRY_VERIFY(waitFor([&] { return chat.loginCalls() - loginsBefore == logins; }));
        drain();
        QCOMPARE(chat.logoffCalls().size(), logoffs);
        QCOMPARE(chat.loginCalls() - loginsBefore, logins);
        QCOMPARE(loginStates, states);
        if (logins) {
            QCOMPARE(chat.loginInfo().value_or(QJsonObject{}).value("username").toString(),
                     QStringLiteral("im-alice"));
            // After its own log-in the screen must have set the display style to 0 and switched
            // automatic log-in off.
            QCOMPARE(chat.pushNotificationOptions().displayStyle, 0);
            QVERIFY(!chat.isAutoLoginEnabled());
        }
        if (logoffError == int(kit::ChatError::ServerNotReachable))
            QCOMPARE(log.filter("imcloud logoff error : logoff failed").size(), 1);
        // The messaging password never reaches the log.
        QVERIFY(log.filter("im-secret-pw").isEmpty());
    }

    // --- hotspot authorisation ---

    void macQuery_data()
    {
        // A row holds the answer to the MAC query, whether an authorisation must follow, the pmac
        // it sends and the MAC stored afterwards. A clear refusal ends the flow, while a failed
        // transfer, an unreadable body or a useless MAC lets it go on with the stored one.
        QTest::addColumn<int>("kind");  // 0 JSON reply, 1 dropped connection, 2 non-JSON body
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("auths");
        QTest::addColumn<QString>("pmac");
        QTest::addColumn<QString>("storedMac");
        QTest::newRow("200 with mac")
            << 0 << QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"mac", "AABBCCDDEEFF"}}}} << 1
            << "AABBCCDDEEFF"
            << "AABBCCDDEEFF";
        // The MAC is brought to one form before it is stored and sent: colons removed, letters in
        // upper case, so a1:b2:c3:d4:e5:f6 becomes A1B2C3D4E5F6.
        QTest::newRow("status text 200, MAC with colons")
            << 0 << QJsonObject{{"status", "200"}, {"objlist", QJsonObject{{"mac", "a1:b2:c3:d4:e5:f6"}}}}
            << 1 << "A1B2C3D4E5F6"
            << "A1B2C3D4E5F6";
        QTest::newRow("500: nothing") << 0 << QJsonObject{{"status", 500}} << 0 << "" << kZeroMac;
        // Must not be cut down to 200: a fraction makes the status a different one, and the MAC in
        // the reply is ignored.
        QTest::newRow("200.5: nothing")
            << 0 << QJsonObject{{"status", 200.5}, {"objlist", QJsonObject{{"mac", "AABBCCDDEEFF"}}}} << 0
            << "" << kZeroMac;
        QTest::newRow("text 200.0: nothing")
            << 0 << QJsonObject{{"status", "200.0"}, {"objlist", QJsonObject{{"mac", "AABBCCDDEEFF"}}}} << 0
            << "" << kZeroMac;
        QTest::newRow("mac that is no MAC: stored MAC")
            << 0 << QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"mac", "A1"}}}} << 1 << kZeroMac
            << kZeroMac;
        QTest::newRow("mac \"(null)\": stored MAC")
            << 0 << QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"mac", "(null)"}}}} << 1 << kZeroMac
            << kZeroMac;
        // Written out, this number would have exactly twelve digits and look like a MAC. It is
        // refused because it did not come as text.
        QTest::newRow("mac as a number: stored MAC")
            << 0 << QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"mac", 112233445566.0}}}} << 1
            << kZeroMac << kZeroMac;
        // Valid JSON without a status counts as a refusal and stops the flow, unlike a broken
        // transfer, after which the authorisation still runs.
        QTest::newRow("no status: nothing")
            << 0 << QJsonObject{{"objlist", QJsonObject{{"mac", "A1"}}}} << 0 << "" << kZeroMac;
        QTest::newRow("200 without mac: stored MAC")
            << 0 << QJsonObject{{"status", 200}} << 1 << kZeroMac << kZeroMac;
        QTest::newRow("200 with null mac: stored MAC")
            << 0 << QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"mac", QJsonValue::Null}}}} << 1
            << kZeroMac << kZeroMac;
        QTest::newRow("200 with empty mac: stored MAC")
            << 0 << QJsonObject{{"status", 200}, {"objlist", QJsonObject{{"mac", ""}}}} << 1 << kZeroMac
            << kZeroMac;
        QTest::newRow("transfer fails: stored MAC") << 1 << QJsonObject{} << 1 << kZeroMac << kZeroMac;
        QTest::newRow("not JSON: stored MAC") << 2 << QJsonObject{} << 1 << kZeroMac << kZeroMac;
    }
    void macQuery()
    {
        QFETCH(int, kind);
        QFETCH(QJsonObject, reply);
        QFETCH(int, auths);
        QFETCH(QString, pmac);
        QFETCH(QString, storedMac);
        // The reply has to be prepared before install(), because the query goes out as soon as the
        // screen is shown.
        env->api.on("/kestrum/getMyDevMac", kind == 0   ? Reply::json(reply)
                                            : kind == 1 ? Reply::drop()
                                                        : Reply::text("<html>portal</html>"));
        install();
        waitFor([this] { return requests("getMyDevMac") == 1; });
        // There is nothing to wait for when no authorisation is expected; drain() then gives a
        // wrong one the time to appear before the count is checked.
        if (auths)
            QVERIFY(waitFor([this] { return requests("auth2Internet") == 1; }));
        drain();
        QCOMPARE(requests("auth2Internet"), auths);
        if (auths)
            QCOMPARE(env->api.requests("/kestrum/auth2Internet").value(0).queryValue("pmac"), pmac);
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().mobileMac(), storedMac);
        // No authorisation reply is prepared in this test, and no row may report a Wi-Fi state,
        // not even those that go on to authorise.
        QVERIFY(wifiStates.isEmpty());
    }

    void knownMacSkipsTheQuery()
    {
        // A real MAC in the session, unlike the twelve zeros, makes the screen skip the query and
        // authorise directly with it and the stored token.
        KTAccessNetInfo::shareKTAccessNetInfo().setMobileMac("112233445566");
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token("tok-1234567890");
        installAndAuthorise();
        QCOMPARE(requests("getMyDevMac"), 0);
        const auto auth = env->api.requests("/kestrum/auth2Internet").value(0);
        QCOMPARE(auth.queryValue("pmac"), QStringLiteral("112233445566"));
        QCOMPARE(auth.queryValue("token"), QStringLiteral("tok-1234567890"));
    }

    // Status 404 fills the session just as 200 does, and a status sent as text counts as much as a
    // number.
    void authorisationFillsSession_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::newRow("200") << QJsonValue(200);
        QTest::newRow("text 404") << QJsonValue("404");
    }
    void authorisationFillsSession()
    {
        QFETCH(QJsonValue, status);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setAccess_token("tok-1234567890");
        session.setUsername("13800138000");
        env->api.on(
            "/kestrum/auth2Internet",
            Reply::json(authReply(status, {{"chan_id", 12}, {"router_mac", "0A0B0C0D0E0F"}}, fullUser())));
        installAndAuthorise();
        // The channel came as the number 12 and is kept as text, like the other numeric fields
        // below.
        QCOMPARE(session.chan_id(), QStringLiteral("12"));
        QCOMPARE(session.router_mac(), QStringLiteral("0A0B0C0D0E0F"));
        QCOMPARE(session.nickname(), QStringLiteral("小明"));
        QCOMPARE(session.online_expires(), QStringLiteral("3600"));
        QCOMPARE(session.channel_online(), QStringLiteral("1"));
        QCOMPARE(session.channel_type(), QStringLiteral("vip"));
        QCOMPARE(session.imcloudid(), QStringLiteral("im-alice"));
        QCOMPARE(session.imcloudpwd(), QStringLiteral("im-secret-pw"));
        QCOMPARE(session.sex(), QStringLiteral("2"));
        QCOMPARE(session.birthday(), QStringLiteral("1990-01-01"));
        // Never written by the authorisation.
        QCOMPARE(session.access_token(), QStringLiteral("tok-1234567890"));
        QCOMPARE(session.username(), QStringLiteral("13800138000"));
        // Written for channel 12. The rows of routerMacAndChannel() show which channels leave this
        // entry unset.
        QCOMPARE(kit::UserDefaults::standard().string("kRecordShowPackage"), QStringLiteral("1"));
        // A successful authorisation posts one success notice and asks the upgrade server once.
        QCOMPARE(wifiStates, QList<bool>{true});
        QCOMPARE(env->upgrade.requests("/upgrade.php").size(), 1);
        QVERIFY(log.filter("im-secret-pw").isEmpty());
        QVERIFY(log.filter("tok-1234567890").isEmpty());
    }

    // A value no text field can hold is skipped: the session keeps what it had and the
    // log stays small. A reply nested past the limit is malformed as a whole.
    void hostileFieldValues_data()
    {
        // Each row puts one unsuitable value into every field of the reply. The second column says
        // whether it spoils the whole reply or just the fields.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("malformed");
        // Wraps a text in the given number of arrays; 2 levels give [["x"]].
        const auto nested = [](int levels) {
            return kit::parseJson(QByteArray(levels, '[') + "\"x\"" + QByteArray(levels, ']'));
        };
        QTest::newRow("dictionary") << QJsonValue(QJsonObject{{"a", "b"}}) << false;
        QTest::newRow("60 levels") << nested(60) << false;
        // 100 << 10 is 102,400 characters: still a text, but too long for a session field to take.
        QTest::newRow("100 KB text") << QJsonValue(QString(100 << 10, u'x')) << false;
        QTest::newRow("1,000 levels") << nested(1000) << true;
    }
    void hostileFieldValues()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, malformed);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setAccess_token("tok-1234567890");
        // Old values are stored first, so that a field left alone can be told from one that was
        // cleared or overwritten.
        session.setChan_id("44");
        session.setRouter_mac("AAAAAAAAAAAA");
        session.setNickname("老王");
        session.setUuid("u-0");
        session.setImcloudid("im-old");
        session.setImcloudpwd("im-old-pw");
        session.setAvatar("http://a/old");
        // Keeps the keys of a complete reply and replaces every value, so no field escapes the
        // check.
        QJsonObject user = fullUser();
        for (auto it = user.begin(); it != user.end(); ++it)
            it.value() = value;
        env->api.on("/kestrum/auth2Internet",
                    Reply::json(authReply(200, {{"chan_id", value}, {"router_mac", value}}, user)));
        installAndAuthorise();
        // A reply of a megabyte can take longer than the usual drain on a busy machine.
        if (!malformed)
            QVERIFY(waitFor([this] { return !wifiStates.isEmpty(); }));
        // Unsuitable fields do not make the authorisation fail: it still reports success once. A
        // malformed reply reports nothing, which is why there is no wait for it above.
        QCOMPARE(wifiStates, malformed ? QList<bool>{} : QList<bool>{true});
        QCOMPARE(session.chan_id(), QStringLiteral("44"));
        QCOMPARE(session.router_mac(), QStringLiteral("AAAAAAAAAAAA"));
        QCOMPARE(session.nickname(), QStringLiteral("老王"));
        QCOMPARE(session.uuid(), QStringLiteral("u-0"));
        QCOMPARE(session.imcloudid(), QStringLiteral("im-old"));
        QCOMPARE(session.imcloudpwd(), QStringLiteral("im-old-pw"));
        QCOMPARE(session.avatar(), QStringLiteral("http://a/old"));
        // A line may be at most a little longer than one shortened value, here under twice the
        // limit of kit::describe. The failure message is cut to 200 characters for the same
        // reason. std::as_const keeps the loop from detaching the shared list.
        for (const QString& line : std::as_const(log))
            QVERIFY2(line.size() < 2 * kit::kDescribeMaxLength, qPrintable(line.left(200)));
    }

    // A row gives the env_info part of the reply, then the router MAC, the channel and the package
    // entry expected afterwards. Before the run the session holds "AAAAAAAAAAAA" and channel 44,
    // so these values in a row mean that nothing was taken over.
    void routerMacAndChannel_data()
    {
        QTest::addColumn<QJsonObject>("envInfo");
        QTest::addColumn<QString>("routerMac");
        QTest::addColumn<QString>("chanId");
        QTest::addColumn<QString>("showPackage");
        // Channel 45 leaves the package entry unset, both as the number here and as text in the
        // next row, while channel 7 further down sets it to "1".
        QTest::newRow("12 characters stored")
            << QJsonObject{{"chan_id", 45}, {"router_mac", "0A0B0C0D0E0F"}} << "0A0B0C0D0E0F"
            << "45" << QString();
        QTest::newRow("11 characters kept out")
            << QJsonObject{{"chan_id", "45"}, {"router_mac", "0A0B0C0D0E0"}} << "AAAAAAAAAAAA"
            << "45" << QString();
        QTest::newRow("missing router_mac") << QJsonObject{{"chan_id", "7"}} << "AAAAAAAAAAAA"
                                            << "7"
                                            << "1";
        // Without a channel in the reply the old 44 stays, and it is not used to decide about
        // packages: the entry remains unset.
        QTest::newRow("missing channel: nothing about packages")
            << QJsonObject{{"router_mac", QJsonValue::Null}} << "AAAAAAAAAAAA"
            << "44" << QString();
        QTest::newRow("null channel") << QJsonObject{{"chan_id", QJsonValue::Null}} << "AAAAAAAAAAAA"
                                      << "44" << QString();
    }
    void routerMacAndChannel()
    {
        QFETCH(QJsonObject, envInfo);
        QFETCH(QString, routerMac);
        QFETCH(QString, chanId);
        QFETCH(QString, showPackage);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setRouter_mac("AAAAAAAAAAAA");
        session.setChan_id("44");
        session.setNickname("老王");
        QJsonObject user = fullUser();
        // One field is null and another is absent, to cover both ways a value can be missing.
        user["nickname"] = QJsonValue::Null;
        user.remove("avatar");
        env->api.on("/kestrum/auth2Internet", Reply::json(authReply(200, envInfo, user)));
        installAndAuthorise();
        QCOMPARE(session.router_mac(), routerMac);
        QCOMPARE(session.chan_id(), chanId);
        // An entry that was not written compares equal to the empty QString of the row.
        QCOMPARE(kit::UserDefaults::standard().string("kRecordShowPackage"), showPackage);
        // Missing and null fields leave the session as it was.
        QCOMPARE(session.nickname(), QStringLiteral("老王"));
        // No avatar was stored beforehand, so the check is only that a missing value has not
        // become a text such as "(null)".
        QVERIFY(session.avatar() != u"(null)" && session.avatar() != u"<null>");
    }

    // The environment query nothing calls: a channel, and a router MAC only when it is a
    // whole one (the store refuses the all-zero stand-in for a short one).
    void environmentQuery_data()
    {
        // The expected values follow the same rule as in the authorisation: a router MAC of 11
        // characters leaves "AAAAAAAAAAAA" in place, and a missing channel leaves 44.
        QTest::addColumn<QJsonObject>("objlist");
        QTest::addColumn<QString>("routerMac");
        QTest::addColumn<QString>("chanId");
        QTest::newRow("whole MAC") << QJsonObject{{"chan_id", 9}, {"router_mac", "0A0B0C0D0E0F"}}
                                   << "0A0B0C0D0E0F"
                                   << "9";
        QTest::newRow("short MAC") << QJsonObject{{"chan_id", "9"}, {"router_mac", "0A0B0C0D0E0"}}
                                   << "AAAAAAAAAAAA"
                                   << "9";
        QTest::newRow("no channel") << QJsonObject{{"router_mac", "0A0B0C0D0E0F"}} << "0A0B0C0D0E0F"
                                    << "44";
    }
    void environmentQuery()
    {
        QFETCH(QJsonObject, objlist);
        QFETCH(QString, routerMac);
        QFETCH(QString, chanId);
        auto* tabs = installAndAuthorise();
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // Set after the first authorisation, whose reply could otherwise change them. The recorded
        // states are cleared as well, so that only the answer to getEnvInfo() counts below.
        session.setRouter_mac("AAAAAAAAAAAA");
        session.setChan_id("44");
        wifiStates.clear();
        env->api.on("/kestrum/envInfo", Reply::json(QJsonObject{{"status", 200}, {"objlist", objlist}}));

        tabs->getEnvInfo();
        QVERIFY(waitFor([this] { return !wifiStates.isEmpty(); }));
        QCOMPARE(requests("envInfo"), 1);
        QCOMPARE(session.router_mac(), routerMac);
        QCOMPARE(session.chan_id(), chanId);
        // Success is reported once in every row, even when the MAC was too short or the channel
        // was missing.
        QCOMPARE(wifiStates, QList<bool>{true});
    }

    // These replies can neither be used nor taken as a refusal. Only the dropped connection
    // reports a failed Wi-Fi state; the other rows report nothing.
    void unusableAuthorisationReplies_data()
    {
        QTest::addColumn<int>("kind");  // 0 JSON, 1 dropped, 2 not JSON
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QList<bool>>("wifi");
        QTest::newRow("transfer fails") << 1 << QJsonObject{} << QList<bool>{false};
        QTest::newRow("not JSON") << 2 << QJsonObject{} << QList<bool>{};
        QTest::newRow("200 without objlist") << 0 << QJsonObject{{"status", 200}} << QList<bool>{};
        // 404 would normally fill the session, but here objlist is an array and not a dictionary,
        // so there is nothing to read from it.
        QTest::newRow("404 with a list")
            << 0 << QJsonObject{{"status", 404}, {"objlist", QJsonArray{}}} << QList<bool>{};
    }
    // A status is 200 or 404 only when it is exactly that number or its text: anything
    // else is a refusal, which forces a new log-in and fills nothing.
    void nearlySuccessfulStatusesAreRefusals_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::newRow("200.5") << QJsonValue(200.5);
        QTest::newRow("404.5") << QJsonValue(404.5);
        QTest::newRow("text 200.5") << QJsonValue("200.5");
        QTest::newRow("text 200abc") << QJsonValue("200abc");
        // QString::toInt() skips blanks around a number, so this row fails if the text is
        // converted instead of being compared exactly.
        QTest::newRow("text with blank") << QJsonValue(" 200");
        QTest::newRow("true") << QJsonValue(true);
    }
    void nearlySuccessfulStatusesAreRefusals()
    {
        QFETCH(QJsonValue, status);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        session.setAccess_token("tok-1234567890");
        session.setNickname("老王");
        env->api.on(
            "/kestrum/auth2Internet",
            Reply::json(authReply(status, {{"chan_id", 12}, {"router_mac", "0A0B0C0D0E0F"}}, fullUser())));
        // Waits for the log-in screen itself, since that is the last visible effect of a refusal.
        install();
        QVERIFY(waitFor([this] { return presentedLogin() != nullptr; }));
        // "0" is the value of a token that has been reset. The nickname stays although the reply
        // carried a complete user_info, which shows that nothing was read from it.
        QCOMPARE(session.access_token(), QStringLiteral("0"));
        QCOMPARE(session.nickname(), QStringLiteral("老王"));
        QVERIFY(wifiStates.isEmpty());
    }
    void unusableAuthorisationReplies()
    {
        QFETCH(int, kind);
        QFETCH(QJsonObject, reply);
        QFETCH(QList<bool>, wifi);
        env->api.on("/kestrum/auth2Internet", kind == 0   ? Reply::json(reply)
                                              : kind == 1 ? Reply::drop()
                                                          : Reply::text("<html/>"));
        installAndAuthorise();
        QCOMPARE(wifiStates, wifi);
        // An unusable reply must not throw the user out: no log-in screen, and also no update
        // check and no chat log-in, which follow a successful authorisation.
        QVERIFY(!presentedLogin());
        QCOMPARE(env->upgrade.requests("/upgrade.php").size(), 0);
        QCOMPARE(env->chat().loginCalls(), 0);
    }

    void refusedTokenForcesLogin()
    {
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // Token and messaging password get real values first, so that their reset to "0" can be
        // seen.
        session.setAccess_token("tok-1234567890");
        session.setImcloudpwd("pw-123456");
        env->api.on("/kestrum/auth2Internet", Reply::json(QJsonObject{{"status", 403}}));
        auto* tabs = install();
        // Leaves the first tab before the refusal arrives, so that a jump back to it would be
        // noticed below.
        tabs->setSelectedIndex(3);
        QVERIFY(waitFor([this] { return presentedLogin() != nullptr; }));
        QCOMPARE(presentedLogin()->comeFrom(), 0u);
        QCOMPARE(session.access_token(), QStringLiteral("0"));
        QCOMPARE(session.imcloudpwd(), QStringLiteral("0"));
        // Exactly one log-off from the chat service, made with the argument true, and one posted
        // change to logged out.
        QCOMPARE(env->chat().logoffCalls(), QList<bool>{true});
        QCOMPARE(loginStates, QList<bool>{false});
        // Unlike the base screen's new log-in, the tab stays.
        QCOMPARE(tabs->selectedIndex(), 3);

        // A second refusal while the log-in screen is up only resets the session.
        session.setAccess_token("tok-other-123");
        // This notification makes the tab screen authorise again, which brings a second refusal
        // while the log-in screen is still up.
        kit::NotificationCenter::defaultCenter().post(kKTAuth2InternetNotification);
        QVERIFY(waitFor([this] { return requests("auth2Internet") == 2; }));
        drain();
        QCOMPARE(session.access_token(), QStringLiteral("0"));
        QCOMPARE(env->chat().logoffCalls().size(), 1);
        QCOMPARE(loginStates.size(), 1);
        // Counts the controllers presented above the tab screen. More than one would mean that a
        // second log-in screen was stacked on the first.
        int logins = 0;
        for (auto* c = env->window->rootViewController(); c; c = c->presentedViewController())
            logins += c != tabs;
        QCOMPARE(logins, 1);
    }

    void becomingActive()
    {
        auto* tabs = installAndAuthorise();
        Q_UNUSED(tabs);
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // Adds up both requests, because the flow starts with either one, depending on whether a
        // MAC is stored.
        const int before = requests("getMyDevMac") + requests("auth2Internet");
        auto activate = [] {
            auto& app = kit::Application::sharedApplication();
            // Goes through the inactive state first, so that becoming active is a real change even
            // if the application was active already.
            app.setApplicationState(kit::Application::StateInactive);
            app.setApplicationState(kit::Application::StateActive);
        };
        // Null on a machine without a usable address. The checks that need a real address are then
        // left out, and the others still run.
        const QString current = KTUtility::getIPAddress();
        // The same address as stored: nothing is sent.
        session.setNetworkIPAddress(current.isNull() ? QStringLiteral("") : current);
        if (!current.isNull()) {
            activate();
            drain();
            QCOMPARE(requests("getMyDevMac") + requests("auth2Internet"), before);
        }
        // Another address, but the log-in screen is up: nothing either.
        session.setNetworkIPAddress("10.9.9.9");
        // The changed address alone would start the flow; this flag must hold it back for as long
        // as the log-in screen is open.
        session.setIsInUserLogin(true);
        activate();
        drain();
        QCOMPARE(requests("getMyDevMac") + requests("auth2Internet"), before);
        // Another address: the flow runs and the new address is kept.
        session.setIsInUserLogin(false);
        activate();
        // The first authorisation came from the installation, so a count above 1 proves that
        // becoming active started another.
        QVERIFY(waitFor([&] { return requests("auth2Internet") > 1; }));
        if (!current.isNull())
            QCOMPARE(session.networkIPAddress(), current);
    }

    // --- update prompt ---

    void updatePrompt_data()
    {
        // Tag 0 means no prompt, 8005 an optional update and 8006 a required one. The button
        // column holds the index that starts the update: 1, the confirm button, when the update is
        // optional, and 0, the cancel button, when it is required. An empty last column means that
        // no address may be opened.
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("updateButton");
        QTest::addColumn<QString>("opened");
        QTest::newRow("not ok: no prompt")
            << QJsonObject{{"result", "no"}, {"download_url1", "http://x/"}} << 0 << 0 << "";
        QTest::newRow("optional") << QJsonObject{{"result", "ok"},
                                                 {"type", "recommend"},
                                                 {"statement", "新版本"},
                                                 {"download_url1", "https://dl.example/app"}}
                                  << 8005 << 1 << "https://dl.example/app";
        QTest::newRow("required") << QJsonObject{{"result", "ok"},
                                                 {"type", "force"},
                                                 {"statement", "必须更新"},
                                                 {"download_url1", "http://dl.example/app"}}
                                  << 8006 << 0 << "http://dl.example/app";
        // The prompt appears here too, but pressing the button opens nothing: the rows accept http
        // and https addresses and reject a file address and a custom scheme.
        QTest::newRow("required, file address not opened")
            << QJsonObject{{"result", "ok"}, {"type", "force"}, {"download_url1", "file:///etc/passwd"}}
            << 8006 << 0 << "";
        QTest::newRow("optional, custom scheme not opened")
            << QJsonObject{{"result", "ok"}, {"type", "recommend"}, {"download_url1", "itms-services://?x"}}
            << 8005 << 1 << "";
    }
    void updatePrompt()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, tag);
        QFETCH(int, updateButton);
        QFETCH(QString, opened);
        env->upgrade.on("/upgrade.php", Reply::json(reply));
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token("tok-1234567890");
        // The update check follows a successful authorisation, so a complete reply is needed to
        // get as far as the prompt.
        env->api.on("/kestrum/auth2Internet", Reply::json(authReply(200, {{"chan_id", "45"}}, fullUser())));
        auto* tabs = installAndAuthorise();
        QVERIFY(waitFor([this] { return env->upgrade.requests("/upgrade.php").size() == 1; }));
        drain();
        const auto shown = dialogs();
        if (!tag) {
            QVERIFY(shown.isEmpty());
            return;
        }
        QCOMPARE(shown.size(), 1);
        KTAlertView* dialog = shown.first();
        QCOMPARE(dialog->tag(), tag);
        QCOMPARE(dialog->alertViewTitle()->text(), QStringLiteral("版本更新"));
        // Two rows send no statement; the dialog then shows whatever kit::describe makes of the
        // missing value.
        QCOMPARE(dialog->alertViewContentText()->text(), kit::describe(reply.value("statement")));
        QCOMPARE(updateButton ? dialog->confirmButton()->titleForState(kit::ControlStateNormal)
                              : dialog->cancelButton()->titleForState(kit::ControlStateNormal),
                 QStringLiteral("马上更新"));
        if (tag == 8005)
            QCOMPARE(dialog->cancelButton()->titleForState(kit::ControlStateNormal),
                     QStringLiteral("我知道了"));

        // Calls the dialog's handler directly in place of a click. The same index 0 updates in a
        // required prompt and declines in an optional one, so the handler has to go by the tag.
        tabs->KTAlertView_withButtonIndex(dialog, updateButton);
        QCOMPARE(kit::UrlOpener::opened(), opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        // Choosing the update resets the token to "0", also in the rows where the address is not
        // opened.
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QStringLiteral("0"));
        QCOMPARE(dialogs().size(), 1);  // the prompt stays

        // Only the optional prompt can be declined. Its removal takes a moment, so drain() runs
        // before the dialogs are counted again.
        if (tag == 8005) {
            tabs->KTAlertView_withButtonIndex(dialog, 0);
            drain();
            QVERIFY(dialogs().isEmpty());
        }
    }
};

KT_TEST(TestKTTabBarController)
#include "tst_KTTabBarController.moc"
