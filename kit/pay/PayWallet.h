#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

// What stands in for the payment applications on the phone. On a phone the wallet
// app opens, the user pays, and the wallet reopens this application with a result URL.
// Here the wallet's answer is chosen: by tests (setOutcome), or for the demo by the
// setting "kitPayWallet" ("success", "fail", "cancel", "notinstalled"). With neither,
// no wallet is available: WeChat counts as not installed, Alipay and UnionPay fail at once.
namespace kit {

class PayWallet {
public:
    enum class Outcome { Unavailable, Success, Fail, Cancel };

    static Outcome outcome();
    // Tests: pins the outcome; nullopt goes back to the setting.
    static void setOutcome(std::optional<Outcome> outcome);

    // Where a wallet's result URL goes, bound to `context` (tests). Without a handler
    // it goes to the application's open-URL entry, as on the phone.
    static void setOpenUrlHandler(QObject* context, std::function<void(const QUrl&)> handler);
    // Hands a wallet's result URL to the application on a later turn.
    static void returnToApplication(const QUrl& url);
};

}  // namespace kit
