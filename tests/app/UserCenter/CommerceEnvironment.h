#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"

#include "kit/core/Clock.h"
#include "kit/ui/Window.h"

#include <QPair>
#include <QStringList>
#include <memory>

class KTAlertView;
class QWidget;

namespace kt::test {

// A fresh app around the shop: the app fixture, a virtual clock, the API stand-in (HTTP)
// and the account and order stand-ins (HTTPS, test CA), every server client bound to
// them, a signed-in user on a paid channel with an hour of Internet time, the payment
// libraries reset (WeChat registered, no wallet chosen), and a key window.
class CommerceEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;
    static constexpr auto kToken = "token-0123456789";
    static constexpr auto kOwnNumber = "13800138000";
    static constexpr auto kChannel = "61";
    static constexpr auto kBundleVersion = "2.1";

    CommerceEnvironment();
    ~CommerceEnvironment();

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
};

}  // namespace kt::test
