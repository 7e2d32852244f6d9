#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The Alipay library's side: the pay call and the processing of the result URL
// ("<scheme>://safepay/?<result>") that Alipay reopens the application with.
// Results are dictionaries with "resultStatus" (9000 paid, 8000 processing,
// 4000 failed, 6001 cancelled, 6002 network error), "memo" and "result".
namespace kit {

class Alipay {
public:
    using ResultCallback = std::function<void(const QJsonObject& result)>;

    // Starts a payment of a signed order; the result reaches `callback` once, on a
    // later turn (directly, or through the result URL). Skipped when `context` is gone.
    // A new payment replaces one still waiting for its result.
    static void payOrder(const QString& orderString, const QString& fromScheme, ResultCallback callback,
                         QObject* context = nullptr);
    // For a URL with host "safepay": the result goes to the pending pay call, or to
    // `standbyCallback` when no pay call waits (the app was restarted meanwhile).
    // Other URLs are left alone.
    static void processPaymentResultUrl(const QUrl& url, ResultCallback standbyCallback);

    static QUrl resultUrl(const QString& scheme, const QJsonObject& result);
    // Tests: order strings paid so far.
    static QStringList paidOrders();
    static void reset();
};

}  // namespace kit
