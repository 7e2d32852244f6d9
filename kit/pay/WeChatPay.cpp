/*
 * Simulates the round trip to the wallet app: sendReq records a request and has PayWallet reopen
 * the application with a result URL, and handleOpenUrl turns such a URL back into a response. The
 * registered app id ties the two together, as it is the URL's scheme on the way out and the check
 * on the way in. registerApp therefore has to come first; until then sendReq and handleOpenUrl
 * both return false.
 */
#include "kit/pay/WeChatPay.h"

#include "kit/pay/PayWallet.h"

#include <QUrlQuery>

namespace kit {

namespace {

struct WeChatPayState {
    QString appId;
    QList<PayReq> sent;
};

WeChatPayState& weChatPayState()
{
    static WeChatPayState s;
    return s;
}

}  // namespace

bool WeChatPay::registerApp(const QString& appId)
{
    if (appId.isEmpty())
        return false;
    weChatPayState().appId = appId;
    return true;
}

QString WeChatPay::registeredAppId()
{
    return weChatPayState().appId;
}

bool WeChatPay::isWXAppInstalled()
{
    return PayWallet::outcome() != PayWallet::Outcome::Unavailable;
}

bool WeChatPay::sendReq(const PayReq& request)
{
    if (weChatPayState().appId.isEmpty() || !isWXAppInstalled())
        return false;
    weChatPayState().sent << request;
    switch (PayWallet::outcome()) {
        case PayWallet::Outcome::Success:
            PayWallet::returnToApplication(resultUrl(0));
            break;
        case PayWallet::Outcome::Cancel:
            PayWallet::returnToApplication(resultUrl(-2));
            break;
        // Fail is what arrives here, since Unavailable was turned away above.
        default:
            PayWallet::returnToApplication(resultUrl(-1));
            break;
    }
    return true;
}

QUrl WeChatPay::resultUrl(int errCode)
{
    QUrl url;
    url.setScheme(weChatPayState().appId);
    url.setHost(QStringLiteral("pay"));
    url.setPath(QStringLiteral("/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("returnKey"), QString());
    query.addQueryItem(QStringLiteral("ret"), QString::number(errCode));
    url.setQuery(query);
    return url;
}

// The scheme is compared without regard to case because QUrl lowercases it while the id is kept as
// registered: wxAB comes back as wxab.
bool WeChatPay::handleOpenUrl(const QUrl& url, const std::function<void(const WeChatResponse&)>& onResponse)
{
    // Only URLs addressed to our own registered WeChat id are WeChat's answers.
    if (weChatPayState().appId.isEmpty() || url.scheme().compare(weChatPayState().appId, Qt::CaseInsensitive) != 0)
        return false;
    WeChatResponse response;
    response.isPayResponse = url.host() == QLatin1String("pay");
    bool ok = false;
    const int code = QUrlQuery(url).queryItemValue(QStringLiteral("ret")).toInt(&ok);
    // A missing or non-numeric ret counts as an error, while -2 passes through with an empty
    // errStr.
    response.errCode = ok ? code : -1;
    if (response.errCode == -1)
        response.errStr = QStringLiteral("payment failed");
    if (onResponse)
        onResponse(response);
    return true;
}

QList<PayReq> WeChatPay::sentRequests()
{
    return weChatPayState().sent;
}

void WeChatPay::reset()
{
    weChatPayState() = {};
}

}  // namespace kit
