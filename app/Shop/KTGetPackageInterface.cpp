/*
 * Builds the parameters of three package requests and passes them, with the caller's callbacks, to
 * the base client for sending. The constructor fixes what the requests share: the server setting,
 * form encoding and the signing function. Each call takes a new timestamp and stores nothing here,
 * so the calls can be made in any order.
 */
#include "Shop/KTGetPackageInterface.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTUtility.h"
#include "Common/SZKestrum.h"

// The signing function goes to the base once, here, so the methods below add no signature
// parameter themselves.
KTGetPackageInterface::KTGetPackageInterface()
    : KTServerClient(KTSettingKeys::kKTAppAPIMsQuorin, kit::HttpClient::Encoding::Form,
                     SZKestrum::dictionaryWithSignature1)
{
}

void KTGetPackageInterface::getChannelPachageWithChannelId(const QString& channelId, KTSuccess success,
                                                           KTFailure failure, QObject* context)
{
    get("getChanFeeset", {{"chan", channelId}, {"timestamp", KTUtility::getTimestamp()}}, std::move(success),
        std::move(failure), context);
}

void KTGetPackageInterface::getPachageDetailsWithChannelId(const QString& channelId,
                                                           const QString& packageFid, KTSuccess success,
                                                           KTFailure failure, QObject* context)
{
    get("getFeesetInfo", {{"chan", channelId}, {"fid", packageFid}, {"timestamp", KTUtility::getTimestamp()}},
        std::move(success), std::move(failure), context);
}

void KTGetPackageInterface::getInternetOfPowerWithPhoneMac(const QString& phoneMac, const QString& token,
                                                           KTSuccess success, KTFailure failure,
                                                           QObject* context)
{
    // `enstr` does not come from the caller: it is read from the shared net info while the request
    // is built, so that object must hold the current value before this call.
    const kit::Params params = {
        {"client_version", KTUtility::getAppVersion()},
        {"pmac", phoneMac},
        {"token", token},
        {"enstr", KTAccessNetInfo::shareKTAccessNetInfo().online_expires()},
        {"timestamp", KTUtility::getTimestamp()},
    };
    // Goes out through getOnce, while the two queries above use get.
    getOnce("tempInternet", params, std::move(success), std::move(failure), context);
}
