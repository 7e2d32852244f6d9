/*
 * Translates order and recharge calls into the order server's paths and parameter names, then
 * leaves sending and callbacks to the base client. Adding an order is a form POST; the other calls
 * carry their parameters through get or getOnce. The package calls take the access token from the
 * caller, while the recharge calls read it from the session themselves. No order is remembered
 * here, so a caller must keep the order id to ask about it or cancel it later.
 */
#include "Shop/KTIndentInterface.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTUtility.h"
#include "kit/device/DeviceInfo.h"

namespace {

using KTApp::session;

}  // namespace

// Unlike the package client, this one gives the base no signing function.
KTIndentInterface::KTIndentInterface()
    : KTServerClient(KTSettingKeys::kKTAppOrderQuorin, kit::HttpClient::Encoding::Form)
{
}

// Ten strings of the same type stand in a row, so the compiler cannot catch two that are swapped.
// Check each call against this order, above all `goodsTarget`, `goodsChannel` and `goodsOnline` at
// the end.
void KTIndentInterface::produceIndentWithToken(const QString& token, const QString& goodId,
                                               const QString& goodName, const QString& goodPrice,
                                               const QString& channelAgencyID, const QString& channelName,
                                               const QString& paymode, const QString& goodsTarget,
                                               const QString& goodsChannel, const QString& goodsOnline,
                                               KTSuccess success, KTFailure failure, QObject* context)
{
    // `channel` is the session's current channel, while `channel_agency` and `channel_name` come
    // from the caller, so the two sources can differ if the session has moved on since the caller
    // read its values. `goods_type` and `client_system` are fixed for each order sent from here.
    const kit::Params params = {
        {"token", token},
        {"channel", session().chan_id()},
        {"app_version", KTUtility::getAppVersion()},
        {"goods_id", goodId},
        {"goods_type", "0"},
        {"goods_name", goodName},
        {"goods_price", goodPrice},
        {"channel_agency", channelAgencyID},
        {"channel_name", channelName},
        {"client_system", "ios"},
        {"client_version", kit::DeviceInfo::bundleVersion()},
        {"paymode", paymode},
        {"goods_target", goodsTarget},
        {"goods_channel", goodsChannel},
        {"goods_online", goodsOnline},
    };
    postForm("addorder", params, std::move(success), std::move(failure), context);
}

// Goes out through getOnce, where the state and list queries below use get. The order id must be
// one the server gave out.
void KTIndentInterface::cancelIndentWithToken(const QString& token, const QString& ordID, KTSuccess success,
                                              KTFailure failure, QObject* context)
{
    getOnce("cancelorder", {{"token", token}, {"ordid", ordID}}, std::move(success), std::move(failure),
            context);
}

void KTIndentInterface::queryIndentStateWithToken(const QString& token, const QString& ordID,
                                                  KTSuccess success, KTFailure failure, QObject* context)
{
    get("getstatus", {{"token", token}, {"ordid", ordID}}, std::move(success), std::move(failure), context);
}

void KTIndentInterface::queryIndentListWithToken(const QString& token, KTSuccess success, KTFailure failure,
                                                 QObject* context)
{
    get("getlist", {{"token", token}}, std::move(success), std::move(failure), context);
}

void KTIndentInterface::queryIndentHistoryChannelWithToken(const QString& token, KTSuccess success,
                                                           KTFailure failure, QObject* context)
{
    get("gethistorychannel", {{"token", token}}, std::move(success), std::move(failure), context);
}

// The original price comes before the discounted one, both as strings that are sent unchanged; no
// check here notices if they are exchanged.
void KTIndentInterface::rechargeAddorderWithTargetMobile(const QString& targetMobile, const QString& goodsId,
                                                         const QString& originalPrice,
                                                         const QString& discountPrice, const QString& payMode,
                                                         const QString& mobileRegion, KTSuccess success,
                                                         KTFailure failure, QObject* context)
{
    // The token is read at this point, so a login change before the call is picked up without the
    // caller doing anything.
    const kit::Params params = {
        {"token", session().access_token()},
        {"target_mobile", targetMobile},
        {"app_version", KTUtility::getAppVersion()},
        {"goods_id", goodsId},
        {"original_price", originalPrice},
        {"discount_price", discountPrice},
        {"client_system", "ios"},
        {"client_version", kit::DeviceInfo::bundleVersion()},
        {"mobile_region", mobileRegion},
        {"paymode", payMode},
    };
    postForm("recharge/addorder", params, std::move(success), std::move(failure), context);
}

// The recharge counterpart of the package state query: a different path, with the same `ordid`
// parameter name.
void KTIndentInterface::rechargeGetstatesWithOrdId(const QString& ordId, KTSuccess success, KTFailure failure,
                                                   QObject* context)
{
    get("recharge/getstatus", {{"token", session().access_token()}, {"ordid", ordId}}, std::move(success),
        std::move(failure), context);
}

void KTIndentInterface::rechargeGetlist(KTSuccess success, KTFailure failure, QObject* context)
{
    get("recharge/getlist", {{"token", session().access_token()}}, std::move(success), std::move(failure),
        context);
}
