// The account screens as a user meets them: the three first-run guide pages over the log-in
// screen, the log-in screen, each step of registration and of the password reset, and the
// first profile form. Page views go to an in-process stand-in.
#include "Pages.h"

#include "AppDelegate.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "UserLogin/KTEditMyInfo.h"
#include "UserLogin/KTUserForgetImputPhoneNumber.h"
#include "UserLogin/KTUserGuide.h"
#include "UserLogin/KTUserImputPassword.h"
#include "UserLogin/KTUserImputPhoneNumber.h"
#include "UserLogin/KTUserImputVerifyCode.h"
#include "UserLogin/KTUserLogin.h"
#include "UserLogin/KTUserRegisterImputPhoneNumber.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <functional>

namespace gallery {

namespace {

// One number for every step, so the pages of a flow read as one user's registration or reset.
const QString kNumber = QStringLiteral("13912345678");

// One account screen as the root of its navigation stack, in a fresh session; `prepare`
// sets the session up first, `after` acts on the shown screen.
QImage renderAccountScreen(kit::VirtualClock& clock, const std::function<kit::ViewController*()>& make,
                           const std::function<void()>& prepare = {},
                           const std::function<void(kit::ViewController*)>& after = {})
{
    // Declared first and so destroyed last: the server, the delegate and the window below all go
    // while the fixture still stands.
    kt::test::AppFixture fixture;
    kt::test::StandinServer api;
    // Gives a null image if the server cannot start; the shared objects have not been replaced yet
    // at this point, so there is nothing to put back.
    if (!api.listen())
        return {};
    // No other reply is installed on this server, so whatever a screen sends to it is answered
    // with the same small success object.
    api.setFallback([](const kt::test::RecordedRequest&) {
        return kt::test::Reply::json(QJsonObject{{"status", 200}});
    });
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    KTShared<KTAppInterface>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    // The keeper of the SMS wait, never launched: the page's window is the key window.
    AppDelegate delegate;
    // The application is handed a pointer to a local object. It has to be cleared again before
    // this function returns, which the last lines do.
    kit::Application::sharedApplication().setDelegate(&delegate);
    settle(clock, 10);
    // A phone MAC already known: the log-in screen asks nobody for it.
    KTAccessNetInfo::shareKTAccessNetInfo().setMobileMac(QStringLiteral("3C15C2D8A9F0"));
    // Runs before make(), so the screen finds its session values, defaults and wait time already
    // there when it is constructed. It also runs after the secrets are loaded, so what it sets is
    // written last.
    if (prepare)
        prepare();

    QImage image;
    {
        // The inner scope destroys the window and the screens in it before the shared objects they
        // use are reset below. The image is declared outside so that it outlives them.
        kit::Window window;
        kit::ViewController* screen = make();
        // The navigation controller takes the root place, but `after` is still given the bare
        // screen, which lets callers cast it to the type their own `make` created.
        window.setRootViewController(new KTNavigationController(screen));
        window.makeKeyAndVisible();
        settle(clock, 10);
        // Shown as it opens, before the user touches a field.
        window.endEditing(true);
        // Comes after the editing has ended, so a text or scroll position set here is not
        // disturbed by it; the settle that follows lets the change reach the layout before the
        // picture is taken.
        if (after)
            after(screen);
        settle(clock, 10);
        image = renderWindow(window);
    }
    // Dropped so that the next page does not inherit this one's user name, profile or server
    // address through the shared instances.
    KTShared<KTAppInterface>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::Application::sharedApplication().setDelegate(nullptr);
    return image;
}

// `page` counts from 0 and each guide page is one screen wide: on a screen 375 wide, page 2
// scrolls to x = 750. No defaults are prepared, unlike in logIn, because the guide has to be
// showing.
QImage guidePage(kit::VirtualClock& clock, int page)
{
    return renderAccountScreen(
        clock, [] { return new KTUserLogin; }, {},
        [page](kit::ViewController* screen) {
            const double w = kit::Screen::mainScreen().bounds().width();
            static_cast<KTUserLogin*>(screen)->userGuide()->guideScrollView()->setContentOffset(
                QPointF(page * w, 0));
        });
}

// Shows the log-in screen itself by recording beforehand that the guide has been seen, and for
// which version. Without these two defaults the guide pages would lie over it.
QImage logIn(kit::VirtualClock& clock)
{
    return renderAccountScreen(
        clock,
        [] {
            auto* login = new KTUserLogin;
            login->setComeFrom(1);
            return login;
        },
        [] {
            KTAccessNetInfo::shareKTAccessNetInfo().setUsername(kNumber);
            KTUtility::setUserDefaults(QJsonValue(1), QStringLiteral("kRecordIsShowUserGuide"));
            // Taken from the program instead of written out, so the recorded version still matches
            // after the version number changes.
            KTUtility::setUserDefaults(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
        });
}

// The number is typed in after the screen has opened, through `after`, so the picture shows a
// filled field without the focus. Any flow other than Register gets the reset screen.
QImage phoneStep(kit::VirtualClock& clock, KTAccountStep::Flow flow)
{
    // The first lambda below spells out its return type because its two branches return pointers
    // to different classes, from which none could be deduced.
    return renderAccountScreen(
        clock,
        [flow]() -> kit::ViewController* {
            if (flow == KTAccountStep::Register)
                return new KTUserRegisterImputPhoneNumber;
            return new KTUserForgetImputPhoneNumber;
        },
        {},
        [](kit::ViewController* screen) {
            static_cast<KTUserImputPhoneNumber*>(screen)->phoneText()->setText(kNumber);
        });
}

// The wait belongs to the delegate and not to the screen, so it is set in `prepare`: by then the
// delegate is registered, and the screen, made afterwards, opens with 60 already set.
QImage codeStep(kit::VirtualClock& clock, KTAccountStep::Flow flow)
{
    return renderAccountScreen(
        clock,
        [flow] {
            auto* step = KTUserImputVerifyCode::create(flow);
            step->setPhoneNumber(kNumber);
            return step;
        },
        [] { AppDelegate::sharedDelegate()->setRegisterAndForgetWaitTime(60); });
}

// Needs neither `prepare` nor `after`: the flow and the number go in when the step is created.
QImage passwordStep(kit::VirtualClock& clock, KTAccountStep::Flow flow)
{
    return renderAccountScreen(clock, [flow] { return KTUserImputPassword::create(flow, kNumber); });
}

// Both variants get the same nickname, sex and birthday, so the two pictures differ only by what
// the new-user flag changes in the form.
QImage profileForm(kit::VirtualClock& clock, bool newUser)
{
    return renderAccountScreen(
        clock,
        [newUser] {
            auto* form = new KTEditMyInfo;
            form->setIsNewUserRegister(newUser);
            return form;
        },
        [] {
            auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
            session.setNickname(QStringLiteral("阿杰"));
            session.setSex(QStringLiteral("1"));
            session.setBirthday(QStringLiteral("1990-01-01"));
        });
}

// Building the list makes no screen and no session; each entry is a function that does so when it
// is called with a clock. The names are numbered from 1, the guide's page index from 0.
const PageRegistrar accountScreens([] {
    using F = KTAccountStep::Flow;
    return QList<Page>{
        {QStringLiteral("account-guide-1"), [](kit::VirtualClock& c) { return guidePage(c, 0); }},
        {QStringLiteral("account-guide-2"), [](kit::VirtualClock& c) { return guidePage(c, 1); }},
        {QStringLiteral("account-guide-3"), [](kit::VirtualClock& c) { return guidePage(c, 2); }},
        {QStringLiteral("account-login"), [](kit::VirtualClock& c) { return logIn(c); }},
        {QStringLiteral("account-register-phone"),
         [](kit::VirtualClock& c) { return phoneStep(c, F::Register); }},
        {QStringLiteral("account-register-code"),
         [](kit::VirtualClock& c) { return codeStep(c, F::Register); }},
        {QStringLiteral("account-register-password"),
         [](kit::VirtualClock& c) { return passwordStep(c, F::Register); }},
        {QStringLiteral("account-reset-phone"), [](kit::VirtualClock& c) { return phoneStep(c, F::Forget); }},
        {QStringLiteral("account-reset-code"), [](kit::VirtualClock& c) { return codeStep(c, F::Forget); }},
        {QStringLiteral("account-reset-password"),
         [](kit::VirtualClock& c) { return passwordStep(c, F::Forget); }},
        {QStringLiteral("account-profile-new-user"),
         [](kit::VirtualClock& c) { return profileForm(c, true); }},
        {QStringLiteral("account-profile-existing"),
         [](kit::VirtualClock& c) { return profileForm(c, false); }},
    };
});

}  // namespace

}  // namespace gallery
