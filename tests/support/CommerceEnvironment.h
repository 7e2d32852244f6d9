#pragma once

#include "support/AppFixture.h"
#include "support/ScreenTaps.h"
#include "support/StandinServer.h"

#include "kit/core/Clock.h"
#include "kit/ui/Window.h"

#include <QJsonValue>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <memory>

class KTAlertView;
class QWidget;
namespace kit {
class NavigationController;
class ViewController;
}  // namespace kit

namespace kt::test {

// A fresh app around the shop: the app fixture, a virtual clock, the API stand-in (HTTP)
// and the account and order stand-ins (HTTPS, test CA), every server client bound to
// them, a signed-in user on a paid channel with an hour of Internet time, the payment
// libraries reset (WeChat registered, no wallet chosen), a stub log-in screen, a count of
// the authorisation requests posted, and a key window.
class CommerceEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;
    static constexpr auto kToken = "token-0123456789";
    static constexpr auto kOwnNumber = "13800138000";
    static constexpr auto kChannel = "61";
    static constexpr auto kBundleVersion = "2.1";

    CommerceEnvironment();
    ~CommerceEnvironment();

    // The shop's answers on the three servers (support/fixtures/CommerceFixtures.h).
    void installShopFixtures();
    // Shows `root` at the root of a navigation stack in the window (the view loads).
    kit::NavigationController* showInNavigation(kit::ViewController* root);
    // Pushes `screen` on that stack and lets it appear.
    void push(kit::ViewController* screen);
    // Runs next-turn work and what is due now.
    void settle();
    // Waits until `count` requests to `path` have come in and their answers were handled.
    void waitFor(StandinServer& server, const QString& path, int count = 1);
    // Advances the clock in small steps, letting answers in between.
    void advance(double seconds);

    QStringList toasts(const QWidget* in = nullptr) const;
    // Notice boxes (their texts) and dialogs (tag and message) now on screen.
    QStringList notices() const;
    QList<QPair<int, QString>> dialogs() const;
    KTAlertView* dialog(int tag) const;

    static QString api(const char* call) { return QStringLiteral("/kestrum/") + call; }
    static QString order(const char* call) { return QStringLiteral("/api/") + call; }
    static QString account(const char* call) { return QStringLiteral("/") + call; }

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinServer apiServer;
    StandinServer accountServer;
    StandinServer orderServer;
    std::unique_ptr<kit::Window> window;
    QPointer<kit::NavigationController> nav;
    int authorisations = 0;

private:
    QObject m_observer;
};

// A field that an answer leaves out, in tables of answers.
inline const QJsonValue kMissing{QJsonValue::Undefined};

}  // namespace kt::test
