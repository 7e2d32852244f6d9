#include "kit/pay/PayWallet.h"

#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

struct State {
    std::optional<PayWallet::Outcome> pinned;
    bool hasHandler = false;
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void(const QUrl&)> handler;
};

State& state()
{
    static State s;
    return s;
}

}  // namespace

PayWallet::Outcome PayWallet::outcome()
{
    if (state().pinned)
        return *state().pinned;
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
    state().pinned = outcome;
}

void PayWallet::setOpenUrlHandler(QObject* context, std::function<void(const QUrl&)> handler)
{
    state().context = context;
    state().hasContext = context != nullptr;
    state().handler = std::move(handler);
    state().hasHandler = bool(state().handler);
}

void PayWallet::returnToApplication(const QUrl& url)
{
    onNextTurn(nullptr, [url] {
        const State& s = state();
        if (!s.hasHandler) {
            // As on the phone: the wallet reopens the application with the URL.
            Application::sharedApplication().handleOpenURL(url, QStringLiteral("kit.wallet"));
            return;
        }
        if (!s.hasContext || s.context)
            s.handler(url);
    });
}

}  // namespace kit
