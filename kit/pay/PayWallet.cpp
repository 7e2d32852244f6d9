/*
 * Decides how a simulated payment ends and carries the result URL back into the application.
 * Alipay and WeChatPay ask outcome first, build their own URL from it and pass that to
 * returnToApplication. A pinned outcome beats the setting, and an installed handler beats the
 * application's own URL entry. Both overrides live in one shared state and stay until replaced.
 */
#include "kit/pay/PayWallet.h"

#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

struct PayWalletState {
    std::optional<PayWallet::Outcome> pinned;
    bool hasHandler = false;
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void(const QUrl&)> handler;
};

PayWalletState& payWalletState()
{
    static PayWalletState s;
    return s;
}

}  // namespace

PayWallet::Outcome PayWallet::outcome()
{
    if (payWalletState().pinned)
        return *payWalletState().pinned;
    const QString chosen = Settings::value(QStringLiteral("kitPayWallet")).trimmed().toLower();
    if (chosen == QLatin1String("success"))
        return Outcome::Success;
    if (chosen == QLatin1String("fail"))
        return Outcome::Fail;
    if (chosen == QLatin1String("cancel"))
        return Outcome::Cancel;
    return Outcome::Unavailable;  // "notinstalled", empty or unknown
}

void PayWallet::setOutcome(std::optional<Outcome> outcome)
{
    payWalletState().pinned = outcome;
}

void PayWallet::setOpenUrlHandler(QObject* context, std::function<void(const QUrl&)> handler)
{
    payWalletState().context = context;
    payWalletState().hasContext = context != nullptr;
    payWalletState().handler = std::move(handler);
    payWalletState().hasHandler = bool(payWalletState().handler);
}

void PayWallet::returnToApplication(const QUrl& url)
{
    onNextTurn(nullptr, [url] {
        // The state is read when the turn comes, so a handler installed or removed after the call
        // still counts.
        const PayWalletState& s = payWalletState();
        if (!s.hasHandler) {
            // As on the phone: the wallet reopens the application with the URL.
            Application::sharedApplication().handleOpenURL(url, QStringLiteral("kit.wallet"));
            return;
        }
        // With its context gone the URL is dropped; it does not fall back to the application.
        if (!s.hasContext || s.context)
            s.handler(url);
    });
}

}  // namespace kit
