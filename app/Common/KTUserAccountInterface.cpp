/*
 * Turns each account operation into one HTTP request and hands the caller's callbacks and context
 * on to the base client. The request methods share a pattern: collect the parameters, then call
 * get, getOnce, postJson or multipart, with getWithUuid covering the calls about a single user.
 * Session values such as the access token are read when a call is made, so a request uses whatever
 * the session holds at that moment. Registration and password reset each run in three steps, send,
 * check and finish, and the caller has to make them in that order.
 */
#include "KTUserAccountInterface.h"

#include "KTAccessNetInfo.h"
#include "KTApp.h"
#include "KTSettingKeys.h"
#include "KTUtility.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"

#include <QJsonArray>
#include <charconv>

namespace {

// The two prefixes ending in "?token=" are incomplete until withToken appends the token; the paths
// below them are used as they stand and carry the token as a parameter.
constexpr auto kKTAppEditUserToken = "app/wifi/user/edituserinfo?token=";
constexpr auto kKTAppAPICheckUserToken = "api/checkuser?token=";
constexpr auto interestListPath = "app/wifi/user/getinterests";
constexpr auto cancernBodyPath = "app/wifi/user/follow";
constexpr auto cancelConcernBodyPath = "app/wifi/user/cancelfollow";
constexpr auto concernListPath = "app/wifi/user/getfollowlist";
constexpr auto nearbyListPath = "app/wifi/user/getnearby";
constexpr auto defriendPath = "app/wifi/user/defriend";
constexpr auto cancelDeFriendPath = "app/wifi/user/canceldefriend";
constexpr auto reportUserPath = "app/wifi/user/report";
constexpr auto lookAtUserPath = "app/wifi/user/getuserdomain";
constexpr auto getChatUserInfoPath = "app/wifi/user/getchatuserinfo";
constexpr auto getDefriendListPath = "app/wifi/user/getdefriendlist";
constexpr auto cancelDefriendListPath = "app/wifi/user/canceldefriendlist";
constexpr auto getFansListPath = "app/wifi/user/getfanslist";
constexpr auto getPushListPath = "app/wifi/user/getpushmsglist";

using KTApp::session;

// Read from the settings on each call for the request bodies, whereas the constructor passes it to
// the HTTP client once. A setting changed later would reach the bodies but not that earlier call.
QString clientId()
{
    return kit::Settings::value(KTSettingKeys::kKTUserAccountClientID);
}

// The SMS code check of registration and of the password reset.
kit::Params codeCheck(const QString& mobile, const QString& code)
{
    return {
        {"client_id", clientId()}, {"mobile", mobile}, {"code", code}, {"sessionid", session().sessionid()}};
}

// The shortest text that reads back as the same single-precision number.
QString floatText(float value)
{
    // The shortest form of a float needs at most 15 characters (sign, nine digits, point, four for
    // the exponent), so 32 always suffice and the error code need not be tested.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the length has to come from the end pointer it
    // returns.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

// Gives the rest of the program the same shared instance that shareKTAppInterface returns.
KTUserAccountInterface& KTApp::account()
{
    return KTUserAccountInterface::shareKTAppInterface();
}

KTUserAccountInterface::KTUserAccountInterface()
    : KTServerClient(KTSettingKeys::kKTAppPassportQuorin, kit::HttpClient::Encoding::Json)
{
    // Set once at construction, so the client id and secret must be in the settings before the
    // shared instance is first used.
    httpClient().setBasicAuth(clientId(), kit::Settings::value(KTSettingKeys::KKTUserAccountClientSecret));
}

// Encoding keeps the token in one piece inside the URL. Unencoded, a token such as "a&b" would end
// at the ampersand and "b" would be read as another parameter.
QString KTUserAccountInterface::withToken(const char* pathPrefix, const QString& token)
{
    return QString::fromLatin1(pathPrefix) + QString::fromLatin1(kit::percentEncode(token));
}

// Both branches send the same parameters and differ only in the base call. The callbacks are moved
// in one branch or the other, so they are handed over exactly once.
void KTUserAccountInterface::getWithUuid(const char* path, const QString& uuid, KTSuccess success,
                                         KTFailure failure, QObject* context, bool once)
{
    const kit::Params params = {{"token", session().access_token()}, {"uuid", uuid}};
    if (once)
        getOnce(path, params, std::move(success), std::move(failure), context);
    else
        get(path, params, std::move(success), std::move(failure), context);
}

// The phone's MAC comes from the caller, while the router's MAC and the channel come from the
// session and must be set there before logging in.
void KTUserAccountInterface::userLoginWithUsername(const QString& username, const QString& password,
                                                   const QString& mobileMac, KTSuccess success,
                                                   KTFailure failure, QObject* context)
{
    const kit::Params params = {
        {"username", username},           {"password", password},
        {"channel", session().chan_id()}, {"router_mac", session().router_mac()},
        {"mobile_mac", mobileMac},        {"app_version", KTUtility::getAppVersion()},
    };
    postJson("app/wifi/login", params, std::move(success), std::move(failure), context);
}

// First step of registration. The three steps share one path and are told apart by the action in
// the query: send, valid, reg.
void KTUserAccountInterface::getRegisterCodeWithMobile(const QString& mobile, KTSuccess success,
                                                       KTFailure failure, QObject* context)
{
    postJson("app/wifi/reg?action=send", {{"client_id", clientId()}, {"mobile", mobile}}, std::move(success),
             std::move(failure), context);
}

// Second step: codeCheck adds the session id to the number and code, so the session must already
// hold it.
void KTUserAccountInterface::vertifyRegisterCodeWithMobile(const QString& mobile, const QString& vertifyCode,
                                                           KTSuccess success, KTFailure failure,
                                                           QObject* context)
{
    postJson("app/wifi/reg?action=valid", codeCheck(mobile, vertifyCode), std::move(success),
             std::move(failure), context);
}

// Last step of registration. The SMS code is not part of this body; the session id, which the code
// check sends as well, is. Replacing the session id between the two steps would make them carry
// different ids.
void KTUserAccountInterface::RegisterWithMobile(const QString& mobile, const QString& password,
                                                const QString& mobileMAC, KTSuccess success,
                                                KTFailure failure, QObject* context)
{
    const kit::Params params = {
        {"mobile", mobile},
        {"password", password},
        {"channel", session().chan_id()},
        {"router_mac", session().router_mac()},
        {"mobile_mac", mobileMAC},
        {"sessionid", session().sessionid()},
        {"client_id", clientId()},
        {"app_version", KTUtility::getAppVersion()},
    };
    postJson("app/wifi/reg?action=reg", params, std::move(success), std::move(failure), context);
}

// First step of the password reset, with the same body as the registration request; only the path
// sends it to the other procedure.
void KTUserAccountInterface::getForgetPasswordCodeWithMobile(const QString& mobile, KTSuccess success,
                                                             KTFailure failure, QObject* context)
{
    postJson("app/wifi/forgetpwd?action=send", {{"client_id", clientId()}, {"mobile", mobile}},
             std::move(success), std::move(failure), context);
}

// Uses the same body as the registration check, so a change in codeCheck affects both procedures.
void KTUserAccountInterface::vertifyForgetPasswordCodeWithMobile(const QString& mobile,
                                                                 const QString& vertifyCode,
                                                                 KTSuccess success, KTFailure failure,
                                                                 QObject* context)
{
    postJson("app/wifi/forgetpwd?action=valid", codeCheck(mobile, vertifyCode), std::move(success),
             std::move(failure), context);
}

// Last step of the reset. As in RegisterWithMobile, the session id is sent and the SMS code is
// not. The router and phone MACs and the application version are left out here.
void KTUserAccountInterface::findPasswordWithMobile(const QString& mobile, const QString& password,
                                                    KTSuccess success, KTFailure failure, QObject* context)
{
    const kit::Params params = {
        {"mobile", mobile},
        {"password", password},
        {"channel", session().chan_id()},
        {"sessionid", session().sessionid()},
        {"client_id", clientId()},
    };
    postJson("app/wifi/forgetpwd?action=setpwd", params, std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::getInternetEndTimeWithToken(const QString& token, const QString& channelId,
                                                         KTSuccess success, KTFailure failure,
                                                         QObject* context)
{
    // Only a null string selects the default. An empty string that is not null, such as
    // QString(""), is sent unchanged as an empty channel.
    const QString channel = channelId.isNull() ? QStringLiteral("45") : channelId;
    get("app/wifi/getonlineexpires", {{"token", token}, {"channel", channel}}, std::move(success),
        std::move(failure), context);
}

// The token goes into the path and the phone number is sent under the name "username". The token
// is the caller's, not the one in the session.
void KTUserAccountInterface::checkPhoneNumberWithToken(const QString& token, const QString& phoneNumber,
                                                       KTSuccess success, KTFailure failure, QObject* context)
{
    get(withToken(kKTAppAPICheckUserToken, token), {{"username", phoneNumber}}, std::move(success),
        std::move(failure), context);
}

// Takes the token as an argument, so it can be called with one that the session does not hold.
void KTUserAccountInterface::getUserinfoWithToken(const QString& token, KTSuccess success, KTFailure failure,
                                                  QObject* context)
{
    get("app/wifi/user/getuserinfo", {{"token", token}}, std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::uploadHeaderWithImageData(const QByteArray& imageData, KTSuccess success,
                                                       KTFailure failure, QObject* context)
{
    // The scratch copy is still written; the part itself comes from memory.
    const QString documents = kit::Files::documents();
    // A failed write is only logged. The upload goes on, because it does not read the file back.
    if (!kit::Files::writeAtomic(documents + QStringLiteral("/avatar.jpg"), imageData))
        KT_WARN(QStringLiteral("could not write the scratch copy avatar.jpg"));
    // In order: the form field name, the file name reported to the server, the content type and
    // the bytes. The type is fixed, so the caller must pass JPEG data; nothing here checks or
    // converts it.
    const QList<kit::FilePart> files = {{"avatar", "avatar.jpg", "image/jpeg", imageData}};
    // The empty braces mean there are no ordinary form fields, which leaves the token to travel in
    // the URL.
    multipart(withToken("app/wifi/user/uploadavatar?token=", session().access_token()), {}, files,
              std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::modifyUserInfoWithDic(const QJsonObject& dic, KTSuccess success,
                                                   KTFailure failure, QObject* context)
{
    // Keys and values are copied unchanged, so the caller must use the server's own field names.
    // Only the fields present in the object are sent, and an empty object gives an empty parameter
    // list. The token is kept out of the body and goes into the URL.
    kit::Params params;
    for (auto it = dic.begin(); it != dic.end(); ++it)
        params.append({it.key(), it.value()});
    postJson(withToken(kKTAppEditUserToken, session().access_token()), params, std::move(success),
             std::move(failure), context);
}

void KTUserAccountInterface::uploadLocationWithlng(double lng, double lat, const QString& location,
                                                   KTSuccess success, KTFailure failure, QObject* context)
{
    // Here the token is a body field rather than part of the URL. The coordinates stay doubles,
    // unlike those of nearbyListGetWithLongitude, which are sent as text.
    const kit::Params params = {
        {"token", session().access_token()}, {"lng", lng}, {"lat", lat}, {"location", location}};
    postJson("app/wifi/user/uploadlocation", params, std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::interestListGetWithNumber(const QString& number, KTSuccess success,
                                                       KTFailure failure, QObject* context)
{
    get(interestListPath, {{"token", session().access_token()}, {"num", number}}, std::move(success),
        std::move(failure), context);
}

void KTUserAccountInterface::concernBodyGetWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                                                    QObject* context)
{
    // The final true selects getOnce, since following a user changes data on the server although
    // it is a GET.
    getWithUuid(cancernBodyPath, uuid, std::move(success), std::move(failure), context, true);
}

void KTUserAccountInterface::cancelConcernBodyGetWithUUID(const QString& uuid, KTSuccess success,
                                                          KTFailure failure, QObject* context)
{
    // Undoing a follow is also a change, so it too goes through getOnce.
    getWithUuid(cancelConcernBodyPath, uuid, std::move(success), std::move(failure), context, true);
}

void KTUserAccountInterface::concernListGetWithSuccess(KTSuccess success, KTFailure failure, QObject* context)
{
    get(concernListPath, {{"token", session().access_token()}}, std::move(success), std::move(failure),
        context);
}

void KTUserAccountInterface::nearbyListGetWithLongitude(float longitude, float latitude, int gender,
                                                        KTSuccess success, KTFailure failure,
                                                        QObject* context)
{
    // The coordinates arrive as floats and go out through floatText, because widening them to
    // double would show extra digits: 116.4f would become 116.4000015258789 instead of "116.4".
    // The gender value is forwarded without a range check.
    const kit::Params params = {
        {"token", session().access_token()},
        {"lng", floatText(longitude)},
        {"lat", floatText(latitude)},
        {"sex", gender},
    };
    get(nearbyListPath, params, std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::defriendGetWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                                                 QObject* context)
{
    // Sent through getOnce for the same reason as the follow calls: a repeat would apply the
    // change again.
    getWithUuid(defriendPath, uuid, std::move(success), std::move(failure), context, true);
}

void KTUserAccountInterface::cancelDefriendGetWithUUID(const QString& uuid, KTSuccess success,
                                                       KTFailure failure, QObject* context)
{
    // Lifts the block for one user; postCancelDefriendListWithUserList does it for several in one
    // request.
    getWithUuid(cancelDeFriendPath, uuid, std::move(success), std::move(failure), context, true);
}

void KTUserAccountInterface::reportUserPostWithUUID(const QString& uuid, const QString& reason, int defriend,
                                                    KTSuccess success, KTFailure failure, QObject* context)
{
    // The defriend value travels with the report, so the caller needs no separate
    // defriendGetWithUUID request to pass it on. It is forwarded as given.
    const kit::Params params = {
        {"token", session().access_token()}, {"uuid", uuid}, {"reason", reason}, {"defriend", defriend}};
    postJson(reportUserPath, params, std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::lookAtUserGetWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                                                   QObject* context)
{
    // The last argument is left at false, so this goes through the ordinary get, as fits a call
    // that only reads.
    getWithUuid(lookAtUserPath, uuid, std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::getChatUserInfoWithUUID(const QString& uuid, KTSuccess success,
                                                     KTFailure failure, QObject* context)
{
    // Has the same parameters as lookAtUserGetWithUUID and also uses the ordinary get; only the
    // path differs.
    getWithUuid(getChatUserInfoPath, uuid, std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::getDefriendListWithSuccess(KTSuccess success, KTFailure failure,
                                                        QObject* context)
{
    get(getDefriendListPath, {{"token", session().access_token()}}, std::move(success), std::move(failure),
        context);
}

void KTUserAccountInterface::postCancelDefriendListWithUserList(const QStringList& userList,
                                                                KTSuccess success, KTFailure failure,
                                                                QObject* context)
{
    // The ids go out as a real JSON array, not as joined text: the list u1, u2 becomes
    // ["u1","u2"]. An empty list is still sent, as [].
    const kit::Params params = {{"token", session().access_token()},
                                {"userlist", QJsonArray::fromStringList(userList)}};
    postJson(cancelDefriendListPath, params, std::move(success), std::move(failure), context);
}

void KTUserAccountInterface::getFansListWithSuccess(KTSuccess success, KTFailure failure, QObject* context)
{
    get(getFansListPath, {{"token", session().access_token()}}, std::move(success), std::move(failure),
        context);
}

void KTUserAccountInterface::getPushMsgListWithRecordTimeStamp(const QString& recordTimeStamp,
                                                               KTSuccess success, KTFailure failure,
                                                               QObject* context)
{
    // The count is fixed at 10, so a caller who wants further messages has to call again with
    // another timestamp. The timestamp is converted to a number and back to text, so what is sent
    // is the parsed value and not the caller's original string.
    const kit::Params params = {
        {"token", session().access_token()},
        {"num", 10},
        {"timestamp", QString::number(kit::integerValue(recordTimeStamp))},
        {"app_system", "ios"},
    };
    get(getPushListPath, params, std::move(success), std::move(failure), context);
}
