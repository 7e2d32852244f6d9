#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

// The WeChat library's side in this application: registration, the pay request and
// the handling of the URL WeChat reopens the application with.
namespace kit {

struct PayReq {
    QString partnerId;
    QString prepayId;
    QString nonceStr;
    quint32 timeStamp = 0;
    QString package;
    QString sign;
};

struct WeChatResponse {
    bool isPayResponse = false;
    int errCode = 0;  // 0 success, -1 error, -2 cancelled by the user
    QString errStr;
};

class WeChatPay {
public:
    static bool registerApp(const QString& appId);
    static QString registeredAppId();
    static bool isWXAppInstalled();
    // Hands the request to WeChat; false when WeChat cannot take it (not installed,
    // no application registered). The result comes back as a URL.
    static bool sendReq(const PayReq& request);
    // True when the URL is WeChat's answer to this application; then onResponse hears it.
    static bool handleOpenUrl(const QUrl& url, const std::function<void(const WeChatResponse&)>& onResponse);

    // The result URL WeChat opens for this application with a code.
    static QUrl resultUrl(int errCode);
    // Tests: requests sent so far.
    static QList<PayReq> sentRequests();
    static void reset();
};

}  // namespace kit
