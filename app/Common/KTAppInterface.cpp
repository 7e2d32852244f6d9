/*
 * Turns the app's calls to one server into named GET-style requests. Each method gathers its
 * parameters from its arguments, the session and KTUtility, has some of them signed by SZKestrum,
 * and hands them with the two callbacks and the context to get() or getOnce() of the base client.
 * Log-in, network authorisation and log uploads use getOnce(); the other requests use get().
 * Nothing is kept here between calls, so session values are those of the moment of the call.
 */
#include "KTAppInterface.h"

#include "KTAccessNetInfo.h"
#include "KTSettingKeys.h"
#include "KTUtility.h"
#include "SZKestrum.h"

namespace {

constexpr auto vLogPath = "vLog";

}  // namespace

KTAppInterface::KTAppInterface()
    : KTServerClient(KTSettingKeys::kKTAppAPIMsQuorin, kit::HttpClient::Encoding::Form)
{
}

void KTAppInterface::uLogin(KTSuccess success, KTFailure failure, QObject* context)
{
    getOnce("uLogin", KTUtility::uLoginParameter(), std::move(success), std::move(failure), context);
}

void KTAppInterface::getInfoListWithTag(const QString& tag, const QString& backType, const QString& pageIndex,
                                        KTSuccess success, KTFailure failure, QObject* context)
{
    // The channel comes from the session and the range is always "all"; the caller chooses only
    // the tag, the back type and the page.
    const kit::Params params = {
        {"chan", KTAccessNetInfo::shareKTAccessNetInfo().chan_id()},
        {"tag", tag},
        {"backType", backType},
        {"range", "all"},
        {"pageidx", pageIndex},
    };
    get("getInfoList", params, std::move(success), std::move(failure), context);
}

void KTAppInterface::auth2InternetWithPmac(const QString& pmac, const QString& token, KTSuccess success,
                                           KTFailure failure, QObject* context)
{
    const kit::Params params = {
        {"pmac", pmac},
        {"token", token},
        {"client_version", KTUtility::getAppVersion()},
        {"timestamp", KTUtility::getTimestamp()},
    };
    // Signing is the last step, so that the signature call receives the complete set, timestamp
    // included. A parameter added to its result afterwards would not have been seen by it.
    getOnce("auth2Internet", SZKestrum::dictionaryWithSignature1(params), std::move(success),
            std::move(failure), context);
}

void KTAppInterface::getEnvInfo(KTSuccess success, KTFailure failure, QObject* context)
{
    get("envInfo", {}, std::move(success), std::move(failure), context);
}

void KTAppInterface::getMobileMac(KTSuccess success, KTFailure failure, QObject* context)
{
    get("getMyDevMac", {}, std::move(success), std::move(failure), context);
}

void KTAppInterface::checkOnlineWithPmac(const QString& pmac, KTSuccess success, KTFailure failure,
                                         QObject* context)
{
    // The caller gives only the pmac. The enstr value is read from the session, so the session
    // must already hold online_expires for the request to carry it.
    const kit::Params params = {
        {"pmac", pmac},
        {"enstr", KTAccessNetInfo::shareKTAccessNetInfo().online_expires()},
        {"timestamp", KTUtility::getTimestamp()},
    };
    get("checkOnline", SZKestrum::dictionaryWithSignature1(params), std::move(success), std::move(failure),
        context);
}

// Builds the record without sending it. All seven arguments are strings, so the compiler will not
// notice two of them swapped; keep their order in step with upLoadLogWithRefer_tag().
kit::Params KTAppInterface::vLogRecord(const QString& logaction, const QString& refer_tag,
                                       const QString& page_tag, const QString& jump_num,
                                       const QString& order_number, const QString& page_idx,
                                       const QString& keyword)
{
    KTAccessNetInfo& session = KTAccessNetInfo::shareKTAccessNetInfo();
    const QString chan = session.chan_id();
    const QString username = session.username();
    // The fields without a value are still sent, as empty strings. The version field takes the
    // second part of the app version split at underscores: "a_1.2" would give "io.1.2", and a
    // version without an underscore gives just "io.", since value(1) returns an empty string when
    // there is no such part.
    return {
        {"chan", chan},
        {"phonenum", username},
        {"worknum", ""},
        {"pmac", QStringLiteral("0") + username},
        {"ver", QStringLiteral("io.") + KTUtility::getAppVersion().split(u'_').value(1)},
        {"logaction", logaction},
        {"timestamp", KTUtility::getTimestamp()},
        {"nmac", ""},
        {"smac", ""},
        {"from", "app"},
        {"refer_tag", refer_tag},
        {"page_tag", page_tag},
        {"jump_num", jump_num},
        {"block_tag", ""},
        {"block_id", ""},
        {"ver_id", ""},
        {"order_number", order_number},
        {"page_idx", page_idx},
        {"keyword", keyword},
    };
}

void KTAppInterface::upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                            const QString& jump_num, const QString& order_number,
                                            const QString& page_idx, const QString& keyword,
                                            KTSuccess success, KTFailure failure, QObject* context,
                                            LogAction action)
{
    // Any action other than the two clicks is logged as "pv", so a new LogAction value needs its
    // own case here or it will be counted as one.
    const char* logaction = action == LogAction::WebClick ? "ww" : action == LogAction::Click ? "cl" : "pv";
    getOnce(vLogPath, vLogRecord(logaction, refer_tag, page_tag, jump_num, order_number, page_idx, keyword),
            std::move(success), std::move(failure), context);
}

void KTAppInterface::getMobileFeesetWithPhoneNumber(const QString& phoneNumber, KTSuccess success,
                                                    KTFailure failure, QObject* context)
{
    // Signed with the second signature function, as is the help list, while the two pmac requests
    // use the first. They are not interchangeable by name alone, so keep each request with its
    // own.
    const kit::Params params = {
        {"phonenum", phoneNumber},
        {"chan", KTAccessNetInfo::shareKTAccessNetInfo().chan_id()},
        {"client_version", KTUtility::getAppVersion()},
        {"timestamp", KTUtility::getTimestamp()},
    };
    get("getMobileFeeset", SZKestrum::dictionaryWithSignature2(params), std::move(success),
        std::move(failure), context);
}

void KTAppInterface::getHelpListSuccess(KTSuccess success, KTFailure failure, QObject* context)
{
    const kit::Params params = {
        {"chan", KTAccessNetInfo::shareKTAccessNetInfo().chan_id()},
        {"client_version", KTUtility::getAppVersion()},
        {"timestamp", KTUtility::getTimestamp()},
    };
    get("getHelpList", SZKestrum::dictionaryWithSignature2(params), std::move(success), std::move(failure),
        context);
}

// Shared by the app list and the app search, which both call getList and differ in a single pair:
// `key` names it and `value` fills it. getListWithPageIndex("2") thus sends tag=iOSapp with
// pageidx=2, and a search sends searchkey with the text. The page size is fixed at 10 for both.
kit::Params KTAppInterface::appListParams(const QString& key, const QString& value, const QString& pageIndex)
{
    return {
        {"chan", KTAccessNetInfo::shareKTAccessNetInfo().chan_id()},
        {"phonenum", ""},
        {"worknum", ""},
        {"pmac", ""},
        {"ver", KTUtility::getAppVersion()},
        {"logaction", "pv"},
        {"timestamp", KTUtility::getTimestamp()},
        {"nmac", ""},
        {"smac", ""},
        {"lan", ""},
        {"refer_tag", ""},
        {"page_tag", ""},
        {key, value},
        {"pageidx", pageIndex},
        {"pagesize", "10"},
        {"terminal", "ios"},
    };
}

void KTAppInterface::getListWithPageIndex(const QString& pageIndex, KTSuccess success, KTFailure failure,
                                          QObject* context)
{
    get("getList", appListParams("tag", "iOSapp", pageIndex), std::move(success), std::move(failure),
        context);
}

// Takes no page argument: a search asks for page index "1" only, with the same page size of 10 as
// the list.
void KTAppInterface::searchAppWithSearchkey(const QString& searchkey, KTSuccess success, KTFailure failure,
                                            QObject* context)
{
    get("getList", appListParams("searchkey", searchkey, "1"), std::move(success), std::move(failure),
        context);
}
