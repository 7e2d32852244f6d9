#include "AccountEnvironment.h"

#include "AppDelegate.h"

#include "Common/KTAccessNetInfo.h"
#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTEditMyInfo.h"
#include "UserLogin/KTUserForgetImputPassword.h"
#include "UserLogin/KTUserForgetImputPhoneNumber.h"
#include "UserLogin/KTUserForgetImputVerifyCode.h"
#include "UserLogin/KTUserRegisterImputPassword.h"
#include "UserLogin/KTUserRegisterImputPhoneNumber.h"
#include "UserLogin/KTUserRegisterImputVerifyCode.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

using namespace kt::test;

// Lets the flow travel through a test data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(KTAccountStep::Flow)

namespace {

// Both flows use one path for all their steps; the "action" in the query says which step is
// asking.
QString flowPath(KTAccountStep::Flow flow)
{
    return flow == KTAccountStep::Register ? QStringLiteral("/app/wifi/reg")
                                           : QStringLiteral("/app/wifi/forgetpwd");
}

KTUserImputPhoneNumber* phoneStep(KTAccountStep::Flow flow)
{
    // The two flows have their own classes over a common base, and the tests work through the
    // base.
    if (flow == KTAccountStep::Register)
        return new KTUserRegisterImputPhoneNumber;
    return new KTUserForgetImputPhoneNumber;
}

void addFlows()
{
    QTest::addColumn<KTAccountStep::Flow>("flow");
    QTest::newRow("registration") << KTAccountStep::Register;
    QTest::newRow("reset") << KTAccountStep::Forget;
}

}  // namespace

class TestKTAccountSteps : public QObject {
    Q_OBJECT
    std::unique_ptr<AccountEnvironment> env;

    StandinServer& account() { return env->servers.account(); }

    // The phone-number step as the root, with a valid number typed.
    KTUserImputPhoneNumber* phoneStepWithNumber(KTAccountStep::Flow flow, const QString& number = kNumber)
    {
        auto* step = phoneStep(flow);
        env->show(step);
        type(step->phoneText(), number);
        return step;
    }

    // A code step pushed on a stack as it comes after a successful request.
    KTUserImputVerifyCode* codeStep(KTAccountStep::Flow flow, qint64 wait)
    {
        // Has to be set before the step is shown, because the step picks its button's first state
        // from it: 60 starts a countdown, 0 goes through "正在获取" first.
        env->delegate->setRegisterAndForgetWaitTime(wait);
        auto* step = KTUserImputVerifyCode::create(flow);
        step->setPhoneNumber(kNumber);
        env->show(step);
        return step;
    }

    // The number a password step hands back to the log-in screen, while this lives.
    struct HandedBack : QObject {
        // A QObject, so it can be registered as the observer of the notification.
        QString number;
    };
    // The password step of `flow` pushed over `root`, "secret77" typed.
    KTUserImputPassword* passwordStepOver(kit::ViewController* root, KTAccountStep::Flow flow,
                                          HandedBack& told)
    {
        // `root` is what the step should return to at the end of a flow, so it has to lie beneath
        // the step from the start.
        kit::NavigationController* navigation = env->show(root);
        auto* step = KTUserImputPassword::create(flow, kNumber);
        navigation->pushViewController(step, false);
        env->settle();
        // Observed before anything is tapped, so a number handed back too early would be caught as
        // well.
        kit::NotificationCenter::defaultCenter().addObserver(
            &told, KTAccount::kKTUserForgetImputPasswordNotification, [&told](const kit::Notification& note) {
                told.number =
                    note.userInfo.value(KTAccount::kKTUserForgetImputPasswordPhoneNumber).toString();
            });
        type(step->passwordText(), QStringLiteral("secret77"));
        return step;
    }

    kit::ViewController* top(kit::ViewController* screen)
    {
        // Asks through the screen's own navigation stack, so `screen` must still be on it.
        return screen->navigationController()->topViewController();
    }

private slots:
    // Made anew for each test and each data row, so neither the SMS wait nor the session carries
    // over.
    void init() { env = std::make_unique<AccountEnvironment>(); }
    void cleanup() { env.reset(); }

    // Each field takes edits up to its limit, refuses whole what would pass it (typed or
    // pasted), always lets deletions through, and its button follows the length.
    void fieldsKeepTheirLimits_data()
    {
        QTest::addColumn<int>("kind");  // 0 phone, 1 code, 2 password
        QTest::addColumn<int>("limit");
        // The length from which the button works. Phone and code need their full length, while a
        // password may have 6 to 16 characters.
        QTest::addColumn<int>("enabledFrom");
        QTest::newRow("phone") << 0 << 11 << 11;
        QTest::newRow("code") << 1 << 4 << 4;
        QTest::newRow("password") << 2 << 16 << 6;
    }
    void fieldsKeepTheirLimits()
    {
        QFETCH(int, kind);
        QFETCH(int, limit);
        QFETCH(int, enabledFrom);
        kit::TextField* field = nullptr;
        kit::Button* button = nullptr;
        if (kind == 0) {
            auto* step = new KTUserRegisterImputPhoneNumber;
            env->show(step);
            field = step->phoneText();
            button = step->nextButton();
        } else if (kind == 1) {
            auto* step = codeStep(KTAccountStep::Register, 0);
            field = step->vertifyText();
            button = step->nextButton();
        } else {
            auto* step = KTUserImputPassword::create(KTAccountStep::Register, kNumber);
            env->show(step);
            field = step->passwordText();
            button = step->completeButton();
        }
        // For the password this types 5 digits (button off), the sixth (on) and the other ten. A
        // 17th is refused, and two deletions leave 14. Pasting "999" would make 17 and changes
        // nothing, while "99" fits exactly. Erasing 16 - 6 + 1 = 11 leaves 5, and the button is
        // off again.
        const QString full = QStringLiteral("1234567890123456").left(limit);
        QVERIFY(!button->isEnabled());
        type(field, full.left(enabledFrom - 1));
        QVERIFY(!button->isEnabled());
        type(field, full.mid(enabledFrom - 1, 1));
        QVERIFY(button->isEnabled());
        // For phone and code nothing is left to type here, as the button's threshold is already
        // the limit.
        type(field, full.mid(enabledFrom));
        QCOMPARE(field->text(), full);
        type(field, QStringLiteral("9"));
        QCOMPARE(field->text(), full);
        erase(field, 2);
        QCOMPARE(field->text(), full.left(limit - 2));
        // Two more would fit, three would not: the paste is refused whole, not cut short.
        paste(field, QStringLiteral("999"));
        QCOMPARE(field->text(), full.left(limit - 2));
        paste(field, QStringLiteral("99"));
        QCOMPARE(field->text(), full.left(limit - 2) + QStringLiteral("99"));
        erase(field, limit - enabledFrom + 1);
        QVERIFY(!button->isEnabled());
    }

    void phoneStepRefusesANumberNotStartingWithOne()
    {
        // Eleven digits, so the button is enabled and the refusal comes from the tap, not from the
        // length.
        auto* step = phoneStepWithNumber(KTAccountStep::Register, QStringLiteral("23912345678"));
        tap(step->nextButton());
        QCOMPARE(notices(step->contentScrollView()), QStringList{"手机号码格式不正确!"});
        // The field gives up the keyboard while the notice is up and takes it back after 1.5 s.
        QVERIFY(!step->phoneText()->isFirstResponder());
        env->advance(1.5);
        QVERIFY(step->phoneText()->isFirstResponder());
        // Waits for the servers before looking, so a request still on its way would be seen.
        // Nothing was sent, and so no wait was started either.
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QVERIFY(account().requests().isEmpty());
        QCOMPARE(env->delegate->registerAndForgetWaitTime(), qint64(0));
    }

    // The wait is set before the answer; a sent code is confirmed, its session kept, and
    // the SMS-code step of the flow opens 1.5 s later for the number.
    void phoneStepSendsTheCodeAndOpensTheCodeStep_data() { addFlows(); }
    void phoneStepSendsTheCodeAndOpensTheCodeStep()
    {
        QFETCH(KTAccountStep::Flow, flow);
        // Held, so that the state between tap and answer can be checked: the wait already at 60
        // and the loading view up.
        account().on(flowPath(flow), Reply::hold(Reply::json(result(0, {{"sessionid", "sms-77"}}))));
        auto* step = phoneStepWithNumber(flow);
        tap(step->nextButton());
        const RecordedRequest request = account().waitForRequest(flowPath(flow));
        QCOMPARE(request.queryValue("action"), QStringLiteral("send"));
        QCOMPARE(request.json().toObject().value("mobile").toString(), kNumber);
        QCOMPARE(env->delegate->registerAndForgetWaitTime(), qint64(60));
        QVERIFY(loadingUp());
        account().release();
        QVERIFY(env->waitForAnswer());
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().sessionid(), QStringLiteral("sms-77"));
        QCOMPARE(notices(step->contentScrollView()), QStringList{"验证码发送成功"});
        // The answer alone doesn't change the screen; the code step comes only after the notice
        // has had its 1.5 s.
        QCOMPARE(top(step), step);
        env->advance(1.5);
        // Watched, not just remembered: a fresh step may be made where a deleted one stood.
        QPointer<KTUserImputVerifyCode> code = qobject_cast<KTUserImputVerifyCode*>(top(step));
        QVERIFY(code);
        QCOMPARE(code->className(), flow == KTAccountStep::Register
                                        ? QStringLiteral("KTUserRegisterImputVerifyCode")
                                        : QStringLiteral("KTUserForgetImputVerifyCode"));
        QCOMPARE(code->phoneNumber(), kNumber);
        // The number the last code was sent for. The second half of the test relies on it: the
        // same number again needs no new SMS.
        QCOMPARE(step->recordPhoneNumber(), kNumber);

        // Back, and next again with the same number: no new request, a fresh code step.
        env->advance(0.35);
        step->navigationController()->popViewControllerAnimated(false);
        env->settle();
        tap(step->nextButton());
        env->advance(0.35);
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        // Still the one request from the first tap, although a second code step was opened.
        QCOMPARE(account().requests(flowPath(flow)).size(), 1);
        QVERIFY(top(step) != step && top(step) != code.data());
        QVERIFY(qobject_cast<KTUserImputVerifyCode*>(top(step)));
    }

    // Refusals show the base screen's text; replies that are not a dictionary with a numeric
    // "Result" end quietly; a failed transfer shows the toast. None opens the next step, and
    // the wait stays at 60.
    void phoneStepFailuresKeepTheScreen_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("toasted");
        // A server code with a text of its own gives a notice; the failed transfers further down
        // give a toast instead. Each row expects at most one of the two.
        QTest::newRow("server code") << Reply::json(result(-1010))
                                     << QStringList{"该手机号码1分钟内\n只能获取1条短信"} << QStringList{};
        // The table has no text for it: a notice with nothing to say is not shown.
        QTest::newRow("code the table lacks") << Reply::json(result(-77)) << QStringList{} << QStringList{};
        QTest::newRow("no Result") << Reply::json(QJsonObject{{"sessionid", "s"}}) << QStringList{}
                                   << QStringList{};
        QTest::newRow("null Result") << Reply::json(QJsonObject{{"Result", QJsonValue::Null}})
                                     << QStringList{} << QStringList{};
        // "0" as text isn't the number 0, so it doesn't count as success.
        QTest::newRow("text Result") << Reply::json(QJsonObject{{"Result", "0"}}) << QStringList{}
                                     << QStringList{};
        QTest::newRow("not JSON") << Reply::text("<html>busy</html>") << QStringList{} << QStringList{};
        QTest::newRow("a list") << Reply::json(QJsonArray{0}) << QStringList{} << QStringList{};
        QTest::newRow("dropped") << Reply::drop() << QStringList{} << QStringList{"网络不太顺畅哦~"};
        QTest::newRow("status 500") << Reply::withStatus(500) << QStringList{}
                                    << QStringList{"网络不太顺畅哦~"};
    }
    void phoneStepFailuresKeepTheScreen()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, toasted);
        account().on("/app/wifi/reg", reply);
        auto* step = phoneStepWithNumber(KTAccountStep::Register);
        tap(step->nextButton());
        QVERIFY(env->waitForAnswer());
        QVERIFY(!loadingUp());
        QCOMPARE(notices(step->contentScrollView()), shown);
        QCOMPARE(toasts(step->contentScrollView()), toasted);
        env->advance(1.5);
        QCOMPARE(top(step), step);
        // Left empty, so the failed number isn't taken for one whose code was already sent.
        QCOMPARE(step->recordPhoneNumber(), QString(""));
        // The wait was set when the request went out and a failure doesn't take it back.
        QCOMPARE(env->delegate->registerAndForgetWaitTime(), qint64(60));
        QVERIFY(KTAccessNetInfo::shareKTAccessNetInfo().sessionid().isEmpty());
    }

    // Shown right after a request: 60 grey and disabled, one less each second, "重新获取"
    // in blue and enabled after 61 s. Shown when the wait is over: "正在获取" for a second.
    void codeButtonCountsDownTheWait()
    {
        auto* step = codeStep(KTAccountStep::Register, 60);
        kit::Button* button = step->vertifyCodeButton();
        QCOMPARE(button->currentTitle(), QStringLiteral("60S后重发"));
        QCOMPARE(button->currentTitleColor(), kit::Color::lightGray());
        QVERIFY(!button->isEnabled());
        env->advance(1);
        QCOMPARE(button->currentTitle(), QStringLiteral("59S后重发"));
        // 60 s after the start the title reads 0 and the button is still off; it takes one more
        // second to free it, 61 in all.
        env->advance(59);
        QCOMPARE(button->currentTitle(), QStringLiteral("0S后重发"));
        QVERIFY(!button->isEnabled());
        env->advance(1);
        QCOMPARE(button->currentTitle(), QStringLiteral("重新获取"));
        QCOMPARE(button->currentTitleColor(), kit::Color::rgb(96, 163, 230));
        QVERIFY(button->isEnabled());
        // The timer ends with the countdown; otherwise it would go on ticking below zero.
        QVERIFY(!step->hasVertifyCodeTimer());

        // The first step has used up the shared wait, so this one, although of the other flow,
        // finds nothing left to count.
        auto* late = KTUserImputVerifyCode::create(KTAccountStep::Forget);
        late->setPhoneNumber(kNumber);
        step->navigationController()->pushViewController(late, false);
        env->settle();
        QCOMPARE(late->vertifyCodeButton()->currentTitle(), QStringLiteral("正在获取"));
        QVERIFY(!late->vertifyCodeButton()->isEnabled());
        env->advance(1);
        QCOMPARE(late->vertifyCodeButton()->currentTitle(), QStringLiteral("重新获取"));
        QVERIFY(late->vertifyCodeButton()->isEnabled());
    }

    // The wait stands still while the code step is covered, and goes on from there.
    void countdownResumesAfterThePasswordStep()
    {
        account().on("/app/wifi/reg", Reply::json(result(0)));
        auto* step = codeStep(KTAccountStep::Register, 60);
        // 60 less 10 leaves 50, the value that must still stand after 20 s under the password
        // step.
        env->advance(10);
        type(step->vertifyText(), QStringLiteral("1234"));
        tap(step->nextButton());
        QVERIFY(env->waitForAnswer());
        env->advance(0.35);
        QVERIFY(qobject_cast<KTUserRegisterImputPassword*>(top(step)));
        env->advance(20);
        QCOMPARE(env->delegate->registerAndForgetWaitTime(), qint64(50));
        step->navigationController()->popViewControllerAnimated(false);
        env->settle();
        // One second after coming back the count goes from 50 to 49. Had it run on while covered,
        // it would be near 29.
        env->advance(1);
        QCOMPARE(step->vertifyCodeButton()->currentTitle(), QStringLiteral("49S后重发"));
    }

    // A right code opens the flow's password step for the number; the check carries the
    // SMS session; a wrong one shows the tries, others the base screen's text.
    void codeCheck_data()
    {
        QTest::addColumn<KTAccountStep::Flow>("flow");
        QTest::addColumn<QJsonObject>("reply");
        // The class name of the screen that should open; empty means that the code step stays.
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("registration, right")
            << KTAccountStep::Register << result(0) << "KTUserRegisterImputPassword" << QStringList{};
        QTest::newRow("reset, right")
            << KTAccountStep::Forget << result(0) << "KTUserForgetImputPassword" << QStringList{};
        // The notice's numbers come from the reply: 2 errors out of a limit of 5 leave 3 tries.
        QTest::newRow("wrong code") << KTAccountStep::Register << result(-1021, {{"errnum", 2}, {"limit", 5}})
                                    << "" << QStringList{"验证码错误2次，还剩3次"};
        QTest::newRow("expired") << KTAccountStep::Forget << result(-1020) << ""
                                 << QStringList{"验证码过期\n请重新验证"};
        QTest::newRow("no Result") << KTAccountStep::Register << QJsonObject{{"msg", "x"}} << ""
                                   << QStringList{};
    }
    void codeCheck()
    {
        QFETCH(KTAccountStep::Flow, flow);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, opened);
        QFETCH(QStringList, shown);
        account().on(flowPath(flow), Reply::json(reply));
        // Set by hand because the test starts at the code step, skipping the phone step that would
        // have stored it.
        KTAccessNetInfo::shareKTAccessNetInfo().setSessionid(QStringLiteral("sms-42"));
        auto* step = codeStep(flow, 30);
        // The leading zero matters: the code has to reach the server as the text "0427", and a
        // number would read back here as an empty text.
        type(step->vertifyText(), QStringLiteral("0427"));
        tap(step->nextButton());
        const RecordedRequest request = account().waitForRequest(flowPath(flow));
        QCOMPARE(request.queryValue("action"), QStringLiteral("valid"));
        const QJsonObject body = request.json().toObject();
        QCOMPARE(body.value("code").toString(), QStringLiteral("0427"));
        QCOMPARE(body.value("mobile").toString(), kNumber);
        QCOMPARE(body.value("sessionid").toString(), QStringLiteral("sms-42"));
        QVERIFY(env->waitForAnswer());
        QCOMPARE(notices(step->contentScrollView()), shown);
        // A right code brings no notice, so the next screen is there after 0.35 s, without the 1.5
        // s the other steps wait.
        env->advance(0.35);
        if (opened.isEmpty()) {
            QCOMPARE(top(step), step);
            return;
        }
        QCOMPARE(top(step)->className(), opened);
        auto* password = qobject_cast<KTUserImputPassword*>(top(step));
        // Each flow's password step has its own accessor for the number. The casts rest on the
        // class name compared just above.
        const QString number =
            flow == KTAccountStep::Register
                ? static_cast<KTUserRegisterImputPassword*>(password)->registerPhoneNumber()
                : static_cast<KTUserForgetImputPassword*>(password)->forgetPhoneNumber();
        QCOMPARE(number, kNumber);
    }

    // A new code: the button has no title while asking; success restarts the wait at 60
    // with a new session; a server code frees the button when its notice closes; a body
    // that is not JSON or a failed transfer free it at once, with the toast.
    void resendCode_data()
    {
        QTest::addColumn<Reply>("reply");
        // Titles are checked twice, right after the answer and again once a notice has had its 1.5
        // s, since the cases differ in when the button comes back.
        QTest::addColumn<QString>("titleAfterAnswer");
        QTest::addColumn<QStringList>("toasted");
        QTest::addColumn<QString>("titleAfterNotice");
        // The title is still empty when the answer is in; 1.5 s later the countdown is running and
        // reads 59.
        QTest::newRow("sent") << Reply::json(result(0, {{"sessionid", "sms-2"}})) << "" << QStringList{}
                              << "59S后重发";
        QTest::newRow("refused") << Reply::json(result(-1011)) << "" << QStringList{} << "重新获取";
        // Here a body that isn't JSON gives the toast, unlike on the phone and password steps,
        // where it ends quietly.
        QTest::newRow("not JSON") << Reply::text("oops") << "重新获取" << QStringList{"网络不太顺畅哦~"}
                                  << "重新获取";
        QTest::newRow("dropped") << Reply::drop() << "重新获取" << QStringList{"网络不太顺畅哦~"}
                                 << "重新获取";
    }
    void resendCode()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, titleAfterAnswer);
        QFETCH(QStringList, toasted);
        QFETCH(QString, titleAfterNotice);
        account().on("/app/wifi/forgetpwd", reply);
        auto* step = codeStep(KTAccountStep::Forget, 0);
        // With no wait left, the button still needs this second of "正在获取" before it can be tapped.
        env->advance(1);
        kit::Button* button = step->vertifyCodeButton();
        QVERIFY(button->isEnabled());
        tap(button);
        QCOMPARE(button->currentTitle(), QString(""));
        QVERIFY(!button->isEnabled());
        QCOMPARE(account().waitForRequest("/app/wifi/forgetpwd").json().toObject().value("mobile").toString(),
                 kNumber);
        QVERIFY(env->waitForAnswer());
        QCOMPARE(button->currentTitle(), titleAfterAnswer);
        QCOMPARE(toasts(step->contentScrollView()), toasted);
        env->advance(1.5);
        QCOMPARE(button->currentTitle(), titleAfterNotice);
        // The title and the enabled state go together: only "重新获取" can be tapped, while a
        // countdown title can't.
        QCOMPARE(button->isEnabled(), titleAfterNotice == u"重新获取");
        if (titleAfterNotice != u"重新获取")
            QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().sessionid(), QStringLiteral("sms-2"));
    }

    void showPasswordToggles()
    {
        auto* step = KTUserImputPassword::create(KTAccountStep::Register, kNumber);
        env->show(step);
        kit::Button* toggle = step->showPasswordButton();
        // Passwords start hidden. Each tap has to change the button's selection, the hiding and
        // the icon together, and leave the keyboard in the field.
        QVERIFY(step->passwordText()->isSecureTextEntry());
        tap(toggle);
        QVERIFY(toggle->isSelected());
        QVERIFY(!step->passwordText()->isSecureTextEntry());
        QVERIFY(step->passwordText()->isFirstResponder());
        // The images are compared by their PNG data, that is by content rather than as objects.
        QCOMPARE(toggle->currentImage().pngData(), kit::Image::named("PasswordShow").pngData());
        tap(toggle);
        QVERIFY(!toggle->isSelected());
        QVERIFY(step->passwordText()->isSecureTextEntry());
        QVERIFY(step->passwordText()->isFirstResponder());
        QCOMPARE(toggle->currentImage().pngData(), kit::Image::named("PasswordHide").pngData());
    }

    // Registration: the new account's token, id and name are stored at once; 1.5 s later the
    // first profile form opens as a new user's. Neither password nor SMS session is logged.
    void registrationStoresTheAccountAndOpensTheProfileForm()
    {
        QStringList logged;
        // Replaces the silent sink of the environment for this test, so everything logged from
        // here on can be searched.
        kit::Log::setSink([&logged](const QString& line) { logged << line; });
        account().on("/app/wifi/reg",
                     Reply::json(result(
                         0, {{"access_token", "new-token-123456"}, {"uuid", "u-9"}, {"username", kNumber}})));
        KTAccessNetInfo::shareKTAccessNetInfo().setSessionid(QStringLiteral("sms-secret-55"));
        auto* step = KTUserImputPassword::create(KTAccountStep::Register, kNumber);
        env->show(step);
        // A space and mixed case, to prove that the password is sent just as typed, neither
        // trimmed nor changed.
        type(step->passwordText(), QStringLiteral("pa ss-Word9"));
        tap(step->completeButton());
        const QJsonObject body = account().waitForRequest("/app/wifi/reg").json().toObject();
        QCOMPARE(body.value("mobile").toString(), kNumber);
        QCOMPARE(body.value("password").toString(), QStringLiteral("pa ss-Word9"));
        // Sent as "0" followed by the number, here "013912345678".
        QCOMPARE(body.value("mobile_mac").toString(), QStringLiteral("0") + kNumber);
        QCOMPARE(body.value("sessionid").toString(), QStringLiteral("sms-secret-55"));
        QVERIFY(env->waitForAnswer());
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // Checked before the clock moves, so the account must be stored with the answer and not
        // when the form opens.
        QCOMPARE(session.access_token(), QStringLiteral("new-token-123456"));
        QCOMPARE(session.uuid(), QStringLiteral("u-9"));
        QCOMPARE(session.username(), kNumber);
        QCOMPARE(notices(step->contentScrollView()), QStringList{"注册成功"});
        env->advance(1.5);
        auto* form = qobject_cast<KTEditMyInfo*>(top(step));
        QVERIFY(form);
        QVERIFY(form->isNewUserRegister());
        // The sink writes into the local `logged`, so it's taken out before that list goes away,
        // and before the list is read.
        kit::Log::setSink(nullptr);
        for (const QString& line : logged) {
            QVERIFY2(!line.contains("pa ss-Word9"), qPrintable(line));
            QVERIFY2(!line.contains("sms-secret-55"), qPrintable(line));
        }
    }

    // A desktop keyring never set up asks for a new keyring's password at the token's first
    // write, in a dialog that takes the keyboard and may open away from the window: the
    // profile form, where the user types the nickname at once, opens only once the store has
    // answered, and meanwhile the step says what it waits for and offers no "完成".
    void registrationOpensTheFormOnceTheTokenIsWritten()
    {
        account().on("/app/wifi/reg",
                     Reply::json(result(
                         0, {{"access_token", "new-token-123456"}, {"uuid", "u-9"}, {"username", kNumber}})));
        // From here on the credential store leaves writes pending, as a keyring waiting for its
        // password would.
        env->app.credentials().setHolding(true);
        auto* step = KTUserImputPassword::create(KTAccountStep::Register, kNumber);
        env->show(step);
        type(step->passwordText(), QStringLiteral("pa ss-Word9"));
        tap(step->completeButton());
        QVERIFY(env->waitForAnswer());
        QCOMPARE(notices(step->contentScrollView()), QStringList{"注册成功"});
        // The answer has come and the token's write has begun, but it isn't finished; this is the
        // state the following checks are about.
        QVERIFY(env->app.credentials().pendingWrites() > 0);
        env->advance(1.5);
        // 31.5 s in all, far past the usual 1.5 s, so it's the pending write and not a longer
        // delay that holds the form back.
        env->advance(30);
        QCOMPARE(top(step), step);
        // Guarded, because the label is expected to be deleted once the store answers, which is
        // tested further down by the pointer turning null.
        QPointer<kit::Label> waiting =
            step->contentScrollView()->findChild<kit::Label*>(QStringLiteral("keyringReminder"));
        QVERIFY(waiting && waiting->isVisible());
        QVERIFY(waiting->text().startsWith(QStringLiteral("正在等待系统密钥环")));
        QVERIFY(!step->completeButton()->isEnabled());
        // An edit normally sets the button by the text's length. While the write is pending it
        // must not switch the button on, or a second registration could be sent.
        type(step->passwordText(), QStringLiteral("another-pass"));
        QVERIFY(!step->completeButton()->isEnabled());
        // Finishes the pending writes, so the token is in the store at once; the screen follows on
        // the next turn, in `settle`.
        env->app.credentials().setHolding(false);
        QVERIFY(env->app.credentials().values().values().contains(QStringLiteral("new-token-123456")));
        env->settle();
        QVERIFY(!waiting);
        auto* form = qobject_cast<KTEditMyInfo*>(top(step));
        QVERIFY(form);
        QVERIFY(form->isNewUserRegister());
        QCOMPARE(account().requests("/app/wifi/reg").size(), 1);
    }

    // Back from the profile form, whose leaving signed the new account out, "完成" does not
    // register the number again: it says the number is registered and returns to the log-in
    // screen with the number, to log in with it.
    void aRegisteredNumberIsNotRegisteredAgain()
    {
        account().on("/app/wifi/reg",
                     Reply::json(result(
                         0, {{"access_token", "new-token-123456"}, {"uuid", "u-9"}, {"username", kNumber}})));
        auto* root = new KTUserRegisterImputPhoneNumber;
        HandedBack told;
        KTUserImputPassword* step = passwordStepOver(root, KTAccountStep::Register, told);
        kit::NavigationController* navigation = step->navigationController();
        tap(step->completeButton());
        QVERIFY(env->waitForAnswer());
        // Time for the "注册成功" notice; the profile form then lies over the password step.
        env->advance(1.5);
        env->settle();
        QVERIFY(qobject_cast<KTEditMyInfo*>(navigation->topViewController()));
        navigation->popViewControllerAnimated(false);
        env->settle();
        QCOMPARE(navigation->topViewController(), step);
        // "0" is the token of a session nobody is signed in to, as in the tests where signing in
        // never happens.
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QStringLiteral("0"));
        QVERIFY(step->completeButton()->isEnabled());
        tap(step->completeButton());
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        // The second tap sent nothing: the count still stands at the one request of the first
        // registration.
        QCOMPARE(account().requests("/app/wifi/reg").size(), 1);
        // (Over "注册成功", which is still fading out.)
        QCOMPARE(notices(step->contentScrollView()).last(), QStringLiteral("手机号码已注册\n请登录"));
        env->advance(1.5);
        // The number is handed back first, and the stack then needs another 0.35 s to be at its
        // root.
        QCOMPARE(told.number, kNumber);
        env->advance(0.35);
        QCOMPARE(navigation->topViewController(), root);
    }

    // Reset: 1.5 s after "密码修改成功" the number goes to whoever listens and the stack
    // returns to its root.
    void resetHandsTheNumberBack()
    {
        account().on("/app/wifi/forgetpwd", Reply::json(result(0)));
        auto* root = new KTUserForgetImputPhoneNumber;
        HandedBack told;
        // The phone step lies beneath as the root, so returning to it can be told apart from
        // merely staying on the password step.
        KTUserImputPassword* step = passwordStepOver(root, KTAccountStep::Forget, told);
        kit::NavigationController* navigation = step->navigationController();
        tap(step->completeButton());
        QCOMPARE(account().waitForRequest("/app/wifi/forgetpwd").queryValue("action"),
                 QStringLiteral("setpwd"));
        QVERIFY(env->waitForAnswer());
        QCOMPARE(notices(step->contentScrollView()), QStringList{"密码修改成功"});
        // Empty while the notice is showing; the number must not be handed over before the 1.5 s
        // are up.
        QVERIFY(told.number.isEmpty());
        env->advance(1.5);
        QCOMPARE(told.number, kNumber);
        env->advance(0.35);
        QCOMPARE(navigation->topViewController(), root);
        // Unlike registration, a reset signs nobody in: the token stays "0" and the user has to
        // log in with the new password.
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QStringLiteral("0"));
    }

    void passwordStepFailuresKeepThePassword_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("toasted");
        QTest::newRow("server code") << Reply::json(result(-5)) << QStringList{"密码不符合要求"}
                                     << QStringList{};
        // Brings a token but no "Result", so it isn't a success and the token must not be stored.
        QTest::newRow("no Result") << Reply::json(QJsonObject{{"access_token", "t-1234567890"}})
                                   << QStringList{} << QStringList{};
        // Ends without notice or toast; only a failed transfer shows the toast on this step.
        QTest::newRow("not JSON") << Reply::text("x") << QStringList{} << QStringList{};
        QTest::newRow("dropped") << Reply::drop() << QStringList{} << QStringList{"网络不太顺畅哦~"};
    }
    void passwordStepFailuresKeepThePassword()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, toasted);
        account().on("/app/wifi/reg", reply);
        auto* step = KTUserImputPassword::create(KTAccountStep::Register, kNumber);
        env->show(step);
        type(step->passwordText(), QStringLiteral("secret77"));
        tap(step->completeButton());
        QVERIFY(env->waitForAnswer());
        QCOMPARE(notices(step->contentScrollView()), shown);
        QCOMPARE(toasts(step->contentScrollView()), toasted);
        // Past the 1.5 s after which a success would have moved on, so a screen that changes late
        // would be caught too.
        env->advance(1.5);
        QCOMPARE(top(step), step);
        // The typed password stays in the field, so the user can tap again without entering it
        // anew.
        QCOMPARE(step->passwordText()->text(), QStringLiteral("secret77"));
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(), QStringLiteral("0"));
    }
};

KT_TEST(TestKTAccountSteps)
#include "tst_KTAccountSteps.moc"
