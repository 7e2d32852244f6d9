#include "AccountEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "KTTabBarController.h"
#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTEditMyInfo.h"
#include "UserLogin/KTUserForgetImputPhoneNumber.h"
#include "UserLogin/KTUserGuide.h"
#include "UserLogin/KTUserLogin.h"
#include "UserLogin/KTUserRegisterImputPhoneNumber.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Value.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"
#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/AppCoreFixtures.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kt::test;

namespace {

// The search goes through all descendants of the window; null means that no guide is up, which
// several tests expect.
KTUserGuide* guideOn(kit::Window* window)
{
    return window->findChild<KTUserGuide*>();
}

// The guide is finished on the running version, so it stays away.
void guideDone()
{
    // Both records are needed: with the flag alone and no version, the guide would show again, as
    // the "version never recorded" row proves.
    KTUtility::setUserDefaults(QJsonValue(1), QStringLiteral("kRecordIsShowUserGuide"));
    KTUtility::setUserDefaults(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
}

// objlist takes any JSON value, so a test can send a list with a device in it or an empty one.
QJsonObject uLoginReply(int status, const QJsonValue& objlist)
{
    return {{"status", status}, {"objlist", objlist}, {"mags", ""}};
}

}  // namespace

class TestKTUserLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<AccountEnvironment> env;

    // Both references lead into the current environment, so they must not be kept past cleanup().
    StandinServer& account() { return env->servers.account(); }
    StandinServer& api() { return env->servers.api(); }

    // The log-in screen as the start-up root (comeFrom 1), the guide already finished.
    KTUserLogin* startUpLogin()
    {
        // The records must be written before the screen is shown, or the guide would come up over
        // the form.
        guideDone();
        auto* login = new KTUserLogin;
        // With 1 the hand-over replaces the window's root by the tabs. Tests that present the
        // screen over another controller leave this unset and expect it to be dismissed.
        login->setComeFrom(1);
        env->show(login);
        return login;
    }

    // Logs in on a fresh start-up screen and waits for the account server's `reply`.
    void logInAnswered(const QJsonObject& reply)
    {
        // The answer given here takes the place of the one from init(), so it has to be set before
        // the button is tapped.
        account().on("/app/wifi/login", Reply::json(reply));
        KTUserLogin* login = startUpLogin();
        typeCredentials(login);
        tap(login->loginButton());
        account().waitForRequest("/app/wifi/login");
        // A failing QVERIFY returns from this helper only: the test is marked as failed, but its
        // caller goes on to its next line.
        QVERIFY(env->waitForAnswer());
    }
    void typeCredentials(KTUserLogin* login, const QString& number = kNumber)
    {
        type(login->phoneTextField(), number);
        type(login->passwordTextField(), kPassword);
    }

private slots:
    void init()
    {
        env = std::make_unique<AccountEnvironment>();
        // Default answers for a log-in that succeeds. A test that needs another answer sets the
        // same path again before it taps the button.
        api().on("/kestrum/uLogin",
                 Reply::json(uLoginReply(
                     200, QJsonArray{QJsonObject{{"chan_id", "88"}, {"router_mac", "AABBCCDDEEFF"}}})));
        account().on("/app/wifi/login", Reply::json(fixtures::demoLogin()));
    }
    void cleanup() { env.reset(); }

    // The guide shows unless it was finished on the running version; finishing it records
    // that version and takes it away.
    void guideShowsOncePerVersion_data()
    {
        QTest::addColumn<QJsonValue>("finished");
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<bool>("shown");
        // Undefined stands for a record that was never written; the test then skips the write
        // instead of storing an empty value.
        const QJsonValue none = QJsonValue::Undefined;
        QTest::newRow("fresh installation") << none << none << true;
        // "ios_" is a marker that the test swaps for the running version, so the table needs no
        // change when the version does. "ios_0.9" is stored as it stands.
        QTest::newRow("finished on this version") << QJsonValue(1) << QJsonValue("ios_") << false;
        QTest::newRow("finished before an update") << QJsonValue(1) << QJsonValue("ios_0.9") << true;
        QTest::newRow("version never recorded") << QJsonValue(1) << none << true;
    }
    void guideShowsOncePerVersion()
    {
        QFETCH(QJsonValue, finished);
        QFETCH(QJsonValue, version);
        QFETCH(bool, shown);
        if (!finished.isUndefined())
            KTUtility::setUserDefaults(finished, QStringLiteral("kRecordIsShowUserGuide"));
        if (version == QJsonValue("ios_"))
            version = KTUtility::getAppVersion();
        if (!version.isUndefined())
            KTUtility::setUserDefaults(version, QStringLiteral("kRecordOldAppVersion"));
        auto* login = new KTUserLogin;
        env->show(login);
        KTUserGuide* guide = guideOn(env->window.get());
        QCOMPARE(guide != nullptr, shown);
        if (!guide)
            return;
        // The guide hangs on the window itself and not on the log-in view, so it is not tied to
        // the form beneath it.
        QCOMPARE(guide->parentWidget(), env->window.get());
        tap(guide->guideButton());
        QVERIFY(!guideOn(env->window.get()));
        QCOMPARE(KTUtility::getUserDefaults(QStringLiteral("kRecordIsShowUserGuide")), QJsonValue(1));
        QCOMPARE(KTUtility::getUserDefaults(QStringLiteral("kRecordOldAppVersion")),
                 QJsonValue(KTUtility::getAppVersion()));

        // A second screen reads the records that the tap has just written, so the guide must stay
        // away now, also in the rows that began without them.
        auto* again = new KTUserLogin;
        env->show(again);
        QVERIFY(!guideOn(env->window.get()));
    }

    // At start-up the guide's first frame shows its first page only: the last page's button
    // and the form beneath come once it has painted.
    void guideFirstFrameHoldsThePageOnly()
    {
        // The hold has to be in place before the screen is built, because it is what puts off the
        // button and the form.
        kit::FirstFrame::hold();
        auto* login = new KTUserLogin;
        // A window of its own, not yet made visible, lets the test look at the state before
        // anything has painted.
        kit::Window window;
        window.setRootViewController(new KTNavigationController(login));
        KTUserGuide* guide = guideOn(&window);
        QVERIFY(guide);
        QVERIFY(guide->guideScrollView()->findChildren<kit::Button*>().isEmpty());
        QVERIFY(login->view()->findChildren<kit::TextField*>().isEmpty());

        window.makeKeyAndVisible();
        QTRY_VERIFY_WITH_TIMEOUT(!kit::FirstFrame::isHeld(), kWaitMs);
        // The end of the hold only says that the first frame is done; the remaining parts are
        // built in posted turns, which have to run before the checks below.
        runPostedTurns();
        QVERIFY(guide->guideScrollView()->isAncestorOf(guide->guideButton()));
        // A field reports this window only once it is attached to it, so the comparison shows that
        // the form was built and also put in place.
        QCOMPARE(login->phoneTextField()->window(), &window);
        QCOMPARE(login->loginButton()->window(), &window);
    }

    // The indicator follows whole pages only; the button sits lower on short phones.
    void guidePagesAndButton()
    {
        KTUserGuide guide;
        const double w = kit::Screen::mainScreen().bounds().width();
        // The page is the offset divided by the width, cut down and not rounded: 0.99 stays on
        // page 0, and 1.9 gives page 1 even when coming back from page 2.
        guide.guideScrollView()->setContentOffset(QPointF(w * 0.99, 0));
        QCOMPARE(guide.pageControl()->currentPage(), 0);
        guide.guideScrollView()->setContentOffset(QPointF(w * 2, 0));
        QCOMPARE(guide.pageControl()->currentPage(), 2);
        guide.guideScrollView()->setContentOffset(QPointF(w * 1.9, 0));
        QCOMPARE(guide.pageControl()->currentPage(), 1);
        // The x position is 9 * 320 / 4 + 10 = 730. The third page starts at 640, so the button
        // begins 90 points into it, and with a width of 140 it leaves 90 on the right too: it is
        // centred. Its top is at 568 - 70 = 498.
        QCOMPARE(guide.guideButton()->frame(), QRectF(9 * 320 / 4.0 + 10, 568 - 70, 140, 40));

        kit::Screen::mainScreen().setSize(kit::Screen::kSize35);
        // The guide is built after the size change so that it lays itself out for 480 points: the
        // button moves up to 430 and shrinks to a height of 30.
        KTUserGuide shortGuide;
        QCOMPARE(shortGuide.frame(), QRectF(0, 0, 320, 480));
        QCOMPARE(shortGuide.guideButton()->frame(), QRectF(9 * 320 / 4.0 + 10, 480 - 50, 140, 30));
        // The main screen is shared, so its size is put back for the tests that follow.
        kit::Screen::mainScreen().reset();
    }

    // The length decides: eleven characters are taken as a phone number, while "0", the value of a
    // fresh installation, and a name of twelve characters leave the field empty.
    void storedUserNamePrefillsOnlyAPhoneNumber_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("shown");
        QTest::newRow("11 characters") << kNumber << kNumber;
        QTest::newRow("fresh installation") << "0"
                                            << "";
        QTest::newRow("12 characters") << "139123456789"
                                       << "";
    }
    void storedUserNamePrefillsOnlyAPhoneNumber()
    {
        QFETCH(QString, username);
        QFETCH(QString, shown);
        // The name has to be stored before the screen is built, since the field is filled from the
        // session without any further step.
        session().setUsername(username);
        QCOMPARE(startUpLogin()->phoneTextField()->text(), shown);
    }

    // Covers the two field limits, eleven for the number and sixteen for the password, and the
    // button, which needs at least six password characters and a number that is not empty.
    void fieldsKeepTheirLimitsAndTheButtonFollowsThePassword()
    {
        KTUserLogin* login = startUpLogin();
        kit::TextField* phone = login->phoneTextField();
        kit::TextField* password = login->passwordTextField();
        // Twelve digits are typed and the last one is dropped.
        type(phone, QStringLiteral("139123456789"));
        QCOMPARE(phone->text(), QStringLiteral("13912345678"));
        erase(phone, 1);
        // Ten digits are left, so "12" would make twelve. The whole paste is turned down; it is
        // not shortened to the one digit that would fit.
        paste(phone, QStringLiteral("12"));
        QCOMPARE(phone->text(), QStringLiteral("1391234567"));
        type(password, QStringLiteral("12345"));
        QVERIFY(!login->loginButton()->isEnabled());
        // The sixth character turns the button on although the number has only ten digits: the
        // button does not ask for a complete number.
        type(password, QStringLiteral("6"));
        QVERIFY(login->loginButton()->isEnabled());
        // Six characters plus these thirteen make nineteen, of which the first sixteen stay.
        type(password, QStringLiteral("7890123456789"));
        QCOMPARE(password->text(), QStringLiteral("1234567890123456"));
        // Sixteen less eleven leaves five, one short of what the button needs.
        erase(password, 11);
        QVERIFY(!login->loginButton()->isEnabled());
        type(password, QStringLiteral("x"));
        // The password is back at six characters, so it is the emptied number that keeps the
        // button off here.
        erase(phone, 10);
        QVERIFY(!login->loginButton()->isEnabled());
    }

    // On a desktop keyboard: Tab after the number goes on to the password and what is
    // typed next lands there; Return goes from the number to the password, and from the
    // password to the log-in once the button allows one.
    void tabAndReturnGoThroughTheForm()
    {
        KTUserLogin* login = startUpLogin();
        kit::TextField* phone = login->phoneTextField();
        kit::TextField* password = login->passwordTextField();
        // QApplication reports a focus widget only for an active window, and the key events below
        // are sent to that widget.
        QApplication::setActiveWindow(env->window.get());
        type(phone, kNumber);
        QTest::keyClick(phone->editor(), Qt::Key_Tab);
        QVERIFY(password->isFirstResponder());
        // The keyboard focus may follow the first responder a little later, so this check waits
        // for it.
        QTRY_COMPARE(QApplication::focusWidget(), password->editor());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Pass"));
        QCOMPARE(password->text(), QStringLiteral("Pass"));
        QCOMPARE(phone->text(), kNumber);

        // "Pass" has four characters, so the button is still off: Return must neither leave the
        // field nor send anything.
        QTest::keyClick(password->editor(), Qt::Key_Return);
        QVERIFY(password->isFirstResponder());
        QVERIFY(account().requests().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(phone->isFirstResponder());
        QTest::keyClick(phone->editor(), Qt::Key_Return);
        QVERIFY(password->isFirstResponder());
        // The cursor goes to the end first, so that the rest of the password is added after "Pass"
        // and does not land before or over it.
        password->editor()->end(false);
        QTest::keyClicks(password->editor(), QStringLiteral("-word 7"));
        QCOMPARE(password->text(), kPassword);
        // Key_Enter is the key on the number pad, while the earlier steps used Key_Return; both
        // have to work.
        QTest::keyClick(password->editor(), Qt::Key_Enter);
        const RecordedRequest request = account().waitForRequest("/app/wifi/login");
        QCOMPARE(request.json().toObject().value("password").toString(), kPassword);
        QVERIFY(env->waitForAnswer());
        QCOMPARE(notices(login->backgroundView()), QStringList{"登录成功"});
    }

    // The number has eleven digits and the password is long enough, so the button can be tapped;
    // the first digit is what the screen objects to.
    void aNumberNotStartingWithOneIsRefusedLocally()
    {
        KTUserLogin* login = startUpLogin();
        typeCredentials(login, QStringLiteral("23912345678"));
        tap(login->loginButton());
        QCOMPARE(notices(login->backgroundView()), QStringList{"您输入的手机号码不合法!\n请重新输入."});
        // Once the notice has had its 1.5 s, the number is cleared and takes the focus for another
        // try, while the password stays.
        env->advance(1.5);
        QCOMPARE(login->phoneTextField()->text(), QString());
        QVERIFY(login->phoneTextField()->isFirstResponder());
        QVERIFY(!login->loginButton()->isEnabled());
        QCOMPARE(login->passwordTextField()->text(), kPassword);
        // A request sent by mistake would need time to arrive, so the test waits before it states
        // that the servers heard nothing.
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QVERIFY(api().requests("/kestrum/uLogin").isEmpty());
        QVERIFY(account().requests().isEmpty());
    }

    // "uLogin" first (its first element gives channel and router whatever the status), then
    // the account log-in with them; the reply fills the session and, 1.5 s after
    // "登录成功", the tab screen becomes the window's root.
    void logInFillsTheSessionAndHandsOverToTheTabs()
    {
        // Log lines are collected from before the screen exists, so the check at the end covers
        // the whole log-in.
        QStringList logged;
        kit::Log::setSink([&logged](const QString& line) { logged << line; });
        api().on("/kestrum/uLogin",
                 Reply::json(uLoginReply(
                     500, QJsonArray{QJsonObject{{"chan_id", 88}, {"router_mac", "AABBCCDDEEFF"}}})));
        KTUserLogin* login = startUpLogin();
        typeCredentials(login);
        tap(login->loginButton());
        const RecordedRequest request = account().waitForRequest("/app/wifi/login");
        const QJsonObject body = request.json().toObject();
        QCOMPARE(body.value("username").toString(), kNumber);
        QCOMPARE(body.value("password").toString(), kPassword);
        QCOMPARE(body.value("channel").toString(), QStringLiteral("88"));
        QCOMPARE(body.value("router_mac").toString(), QStringLiteral("AABBCCDDEEFF"));
        // No MAC has been kept at this point, so the request carries the twelve zeros that the
        // session holds in its place.
        QCOMPARE(body.value("mobile_mac").toString(), QStringLiteral("000000000000"));
        QCOMPARE(body.value("app_version").toString(), KTUtility::getAppVersion());
        QVERIFY(env->waitForAnswer());
        QCOMPARE(session().access_token(), QString(fixtures::kDemoAccessToken));
        QCOMPARE(session().imcloudpwd(), QStringLiteral("demo-im-password"));
        QCOMPARE(session().birthday(), QStringLiteral("1990-01-01"));
        QCOMPARE(KTVlogSingleton::shareKTVlogSingleton().pv_refer_tag(), QStringLiteral("KTUserLogin"));
        QCOMPARE(notices(login->backgroundView()), QStringList{"登录成功"});
        // The notice is up but the root is still the navigation controller; it changes only after
        // the delay below.
        QVERIFY(qobject_cast<KTNavigationController*>(env->window->rootViewController()));
        env->advance(1.5);
        QVERIFY(qobject_cast<KTTabBarController*>(env->window->rootViewController()));
        // An empty sink takes over before the lines are read, so the list cannot grow while the
        // loop walks through it.
        kit::Log::setSink([](const QString&) {});
        for (const QString& line : logged)
            QVERIFY2(!line.contains(kPassword), qPrintable(line));
    }

    // Presented after an expired session, the screen dismisses itself and asks the tab
    // screen underneath for a new authorisation.
    void presentedLogInDismissesAndAsksForAuthorisation()
    {
        guideDone();
        // A plain controller stands in for the tab screen: what counts is that it is still the
        // root at the end.
        auto* below = new kit::ViewController;
        env->window->setRootViewController(below);
        auto* login = new KTUserLogin;
        below->presentViewController(new KTNavigationController(login), false);
        env->settle();
        int asked = 0;
        QObject listener;
        // Counting the notices, and not just noting one, also shows up a request for authorisation
        // that is made twice.
        kit::NotificationCenter::defaultCenter().addObserver(&listener, kKTAuth2InternetNotification,
                                                             [&asked](const kit::Notification&) { ++asked; });
        typeCredentials(login);
        tap(login->loginButton());
        QVERIFY(env->waitForAnswer());
        QTRY_VERIFY(!notices(login->backgroundView()).isEmpty());
        env->advance(1.5);
        QCOMPARE(asked, 1);
        // The notice is out after 1.5 s; the dismissal gets another 0.35 s before the presented
        // controller is checked.
        env->advance(0.35);
        QVERIFY(!below->presentedViewController());
        QCOMPARE(env->window->rootViewController(), below);
    }

    // After a log-out, another user than the one before starts on new tabs, without the
    // pages and drafts the app kept of the user before; the same user again goes back to
    // the tabs as they were, with what was kept.
    void anotherUserStartsOnNewTabs_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("another");
        QTest::newRow("the same user") << QString(fixtures::kDemoUuid) << false;
        QTest::newRow("another user") << QStringLiteral("2016010100013955550001") << true;
    }
    void anotherUserStartsOnNewTabs()
    {
        QFETCH(QString, before);
        QFETCH(bool, another);
        guideDone();
        // The user name is the same in both rows and only the uuid differs, so the uuid is what
        // makes the user another one.
        session().setUsername(QStringLiteral("13955550001"));
        session().setUuid(before);
        const QStringList kept{QStringLiteral("kRecordMyattentionHistoryInfo"),
                               QStringLiteral("kKTChatMementoKey")};
        // The values are stored as objects, so isObject() later tells a record that was kept from
        // one that was removed.
        for (const QString& key : kept)
            KTUtility::setUserDefaults(QJsonObject{{"kept", before}}, key);
        // This root is not a KTTabBarController, so finding one afterwards means that new tabs
        // were made and the old root was not just uncovered.
        auto* below = new kit::ViewController;
        env->window->setRootViewController(below);
        auto* login = new KTUserLogin;
        below->presentViewController(new KTNavigationController(login), false);
        env->settle();
        typeCredentials(login);
        tap(login->loginButton());
        QVERIFY(env->waitForAnswer());
        QTRY_VERIFY(!notices(login->backgroundView()).isEmpty());
        // 1.85 s covers the 1.5 s until the hand-over and the 0.35 s of the dismissal.
        env->advance(1.85);
        QCOMPARE(bool(qobject_cast<KTTabBarController*>(env->window->rootViewController())), another);
        for (const QString& key : kept)
            QCOMPARE(KTUtility::getUserDefaults(key).isObject(), !another);
    }

    // An account whose profile is not completed fills the first profile form first; its
    // save hands over. A password reset meanwhile does not stop that.
    void incompleteProfileOpensTheFormFirst()
    {
        account().on("/app/wifi/login", Reply::json(fixtures::demoLogin("0")));
        KTUserLogin* login = startUpLogin();
        // The reset notice brings the phone number with it and puts it in the field, so the test
        // has only the password left to type.
        kit::NotificationCenter::defaultCenter().post(
            KTAccount::kKTUserForgetImputPasswordNotification, nullptr,
            QVariantMap{{KTAccount::kKTUserForgetImputPasswordPhoneNumber, kNumber}});
        QCOMPARE(login->phoneTextField()->text(), kNumber);
        type(login->passwordTextField(), kPassword);
        tap(login->loginButton());
        QVERIFY(env->waitForAnswer());
        env->advance(1.5);
        // The form is pushed on the log-in screen's own navigation stack, so the window keeps its
        // root until the form is saved.
        auto* form = qobject_cast<KTEditMyInfo*>(login->navigationController()->topViewController());
        QVERIFY(form);
        // The form was reached by logging in and not by registering, and it has to know the
        // difference.
        QVERIFY(!form->isNewUserRegister());
        QVERIFY(qobject_cast<KTNavigationController*>(env->window->rootViewController()));
        // Posting this notice by hand plays the part of the form's save; no field of the form is
        // filled in.
        kit::NotificationCenter::defaultCenter().post(KTAccount::kKTEditMyInfoNotification);
        env->settle();
        QVERIFY(qobject_cast<KTTabBarController*>(env->window->rootViewController()));
    }

    // Every failure keeps both fields and what the session had; only "uLogin" may already
    // have changed channel and router.
    void logInFailures_data()
    {
        // A failure can show in two places: `shown` lists the notices with the server's own text,
        // `toasted` the short messages about the network. No row expects both.
        QTest::addColumn<Reply>("uLogin");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("loginSent");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("toasted");
        // The empty list gives neither channel nor router, and the log-in request must go out all
        // the same.
        const Reply fine = Reply::json(uLoginReply(200, QJsonArray{}));
        const QJsonObject refused{{"Result", -4}, {"msg", "密码不正确"}};
        QJsonObject noToken = fixtures::demoLogin();
        noToken.remove("access_token");
        QJsonObject emptyToken = fixtures::demoLogin();
        emptyToken.insert("access_token", "");
        QJsonObject noResult = fixtures::demoLogin();
        noResult.remove("Result");
        QJsonObject textResult = fixtures::demoLogin();
        textResult.insert("Result", "0");
        QTest::newRow("uLogin dropped") << Reply::drop() << Reply::json(fixtures::demoLogin()) << false
                                        << QStringList{} << QStringList{"网络不太顺畅哦~"};
        QTest::newRow("log-in dropped")
            << fine << Reply::drop() << true << QStringList{} << QStringList{"网络不太顺畅哦~"};
        QTest::newRow("refused") << fine << Reply::json(refused) << true << QStringList{"密码不正确"}
                                 << QStringList{};
        // Result says success, but without a usable token nobody is logged in; the screen then
        // shows the reply's text as it does for a refusal. An empty token counts like a missing
        // one.
        QTest::newRow("no token") << fine << Reply::json(noToken) << true << QStringList{"成功"}
                                  << QStringList{};
        QTest::newRow("empty token") << fine << Reply::json(emptyToken) << true << QStringList{"成功"}
                                     << QStringList{};
        // This row and the next three send answers without a readable result. The screen says
        // nothing about them; it takes the loading display down and leaves the form ready for
        // another try. A Result sent as text counts as missing.
        QTest::newRow("no Result") << fine << Reply::json(noResult) << true << QStringList{} << QStringList{};
        QTest::newRow("text Result") << fine << Reply::json(textResult) << true << QStringList{}
                                     << QStringList{};
        QTest::newRow("not JSON") << fine << Reply::text("<html/>") << true << QStringList{} << QStringList{};
        QTest::newRow("a list") << fine << Reply::json(QJsonArray{fixtures::demoLogin()}) << true
                                << QStringList{} << QStringList{};
    }
    void logInFailures()
    {
        QFETCH(Reply, uLogin);
        QFETCH(Reply, reply);
        QFETCH(bool, loginSent);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, toasted);
        api().on("/kestrum/uLogin", uLogin);
        account().on("/app/wifi/login", reply);
        KTUserLogin* login = startUpLogin();
        typeCredentials(login);
        tap(login->loginButton());
        // When uLogin is dropped no log-in request follows, so waiting for one would only run out
        // the time.
        if (loginSent)
            account().waitForRequest("/app/wifi/login");
        QVERIFY(env->waitForAnswer());
        QVERIFY(!loadingUp());
        QCOMPARE(account().requests("/app/wifi/login").isEmpty(), !loginSent);
        QCOMPARE(notices(login->backgroundView()), shown);
        QCOMPARE(toasts(login->backgroundView()), toasted);
        // This is the delay after which a successful log-in hands over, so a hand-over started by
        // mistake would show in the root checked at the end.
        env->advance(1.5);
        QCOMPARE(login->phoneTextField()->text(), kNumber);
        QCOMPARE(login->passwordTextField()->text(), kPassword);
        QVERIFY(login->loginButton()->isEnabled());
        QCOMPARE(session().access_token(), QStringLiteral("0"));
        QCOMPARE(session().nickname(), KTAccessNetInfo::shareKTAccessNetInfo().nickname());
        QVERIFY(session().imcloudid().isEmpty());
        QVERIFY(qobject_cast<KTNavigationController*>(env->window->rootViewController()));
    }

    // Missing and null values leave the stored ones; numbers are stored as their text.
    void logInSkipsAbsentSessionFields()
    {
        session().setNickname(QStringLiteral("老昵称"));
        session().setAvatar(QStringLiteral("http://old/avatar.jpg"));
        // One field is missing, one is null and one is a number, so a single reply covers the
        // three cases: the first two keep the stored text, and 3600 becomes "3600".
        QJsonObject reply = fixtures::demoLogin();
        reply.remove("nickname");
        reply.insert("avatar", QJsonValue::Null);
        reply.insert("channel_expires", 3600);
        logInAnswered(reply);
        QCOMPARE(session().nickname(), QStringLiteral("老昵称"));
        QCOMPARE(session().avatar(), QStringLiteral("http://old/avatar.jpg"));
        QCOMPARE(session().channel_expires(), QStringLiteral("3600"));
        // The token proves that the log-in went through, so the old values stayed because they
        // were skipped and not because the reply was refused.
        QCOMPARE(session().access_token(), QString(fixtures::kDemoAccessToken));
    }

    // A value no text field can hold (a list, a dictionary, megabytes of text) leaves the
    // stored one; a reply nested past the limit is malformed and logs nobody in.
    void logInSkipsValuesNoFieldCanHold_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("malformed");
        // Builds nested dictionaries as text: nested(2) starts from two opening braces, turns each
        // into an opening with the key "a" and closes both, which gives {"a":{"a":1}}.
        const auto nested = [](int levels) {
            return kit::parseJson(QByteArray(levels, '{').replace("{", "{\"a\":") + "1" +
                                  QByteArray(levels, '}'));
        };
        QTest::newRow("list") << QJsonValue(QJsonArray{"x"}) << false;
        QTest::newRow("60 levels") << nested(60) << false;
        // 100 << 10 is 102,400 characters.
        QTest::newRow("100 KB text") << QJsonValue(QString(100 << 10, u'x')) << false;
        QTest::newRow("1,000 levels") << nested(1000) << true;
    }
    void logInSkipsValuesNoFieldCanHold()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, malformed);
        // Old values are stored first, so that a skipped field can be told from one that was
        // emptied.
        session().setNickname(QStringLiteral("老昵称"));
        session().setImcloudid(QStringLiteral("im-old"));
        session().setImcloudpwd(QStringLiteral("im-old-pw"));
        session().setUuid(QStringLiteral("u-old"));
        QJsonObject reply = fixtures::demoLogin();
        // Each of these fields gets the same unusable value, while the token stays as it is, so
        // that the log-in itself can still succeed.
        for (const char* key : {"nickname", "imcloudid", "imcloudpwd", "uuid", "avatar", "birthday", "sex",
                                "channel_expires", "online_expires", "username"})
            reply.insert(key, value);
        logInAnswered(reply);
        QCOMPARE(session().nickname(), QStringLiteral("老昵称"));
        QCOMPARE(session().imcloudid(), QStringLiteral("im-old"));
        QCOMPARE(session().imcloudpwd(), QStringLiteral("im-old-pw"));
        QCOMPARE(session().uuid(), QStringLiteral("u-old"));
        // The old values stay in all four rows, so the token is what tells them apart: it is
        // stored when single fields were skipped, and not when the whole reply was malformed.
        QCOMPARE(session().access_token() == fixtures::kDemoAccessToken, !malformed);
    }

    // The messaging password is a secret: text only. A number or a flag in its place
    // leaves the stored one (other fields take numbers as their text).
    void logInKeepsTheMessagingPasswordOnlyAsText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text") << QJsonValue("im-new-pw") << "im-new-pw";
        // The type counts and not the look of the value: "200" as text is stored, while the number
        // 1 further down is not.
        QTest::newRow("digits as text") << QJsonValue("200") << "200";
        QTest::newRow("real") << QJsonValue(200.5) << "im-old-pw";
        QTest::newRow("whole number") << QJsonValue(1) << "im-old-pw";
        QTest::newRow("true") << QJsonValue(true) << "im-old-pw";
    }
    void logInKeepsTheMessagingPasswordOnlyAsText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, stored);
        session().setImcloudpwd(QStringLiteral("im-old-pw"));
        QJsonObject reply = fixtures::demoLogin();
        reply.insert("imcloudpwd", value);
        // A number in another field of the same reply is stored as "200.5", which shows that the
        // strict rule belongs to the password alone.
        reply.insert("channel_expires", 200.5);
        logInAnswered(reply);
        QCOMPARE(session().imcloudpwd(), stored);
        QCOMPARE(session().channel_expires(), QStringLiteral("200.5"));
        QCOMPARE(session().access_token(), QString(fixtures::kDemoAccessToken));
    }

    // The MAC is asked for only while none is stored, and kept only when the reply gives
    // one as text with status 200.
    void phoneMacIsKeptOnlyFromAUsableReply_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("stored");
        const QString none = QStringLiteral("000000000000");
        // Here objlist is a single dictionary and not a list as in the uLogin answer.
        auto mac = [](const QJsonValue& status, const QJsonValue& value) {
            return Reply::json(QJsonObject{{"status", status}, {"objlist", QJsonObject{{"mac", value}}}});
        };
        QTest::newRow("status 200") << mac(200, "3C15C2D8A9F0") << "3C15C2D8A9F0";
        // The status may come as text, but it has to be exactly 200: 200.5 is not cut down to it.
        QTest::newRow("status as text") << mac("200", "3C15C2D8A9F0") << "3C15C2D8A9F0";
        // The colons are taken out and the letters put in upper case before the MAC is stored.
        QTest::newRow("MAC with colons") << mac(200, "3c:15:c2:d8:a9:f0") << "3C15C2D8A9F0";
        QTest::newRow("other status") << mac(404, "3C15C2D8A9F0") << none;
        QTest::newRow("status 200.5") << mac(200.5, "3C15C2D8A9F0") << none;
        // Being text is not enough: "A1" is far too short for the twelve hex digits of a MAC.
        QTest::newRow("text that is no MAC") << mac(200, "A1") << none;
        QTest::newRow("(null) text") << mac(200, "(null)") << none;
        QTest::newRow("empty mac") << mac(200, "") << none;
        QTest::newRow("null mac") << mac(200, QJsonValue::Null) << none;
        QTest::newRow("no objlist") << Reply::json(QJsonObject{{"status", 200}}) << none;
        QTest::newRow("dropped") << Reply::drop() << none;
    }
    void phoneMacIsKeptOnlyFromAUsableReply()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, stored);
        // The screen asks for the MAC by itself when it starts, so the answer has to be set before
        // that.
        api().on("/kestrum/getMyDevMac", reply);
        startUpLogin();
        api().waitForRequest("/kestrum/getMyDevMac");
        // The answer comes in and is taken or turned down.
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QCOMPARE(session().mobileMac(), stored);
        // With nothing stored the second half does not apply, since a new screen may then ask
        // again.
        if (stored == u"000000000000")
            return;

        // With a MAC stored, a new screen does not ask again.
        api().clearRequests();
        env->show(new KTUserLogin);
        // A request sent by mistake gets time to arrive before the list is checked.
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QVERIFY(api().requests("/kestrum/getMyDevMac").isEmpty());
    }

    // The flag is up only while the log-in screen itself is on top.
    void inUserLoginFollowsTheVisibleScreen()
    {
        KTUserLogin* login = startUpLogin();
        QVERIFY(session().isInUserLogin());
        QVERIFY(login->navigationController()->isNavigationBarHidden());
        QVERIFY(kit::Application::sharedApplication().isStatusBarHidden());
        tap(login->registerButton());
        // The pushed screen is checked after its 0.35 s of animation; the flag has to be down and
        // the navigation bar back by then.
        env->advance(0.35);
        QVERIFY(qobject_cast<KTUserRegisterImputPhoneNumber*>(
            login->navigationController()->topViewController()));
        QVERIFY(!session().isInUserLogin());
        QVERIFY(!login->navigationController()->isNavigationBarHidden());
        // Going back without animation needs no time to pass, only the pending work done, and the
        // flag goes up again.
        login->navigationController()->popViewControllerAnimated(false);
        env->settle();
        QVERIFY(session().isInUserLogin());
        tap(login->forgetPasswordButton());
        env->advance(0.35);
        QVERIFY(
            qobject_cast<KTUserForgetImputPhoneNumber*>(login->navigationController()->topViewController()));
        QVERIFY(!session().isInUserLogin());
    }

    // After a reset the screen keeps listening for the profile form; after the hand-over it
    // hears neither notice, but keeps the base screen's observers.
    void observersEndOnlyWithWhatTheyHandled()
    {
        KTUserLogin* login = startUpLogin();
        QPointer<KTUserLogin> guard(login);
        auto& center = kit::NotificationCenter::defaultCenter();
        center.post(KTAccount::kKTUserForgetImputPasswordNotification, nullptr,
                    QVariantMap{{KTAccount::kKTUserForgetImputPasswordPhoneNumber, kNumber}});
        // The second notice brings another number, yet the field keeps the first: the screen
        // stopped listening for resets once it had handled one.
        center.post(
            KTAccount::kKTUserForgetImputPasswordNotification, nullptr,
            QVariantMap{{KTAccount::kKTUserForgetImputPasswordPhoneNumber, QStringLiteral("13000000000")}});
        QCOMPARE(login->phoneTextField()->text(), kNumber);
        // No log-in takes place in this test, so the tabs come up through the form's notice alone,
        // which shows that its observer outlived the reset.
        center.post(KTAccount::kKTEditMyInfoNotification);
        QVERIFY(qobject_cast<KTTabBarController*>(env->window->rootViewController()));
    }

    // With the stand-ins' own fixture data, a user logs in and reaches the four tabs, which
    // start the hotspot authorisation.
    void logsInAgainstTheStandInsAndReachesTheTabs()
    {
        // The fixtures replace the answers from init(), so channel, router and account come from
        // one matching set of data.
        fixtures::installApiFixtures(api());
        fixtures::installAccountFixtures(account());
        KTUserLogin* login = startUpLogin();
        // The fixtures' own user name is typed here, not the number the other tests use.
        typeCredentials(login, QString(fixtures::kDemoUsername));
        tap(login->loginButton());
        QVERIFY(env->waitForAnswer());
        QTRY_COMPARE(notices(login->backgroundView()), QStringList{"登录成功"});
        env->advance(1.5);
        auto* tabs = qobject_cast<KTTabBarController*>(env->window->rootViewController());
        QVERIFY(tabs);
        QCOMPARE(tabs->viewControllers().size(), 4);
        QCOMPARE(session().access_token(), QString(fixtures::kDemoAccessToken));
        QCOMPARE(session().router_mac(), QString(fixtures::kDemoRouterMac));
        // The hand-over takes the log-in screen off the window, so the flag it raised has to be
        // down again.
        QVERIFY(!session().isInUserLogin());
        QCOMPARE(api().waitForRequest("/kestrum/auth2Internet").path,
                 QStringLiteral("/kestrum/auth2Internet"));
    }
};

KT_TEST(TestKTUserLogin)
#include "tst_KTUserLogin.moc"
