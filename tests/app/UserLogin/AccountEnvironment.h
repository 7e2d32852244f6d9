#pragma once

#include "support/AppFixture.h"
#include "support/ScreenTaps.h"
#include "support/StandinSet.h"

#include "kit/core/Clock.h"
#include "kit/ui/Window.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

class AppDelegate;
class KTAccessNetInfo;

class KTAlertView;

namespace kit {
class NavigationController;
class TextField;
class ViewController;
}  // namespace kit

namespace kt::test {

// A fresh app for the account screens: the app fixture, a virtual clock, the stand-in
// servers with every client bound to them, a fresh session (no MAC yet), an application
// delegate (no SMS wait yet), the in-process messaging library and a key window.
class AccountEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;

    AccountEnvironment();
    ~AccountEnvironment();

    // Puts `root` in a new navigation stack as the window's root.
    kit::NavigationController* show(kit::ViewController* root);
    // Runs what is due now (next-turn work, replies already in).
    void settle();
    // Moves the virtual clock, running what falls due, then what is due now.
    void advance(double seconds);
    // Waits (real time) until no loading view is up: the pending request was answered.
    bool waitForAnswer();

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinSet servers;
    std::unique_ptr<AppDelegate> delegate;  // the application's delegate, keeper of the SMS wait
    std::unique_ptr<kit::Window> window;
};

// Typing and pasting through the field's editor, so every edit meets the field's veto.
void type(kit::TextField* field, const QString& text);
void paste(kit::TextField* field, const QString& text);
void erase(kit::TextField* field, int count);

// The texts of the self-closing notice boxes now inside `parent`.
QStringList notices(QWidget* parent);
// The dialogs now on the window `parent` (they stay until a button is pressed).
QList<KTAlertView*> dialogs(QWidget* parent);
// The toasts now on `view`.
QStringList toasts(QWidget* view);
// Whether a loading view is on the window.
bool loadingUp();

// The number and password the account tests sign in with.
inline const QString kNumber = QStringLiteral("13912345678");
inline const QString kPassword = QStringLiteral("Pass-word 7");

// An account server answer: "Result" `code` with the fields of `more`.
inline QJsonObject result(const QJsonValue& code, QJsonObject more = {})
{
    more.insert("Result", code);
    return more;
}

// The signed-in session.
KTAccessNetInfo& session();

}  // namespace kt::test
