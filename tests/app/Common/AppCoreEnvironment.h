#pragma once

#include "support/AppFixture.h"
#include "support/StandinServer.h"

#include "kit/core/Clock.h"
#include "kit/net/HttpClient.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

namespace kt::test {

// A fresh app core for one test: its own data folder, user defaults and in-memory
// credential store (the app fixture), a virtual clock at a fixed time, pinned device
// facts, and the API, community, upgrade (HTTP) and account (HTTPS) stand-in servers,
// with every server client bound to them.
class AppCoreEnvironment {
public:
    static constexpr double kNow = 1'700'000'000;
    static constexpr auto kSignPrefix = "Pre9fixAB";
    static constexpr auto kSignSuffix = "Suf5x";
    static constexpr auto kApiSecret = "Secret16Letters0";
    static constexpr auto kClientId = "0123456789abcdef0123456789abcdef";
    static constexpr auto kClientSecret = "ClientSecret0123456789abcdefABCD";
    static constexpr auto kAdvertisingId = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

    AppCoreEnvironment();
    ~AppCoreEnvironment();

    // Drops the session and the page-view state, as a new process would.
    void restart();

    AppFixture app;
    kit::VirtualClock clock{kNow};
    StandinServer api;
    StandinServer community;
    StandinServer upgrade;
    StandinServer account;

    QString home() const { return app.home(); }
};

// Digests computed here, apart from the app's own code, for the signature checks.
inline QString md5Lower(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The values of a recorded request's pairs, without "sign".
Pairs withoutSign(const Pairs& pairs);

}  // namespace kt::test
