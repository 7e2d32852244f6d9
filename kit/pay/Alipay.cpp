/*
 * Plays the payment library's part inside one process: a pay call stores its callback, the
 * wallet's chosen outcome becomes a result dictionary, and the dictionary travels back as a URL.
 * payOrder packs it with resultUrl and PayWallet reopens the application with it;
 * processPaymentResultUrl unpacks it and wakes the stored callback. Without a wallet the URL trip
 * is skipped and the failure is delivered directly on a later turn. Both ways end in
 * deliverToPending, which empties the single waiting slot shared through alipayState.
 */
#include "kit/pay/Alipay.h"

#include "kit/core/Clock.h"
#include "kit/pay/PayWallet.h"

#include <QJsonDocument>
#include <QPointer>
#include <optional>
#include <utility>

namespace kit {

namespace {

struct Pending {
    Alipay::ResultCallback callback;
    QPointer<QObject> context;
    // Tells a payment started without a context from one whose context has since been destroyed;
    // the QPointer is null in both cases.
    bool hasContext = false;
};

struct AlipayState {
    // One payment at a time, as with the wallet: a new pay call replaces a waiting one.
    std::optional<Pending> pending;
    QStringList orders;
};

AlipayState& alipayState()
{
    static AlipayState s;
    return s;
}

QJsonObject result(const char* status, const char* memo)
{
    return {{QStringLiteral("resultStatus"), QString::fromLatin1(status)},
            {QStringLiteral("memo"), QString::fromUtf8(memo)},
            {QStringLiteral("result"), QString()}};
}

void deliverToPending(const QJsonObject& r, const Alipay::ResultCallback& standby)
{
    if (!alipayState().pending) {
        if (standby)
            standby(r);
        return;
    }
    // The slot is emptied before the callback runs, so a callback that starts another payment
    // keeps its new entry.
    const Pending p = *std::exchange(alipayState().pending, std::nullopt);
    if (p.callback && (!p.hasContext || p.context))
        p.callback(r);
}

}  // namespace

void Alipay::payOrder(const QString& orderString, const QString& fromScheme, ResultCallback callback,
                      QObject* context)
{
    alipayState().orders << orderString;
    alipayState().pending = Pending{std::move(callback), context, context != nullptr};
    switch (PayWallet::outcome()) {
        case PayWallet::Outcome::Unavailable:
            // No wallet to switch to: the library answers by itself.
            onNextTurn(nullptr, [] { deliverToPending(result("4000", "Alipay is not available"), nullptr); });
            break;
        case PayWallet::Outcome::Success:
            PayWallet::returnToApplication(resultUrl(fromScheme, result("9000", "")));
            break;
        case PayWallet::Outcome::Cancel:
            PayWallet::returnToApplication(resultUrl(fromScheme, result("6001", "")));
            break;
        case PayWallet::Outcome::Fail:
            PayWallet::returnToApplication(resultUrl(fromScheme, result("4000", "")));
            break;
    }
}

void Alipay::processPaymentResultUrl(const QUrl& url, ResultCallback standbyCallback)
{
    if (url.host() != QLatin1String("safepay"))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(url.query(QUrl::FullyDecoded).toUtf8());
    if (!doc.isObject())
        return;  // not a result this library wrote
    deliverToPending(doc.object(), standbyCallback);
}

QUrl Alipay::resultUrl(const QString& scheme, const QJsonObject& r)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("safepay"));
    url.setPath(QStringLiteral("/"));
    // DecodedMode makes QUrl escape the JSON where needed, so a percent sign in a value survives
    // the full decoding in processPaymentResultUrl.
    url.setQuery(QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact)), QUrl::DecodedMode);
    return url;
}

QStringList Alipay::paidOrders()
{
    return alipayState().orders;
}

void Alipay::reset()
{
    alipayState() = {};
}

}  // namespace kit
