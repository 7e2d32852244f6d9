#include "AppCoreEnvironment.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTUpdateAPP.h"
#include "Common/KTUserAccountInterface.h"
#include "Shop/KTGetPackageInterface.h"
#include "kit/core/Files.h"
#include "support/TestRegistry.h"
#include "support/fixtures/AppCoreFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <algorithm>

using namespace kt::test;

namespace {

enum class Server { Api, Community, Upgrade, Account };
// None means that sign must be absent altogether, not merely unchecked. One and Two pick the
// hashing scheme in signatureOf().
enum class Sig { None, One, Two };

// One client operation and the request it must put on the wire.
struct Case {
    // Becomes the name of the data row. "report" occurs in both the community and the account
    // table, so a name alone doesn't identify a case; the index does.
    const char* name;
    Server server;
    // Receives the two callbacks from run(). The lambdas fetch the client through app(),
    // community() and the like when they run, so building the table makes no call.
    std::function<void(KTSuccess, KTFailure)> call;
    QByteArray method;
    QString path;
    Pairs query;       // decoded query pairs, in order, without "sign"
    Pairs form;        // decoded form body pairs, without "sign"
    QJsonObject json;  // JSON body (account POSTs)
    // Last member with a default, so a row may stop early: the members it leaves out stay empty
    // and the request must then be unsigned.
    Sig sig = Sig::None;
};

KTAppInterface& app()
{
    return KTAppInterface::shareKTAppInterface();
}
KTGetPackageInterface& package()
{
    return KTGetPackageInterface::shareKTAppInterface();
}
KTHotMessageInterface& community()
{
    return KTHotMessageInterface::shareInterface();
}
KTUserAccountInterface& account()
{
    return KTUserAccountInterface::shareKTAppInterface();
}

// Every expected timestamp is this value, so the clients must see a clock that stands at it. A
// changed clock setting breaks the query comparison and the signatures together.
const QString ts = QStringLiteral("1700000000");
const QString token = QStringLiteral("tok/en+1=");  // travels percent-encoded

// Works out the expected sign on its own, without SZKestrum, so a mistake there can't hide itself.
// It hashes the raw, decoded values: {chan=62, timestamp=1700000000} gives the text
// "chan=62&timestamp=1700000000" before the secret parts are added.
QString signatureOf(const Pairs& pairs, Sig sig)
{
    Pairs sorted = pairs;
    // Sorts a copy, since the caller's order is the order on the wire. Only keys are compared, and
    // std::sort doesn't keep the order of equal ones, so the keys of a request must be unique for
    // the digest to be well defined.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList texts;
    for (const auto& [k, v] : sorted)
        texts << k + '=' + v;
    // Two rounds: the pair text is hashed to lower-case hex, then that hex is hashed again between
    // prefix and suffix. The result stays in lower case.
    if (sig == Sig::One)
        return md5Lower(AppCoreEnvironment::kSignPrefix + md5Lower(texts.join('&')) +
                        AppCoreEnvironment::kSignSuffix);
    // One round, with the secret as a last pair, as in
    // "chan=61&client_version=ios_2.1&timestamp=1700000000&apiSecret=…", and upper-case hex at the
    // end. Anything but Sig::One lands here, so callers must deal with Sig::None first, as
    // operation() does.
    return md5Lower(texts.join('&') + "&apiSecret=" + AppCoreEnvironment::kApiSecret).toUpper();
}

// Expected vLog query, shared by three rows that differ only in logaction. The call passes "R",
// "P", "12" and "k w", which appear as refer_tag, page_tag, order_number and keyword; the empty
// values must still be sent as keys.
Pairs vlog(const QString& action)
{
    // Here pmac is a "0" followed by the phone number from init(): 13800138000 gives 013800138000.
    // Also, ver has the form io.2.1, while the other rows expect ios_2.1. The pairs are compared
    // in order, so read them left to right, line by line.
    return {{"chan", "61"},         {"phonenum", "13800138000"},
            {"worknum", ""},        {"pmac", "013800138000"},
            {"ver", "io.2.1"},      {"logaction", action},
            {"timestamp", ts},      {"nmac", ""},
            {"smac", ""},           {"from", "app"},
            {"refer_tag", "R"},     {"page_tag", "P"},
            {"jump_num", "0"},      {"block_tag", ""},
            {"block_id", ""},       {"ver_id", ""},
            {"order_number", "12"}, {"page_idx", "0"},
            {"keyword", "k w"}};
}

// Expected getList query for both listing and search. The variable pair sits between page_tag and
// pageidx: tag=iOSapp for the list, searchkey=热点 for the search. The search call passes no page
// and must ask for page 1. phonenum stays empty here although init() sets a user name.
Pairs appList(const QString& key, const QString& value, const QString& page)
{
    return {{"chan", "61"},     {"phonenum", ""},    {"worknum", ""},    {"pmac", ""},
            {"ver", "ios_2.1"}, {"logaction", "pv"}, {"timestamp", ts},  {"nmac", ""},
            {"smac", ""},       {"lan", ""},         {"refer_tag", ""},  {"page_tag", ""},
            {key, value},       {"pageidx", page},   {"pagesize", "10"}, {"terminal", "ios"}};
}

std::vector<Case> apiCases()
{
    using S = KTSuccess;
    using F = KTFailure;
    // Values that a call doesn't pass come from init(), such as chan 61 or enstr "enc+str". uLogin
    // is an exception and must send chan 45 in spite of the stored 61. Rows such as envInfo end
    // after the path, which demands an empty query and no signature.
    return {
        {"uLogin",
         Server::Api,
         [](S s, F f) { app().uLogin(s, f); },
         "GET",
         "/kestrum/uLogin",
         {{"chan", "45"},
          {"phonenum", ""},
          {"worknum", ""},
          {"pmac", "3F2504E04F89"},
          {"ver", "ios_2.1"},
          {"logaction", "lg"},
          {"timestamp", ts},
          {"imei", "012555001197276"},
          {"nmac", ""},
          {"smac", ""},
          {"lan", "zh"},
          {"width", "320"},
          {"height", "568"},
          {"ua", "Apple_iPhone6_9.2"}}},
        {"getInfoList",
         Server::Api,
         [](S s, F f) { app().getInfoListWithTag("t", "b", "2", s, f); },
         "GET",
         "/kestrum/getInfoList",
         {{"chan", "61"}, {"tag", "t"}, {"backType", "b"}, {"range", "all"}, {"pageidx", "2"}}},
        {"auth2Internet",
         Server::Api,
         [](S s, F f) { app().auth2InternetWithPmac("A1B2C3D4E5F6", token, s, f); },
         "GET",
         "/kestrum/auth2Internet",
         {{"pmac", "A1B2C3D4E5F6"}, {"token", token}, {"client_version", "ios_2.1"}, {"timestamp", ts}},
         {},
         {},
         Sig::One},
        {"envInfo", Server::Api, [](S s, F f) { app().getEnvInfo(s, f); }, "GET", "/kestrum/envInfo"},
        {"getMyDevMac", Server::Api, [](S s, F f) { app().getMobileMac(s, f); }, "GET",
         "/kestrum/getMyDevMac"},
        {"checkOnline",
         Server::Api,
         [](S s, F f) { app().checkOnlineWithPmac("A1B2C3D4E5F6", s, f); },
         "GET",
         "/kestrum/checkOnline",
         {{"pmac", "A1B2C3D4E5F6"}, {"enstr", "enc+str"}, {"timestamp", ts}},
         {},
         {},
         Sig::One},
        {"vLog pv", Server::Api,
         [](S s, F f) { app().upLoadLogWithRefer_tag("R", "P", "0", "12", "0", "k w", s, f); }, "GET",
         "/kestrum/vLog", vlog("pv")},
        {"vLog ww", Server::Api,
         [](S s, F f) {
             // The longer argument list picks the log action; nullptr only fills the parameter
             // before it. WebClick must travel as "ww", while the row above leaves both arguments
             // out and expects "pv".
             app().upLoadLogWithRefer_tag("R", "P", "0", "12", "0", "k w", s, f, nullptr,
                                          KTAppInterface::LogAction::WebClick);
         },
         "GET", "/kestrum/vLog", vlog("ww")},
        {"vLog cl", Server::Api,
         [](S s, F f) {
             // Click must travel as "cl"; everything else in the query equals the other two vLog
             // rows.
             app().upLoadLogWithRefer_tag("R", "P", "0", "12", "0", "k w", s, f, nullptr,
                                          KTAppInterface::LogAction::Click);
         },
         "GET", "/kestrum/vLog", vlog("cl")},
        {"getMobileFeeset",
         Server::Api,
         [](S s, F f) { app().getMobileFeesetWithPhoneNumber("139", s, f); },
         "GET",
         "/kestrum/getMobileFeeset",
         {{"phonenum", "139"}, {"chan", "61"}, {"client_version", "ios_2.1"}, {"timestamp", ts}},
         {},
         {},
         Sig::Two},
        {"getHelpList",
         Server::Api,
         [](S s, F f) { app().getHelpListSuccess(s, f); },
         "GET",
         "/kestrum/getHelpList",
         {{"chan", "61"}, {"client_version", "ios_2.1"}, {"timestamp", ts}},
         {},
         {},
         Sig::Two},
        {"getList", Server::Api, [](S s, F f) { app().getListWithPageIndex("3", s, f); }, "GET",
         "/kestrum/getList", appList("tag", "iOSapp", "3")},
        {"getList search", Server::Api, [](S s, F f) { app().searchAppWithSearchkey("热点", s, f); }, "GET",
         "/kestrum/getList", appList("searchkey", "热点", "1")},
        {"getChanFeeset",
         Server::Api,
         [](S s, F f) { package().getChannelPachageWithChannelId("62", s, f); },
         "GET",
         "/kestrum/getChanFeeset",
         {{"chan", "62"}, {"timestamp", ts}},
         {},
         {},
         Sig::One},
        {"getFeesetInfo",
         Server::Api,
         [](S s, F f) { package().getPachageDetailsWithChannelId("62", "F9", s, f); },
         "GET",
         "/kestrum/getFeesetInfo",
         {{"chan", "62"}, {"fid", "F9"}, {"timestamp", ts}},
         {},
         {},
         Sig::One},
        {"tempInternet",
         Server::Api,
         [](S s, F f) { package().getInternetOfPowerWithPhoneMac("A1B2C3D4E5F6", token, s, f); },
         "GET",
         "/kestrum/tempInternet",
         {{"client_version", "ios_2.1"},
          {"pmac", "A1B2C3D4E5F6"},
          {"token", token},
          {"enstr", "enc+str"},
          {"timestamp", ts}},
         {},
         {},
         Sig::One},
        {"upgrade.php",
         Server::Upgrade,
         [](S s, F f) { KTUpdateAPP::shareInterface().updateApp(s, f); },
         "GET",
         "/upgrade.php",
         {{"MAC", "A1:B2:C3:D4:E5:F6"}, {"channel", "61"}, {"version", "2.1"}, {"model", "DAZOZUROZE_ZEZ"}}},
    };
}

// Every row here is signed with scheme Two. The GET calls carry sign in the query, while feedback
// and replyPost carry their pairs and sign in a form body and must leave the URL without a query.
// userid and currentid are the U77 stored by init(), even where the call doesn't pass it.
std::vector<Case> communityCases()
{
    using S = KTSuccess;
    using F = KTFailure;
    // Common path prefix; a row adds only its operation name. The rows also pin pairs that the
    // caller never passes, such as display=1 or client=ios, and these count towards the signature
    // like any other.
    const QString p = "/Interfaces/Appv27/";
    return {
        {"feedback",
         Server::Community,
         [](S s, F f) { community().postAdviceFeedbookType("1", "好 & 快", s, f); },
         "POST",
         p + "feedback",
         {},
         {{"chan", "61"},
          {"userid", "U77"},
          {"type", "1"},
          {"revisit", "0"},
          {"telphone", "13800138000"},
          {"content", "好 & 快"},
          {"X86_mac", "AABBCCDDEEFF"}},
         {},
         Sig::Two},
        {"getPostList",
         Server::Community,
         [](S s, F f) { community().getPostListWithOrder("1", "1", "0", s, f); },
         "GET",
         p + "getPostList",
         {{"currentid", "U77"},
          {"order", "1"},
          {"pageidx", "1"},
          {"lastid", "0"},
          {"client", "ios"},
          {"display", "1"}},
         {},
         {},
         Sig::Two},
        {"getReplyList",
         Server::Community,
         [](S s, F f) { community().getReplyListWithPostID("P1", "2", s, f); },
         "GET",
         p + "getReplyList",
         {{"chan", "61"},
          {"postid", "P1"},
          {"pageidx", "2"},
          {"currentid", "U77"},
          {"pagesize", "10"},
          {"order", "1"}},
         {},
         {},
         Sig::Two},
        {"replyPost",
         Server::Community,
         [](S s, F f) { community().replyPostWithPostID("P1", "评论", "", s, f); },
         "POST",
         p + "replyPost",
         {},
         {{"chan", "61"},
          {"postid", "P1"},
          {"userid", "U77"},
          {"anonymous", "99"},
          {"content", "评论"},
          {"to_userid", ""},
          {"account", "13800138000"}},
         {},
         Sig::Two},
        {"supportPost",
         Server::Community,
         [](S s, F f) { community().supportPostWithID("C5", "comment", s, f); },
         "GET",
         p + "supportPost",
         {{"chan", "61"}, {"for", "comment"}, {"userid", "U77"}, {"id", "C5"}},
         {},
         {},
         Sig::Two},
        {"collection",
         Server::Community,
         [](S s, F f) { community().collectionWithPostID("P1", "add", s, f); },
         "GET",
         p + "collection",
         {{"chan", "61"}, {"userid", "U77"}, {"operat", "add"}, {"id", "P1"}},
         {},
         {},
         Sig::Two},
        {"report",
         Server::Community,
         [](S s, F f) { community().reportWithPostID("P1", "post", "2", "spam=1", s, f); },
         "GET",
         p + "report",
         {{"chan", "61"},
          {"userid", "U77"},
          {"id", "P1"},
          {"obj", "post"},
          {"reason_type", "2"},
          {"reason_content", "spam=1"}},
         {},
         {},
         Sig::Two},
        {"delRecord",
         Server::Community,
         [](S s, F f) { community().deleteRecordWithID("P1", "post", s, f); },
         "GET",
         p + "delRecord",
         {{"userid", "U77"}, {"id", "P1"}, {"obj", "post"}},
         {},
         {},
         Sig::Two},
        {"getPostsAndComments",
         Server::Community,
         [](S s, F f) { community().getCommentListWithPostID("P1", "1", s, f); },
         "GET",
         p + "getPostsAndComments",
         {{"postid", "P1"}, {"pageidx", "1"}, {"currentid", "U77"}, {"need_subject", "1"}, {"display", "1"}},
         {},
         {},
         Sig::Two},
        {"getCommentList",
         Server::Community,
         [](S s, F f) { community().getNewCommentListWithPageSize("10000", "", s, f); },
         "GET",
         p + "getCommentList",
         {{"userid", "U77"}, {"pageidx", "1"}, {"only_new", ""}, {"pagesize", "10000"}, {"display", "1"}},
         {},
         {},
         Sig::Two},
        {"getTopicList",
         Server::Community,
         [](S s, F f) { community().getRecommendedTopicWithUserid("U77", "3", "", "1", s, f); },
         "GET",
         p + "getTopicList",
         {{"userid", "U77"},
          {"currentid", "U77"},
          {"order", "3"},
          {"pageidx", "1"},
          {"need_reco", ""},
          {"display", "1"}},
         {},
         {},
         Sig::Two},
        {"getPostTopic",
         Server::Community,
         [](S s, F f) { community().getSelectTopic(s, f); },
         "GET",
         p + "getPostTopic",
         {{"currentid", "U77"}, {"display", "1"}},
         {},
         {},
         Sig::Two},
        {"getTopicsAndPosts",
         Server::Community,
         [](S s, F f) { community().getTopicDetailWithTopicID("T1", "2", "P9", s, f); },
         "GET",
         p + "getTopicsAndPosts",
         {{"topic_id", "T1"}, {"currentid", "U77"}, {"pageidx", "2"}, {"lastid", "P9"}, {"display", "1"}},
         {},
         {},
         Sig::Two},
        {"getPrivatePostList",
         Server::Community,
         [](S s, F f) { community().getPrivatePostList("U77", "1", "collection", s, f); },
         "GET",
         p + "getPrivatePostList",
         {{"userid", "U77"},
          {"currentid", "U77"},
          {"pageidx", "1"},
          {"operate", "collection"},
          {"display", "1"}},
         {},
         {},
         Sig::Two},
        {"viewTopic",
         Server::Community,
         [](S s, F f) { community().viewTopicWithTopicId("T1", s, f); },
         "GET",
         p + "viewTopic",
         {{"topic_id", "T1"}, {"currentid", "U77"}},
         {},
         {},
         Sig::Two},
        {"attentionTopic",
         Server::Community,
         [](S s, F f) { community().attentionTopicWithId("T1", "cancel", s, f); },
         "GET",
         p + "attentionTopic",
         {{"topic_id", "T1"}, {"userid", "U77"}, {"operate", "cancel"}},
         {},
         {},
         Sig::Two},
        {"getTopicJoins",
         Server::Community,
         [](S s, F f) { community().getTopicJoinsWithID("T1", "1", s, f); },
         "GET",
         p + "getTopicJoins",
         {{"topic_id", "T1"}, {"currentid", "U77"}, {"pageidx", "1"}},
         {},
         {},
         Sig::Two},
        {"getNewComment",
         Server::Community,
         [](S s, F f) { community().getNewComment(s, f); },
         "GET",
         p + "getNewComment",
         {{"currentid", "U77"}},
         {},
         {},
         Sig::Two},
    };
}

// These requests are unsigned and rely on the Basic header that operation() checks for this
// server. GET rows put everything in the query. POST rows send JSON, with action left in the query
// for the reg and forgetpwd steps. The push message rows pin number parsing: "1449999999123x" is
// cut to its leading digits, a value too large for 32 bits, and "abc" becomes 0.
std::vector<Case> accountCases()
{
    using S = KTSuccess;
    using F = KTFailure;
    // The same id appears in the JSON of the code and password steps and as the user part of the
    // Basic header.
    const QString id = AppCoreEnvironment::kClientId;
    // Two rows need care. A null channel must be sent as 45, not as the stored 61. getnearby takes
    // floats: the float nearest to 116.397128 is about 116.3971252, so six decimals give
    // "116.397125", while 39.916527 survives. uploadlocation takes doubles and must keep
    // 116.397128 in full.
    return {
        {"login",
         Server::Account,
         [](S s, F f) { account().userLoginWithUsername("13800138000", "pw", "A1B2C3D4E5F6", s, f); },
         "POST",
         "/app/wifi/login",
         {},
         {},
         QJsonObject{{"username", "13800138000"},
                     {"password", "pw"},
                     {"channel", "61"},
                     {"router_mac", "AABBCCDDEEFF"},
                     {"mobile_mac", "A1B2C3D4E5F6"},
                     {"app_version", "ios_2.1"}}},
        {"reg send",
         Server::Account,
         [](S s, F f) { account().getRegisterCodeWithMobile("139", s, f); },
         "POST",
         "/app/wifi/reg",
         {{"action", "send"}},
         {},
         QJsonObject{{"client_id", id}, {"mobile", "139"}}},
        {"reg valid",
         Server::Account,
         [](S s, F f) { account().vertifyRegisterCodeWithMobile("139", "1234", s, f); },
         "POST",
         "/app/wifi/reg",
         {{"action", "valid"}},
         {},
         QJsonObject{{"client_id", id}, {"mobile", "139"}, {"code", "1234"}, {"sessionid", "sid-1"}}},
        {"reg reg",
         Server::Account,
         [](S s, F f) { account().RegisterWithMobile("139", "pw", "0139", s, f); },
         "POST",
         "/app/wifi/reg",
         {{"action", "reg"}},
         {},
         QJsonObject{{"mobile", "139"},
                     {"password", "pw"},
                     {"channel", "61"},
                     {"router_mac", "AABBCCDDEEFF"},
                     {"mobile_mac", "0139"},
                     {"sessionid", "sid-1"},
                     {"client_id", id},
                     {"app_version", "ios_2.1"}}},
        {"forgetpwd send",
         Server::Account,
         [](S s, F f) { account().getForgetPasswordCodeWithMobile("139", s, f); },
         "POST",
         "/app/wifi/forgetpwd",
         {{"action", "send"}},
         {},
         QJsonObject{{"client_id", id}, {"mobile", "139"}}},
        {"forgetpwd valid",
         Server::Account,
         [](S s, F f) { account().vertifyForgetPasswordCodeWithMobile("139", "99", s, f); },
         "POST",
         "/app/wifi/forgetpwd",
         {{"action", "valid"}},
         {},
         QJsonObject{{"client_id", id}, {"mobile", "139"}, {"code", "99"}, {"sessionid", "sid-1"}}},
        {"forgetpwd setpwd",
         Server::Account,
         [](S s, F f) { account().findPasswordWithMobile("139", "new", s, f); },
         "POST",
         "/app/wifi/forgetpwd",
         {{"action", "setpwd"}},
         {},
         QJsonObject{{"mobile", "139"},
                     {"password", "new"},
                     {"channel", "61"},
                     {"sessionid", "sid-1"},
                     {"client_id", id}}},
        {"end time, null channel",
         Server::Account,
         [](S s, F f) { account().getInternetEndTimeWithToken(token, QString(), s, f); },
         "GET",
         "/app/wifi/getonlineexpires",
         {{"token", token}, {"channel", "45"}}},
        {"end time",
         Server::Account,
         [](S s, F f) { account().getInternetEndTimeWithToken(token, "62", s, f); },
         "GET",
         "/app/wifi/getonlineexpires",
         {{"token", token}, {"channel", "62"}}},
        {"checkuser",
         Server::Account,
         [](S s, F f) { account().checkPhoneNumberWithToken(token, "139", s, f); },
         "GET",
         "/api/checkuser",
         {{"token", token}, {"username", "139"}}},
        {"getuserinfo",
         Server::Account,
         [](S s, F f) { account().getUserinfoWithToken(token, s, f); },
         "GET",
         "/app/wifi/user/getuserinfo",
         {{"token", token}}},
        {"edituserinfo",
         Server::Account,
         [](S s, F f) {
             // The dictionary must arrive unchanged as the body, with the token only in the URL.
             // JSON types count in the comparison: sex has to stay the number 1, not the string
             // "1", and avatars has to stay an array.
             account().modifyUserInfoWithDic(
                 QJsonObject{{"nickname", "N"}, {"sex", 1}, {"avatars", QJsonArray{"a"}}}, s, f);
         },
         "POST",
         "/app/wifi/user/edituserinfo",
         {{"token", token}},
         {},
         QJsonObject{{"nickname", "N"}, {"sex", 1}, {"avatars", QJsonArray{"a"}}}},
        {"uploadlocation",
         Server::Account,
         [](S s, F f) { account().uploadLocationWithlng(116.397128, 39.916527, "北京", s, f); },
         "POST",
         "/app/wifi/user/uploadlocation",
         {},
         {},
         QJsonObject{{"token", token}, {"lng", 116.397128}, {"lat", 39.916527}, {"location", "北京"}}},
        {"getinterests",
         Server::Account,
         [](S s, F f) { account().interestListGetWithNumber("12", s, f); },
         "GET",
         "/app/wifi/user/getinterests",
         {{"token", token}, {"num", "12"}}},
        {"follow",
         Server::Account,
         [](S s, F f) { account().concernBodyGetWithUUID("U9", s, f); },
         "GET",
         "/app/wifi/user/follow",
         {{"token", token}, {"uuid", "U9"}}},
        {"cancelfollow",
         Server::Account,
         [](S s, F f) { account().cancelConcernBodyGetWithUUID("U9", s, f); },
         "GET",
         "/app/wifi/user/cancelfollow",
         {{"token", token}, {"uuid", "U9"}}},
        {"getfollowlist",
         Server::Account,
         [](S s, F f) { account().concernListGetWithSuccess(s, f); },
         "GET",
         "/app/wifi/user/getfollowlist",
         {{"token", token}}},
        {"getnearby",
         Server::Account,
         [](S s, F f) { account().nearbyListGetWithLongitude(116.397128f, 39.916527f, 2, s, f); },
         "GET",
         "/app/wifi/user/getnearby",
         {{"token", token}, {"lng", "116.397125"}, {"lat", "39.916527"}, {"sex", "2"}}},
        {"defriend",
         Server::Account,
         [](S s, F f) { account().defriendGetWithUUID("U9", s, f); },
         "GET",
         "/app/wifi/user/defriend",
         {{"token", token}, {"uuid", "U9"}}},
        {"canceldefriend",
         Server::Account,
         [](S s, F f) { account().cancelDefriendGetWithUUID("U9", s, f); },
         "GET",
         "/app/wifi/user/canceldefriend",
         {{"token", token}, {"uuid", "U9"}}},
        {"report",
         Server::Account,
         [](S s, F f) { account().reportUserPostWithUUID("U9", "广告", 1, s, f); },
         "POST",
         "/app/wifi/user/report",
         {},
         {},
         QJsonObject{{"token", token}, {"uuid", "U9"}, {"reason", "广告"}, {"defriend", 1}}},
        {"getuserdomain",
         Server::Account,
         [](S s, F f) { account().lookAtUserGetWithUUID("U9", s, f); },
         "GET",
         "/app/wifi/user/getuserdomain",
         {{"token", token}, {"uuid", "U9"}}},
        {"getchatuserinfo",
         Server::Account,
         [](S s, F f) { account().getChatUserInfoWithUUID("U9", s, f); },
         "GET",
         "/app/wifi/user/getchatuserinfo",
         {{"token", token}, {"uuid", "U9"}}},
        {"getdefriendlist",
         Server::Account,
         [](S s, F f) { account().getDefriendListWithSuccess(s, f); },
         "GET",
         "/app/wifi/user/getdefriendlist",
         {{"token", token}}},
        {"canceldefriendlist",
         Server::Account,
         [](S s, F f) {
             // The string list must become a JSON array under userlist, in the given order, since
             // arrays are compared element by element. The token travels in the body here, so the
             // query stays empty.
             account().postCancelDefriendListWithUserList({"U1", "U2"}, s, f);
         },
         "POST",
         "/app/wifi/user/canceldefriendlist",
         {},
         {},
         QJsonObject{{"token", token}, {"userlist", QJsonArray{"U1", "U2"}}}},
        {"getfanslist",
         Server::Account,
         [](S s, F f) { account().getFansListWithSuccess(s, f); },
         "GET",
         "/app/wifi/user/getfanslist",
         {{"token", token}}},
        {"getpushmsglist",
         Server::Account,
         [](S s, F f) { account().getPushMsgListWithRecordTimeStamp("1449999999123x", s, f); },
         "GET",
         "/app/wifi/user/getpushmsglist",
         {{"token", token}, {"num", "10"}, {"timestamp", "1449999999123"}, {"app_system", "ios"}}},
        {"getpushmsglist, not a number",
         Server::Account,
         [](S s, F f) { account().getPushMsgListWithRecordTimeStamp("abc", s, f); },
         "GET",
         "/app/wifi/user/getpushmsglist",
         {{"token", token}, {"num", "10"}, {"timestamp", "0"}, {"app_system", "ios"}}},
    };
}

// operation_data() hands out indexes into this list and operation() looks them up again, so size
// and order must not change between the two. Callers get a reference to the one shared list and
// should treat it as read-only.
std::vector<Case>& allCases()
{
    static std::vector<Case> cases;
    // Fills the list on the first call only. Without the check each call would append every row
    // again, and the loop in operation_data(), which asks for the size on each pass, would never
    // reach its end.
    if (cases.empty()) {
        // API rows come first, then community, then account. The elements of a braced list are
        // const, so the rows are copied, not moved.
        for (auto part : {apiCases(), communityCases(), accountCases()})
            cases.insert(cases.end(), part.begin(), part.end());
    }
    return cases;
}

}  // namespace

// Holds the environment through a pointer so that init() can build a new one, with empty request
// records, before each test function and each data row, and cleanup() can take it down again.
class TestServerClients : public QObject {
    Q_OBJECT
    std::unique_ptr<AppCoreEnvironment> env;

    // The reference points into env and is good only until cleanup() resets it. A new Server value
    // needs its own case here, or it would fall through to the API server.
    StandinServer& server(Server which)
    {
        switch (which) {
            case Server::Api:
                return env->api;
            case Server::Community:
                return env->community;
            case Server::Upgrade:
                return env->upgrade;
            case Server::Account:
                return env->account;
        }
        // Reached by none of the four enumerators; it gives the function a return value on every
        // path.
        return env->api;
    }

    // Runs a call and waits for its one callback; answers the success reply.
    QJsonValue run(const std::function<void(KTSuccess, KTFailure)>& call, bool* failed = nullptr)
    {
        // Both lambdas write to these locals by reference, so the waiting has to happen before
        // run() returns. One counter serves success and failure alike, which lets the check below
        // catch a call that reports both.
        int callbacks = 0;
        QJsonValue reply;
        bool failure = false;
        call(
            [&](const QJsonValue& body) {
                ++callbacks;
                reply = body;
            },
            [&](const kit::HttpError&) {
                // Only the fact of the failure is kept; the error details are dropped, and reply
                // stays a null value.
                ++callbacks;
                failure = true;
            });
        // qWaitFor keeps the event loop turning, which network replies need in order to arrive; a
        // plain sleep would block them. It gives up after kWaitMs.
        if (!QTest::qWaitFor([&] { return callbacks > 0; }, kt::test::kWaitMs))
            qWarning("no callback");
        // A stray second callback would come before every request is over.
        if (!kt::test::waitForAnswers())
            qWarning("requests still open");
        // The count is only warned about and doesn't fail the test. With no callback at all, run()
        // returns a null value and sets failed to false, so a test has to check the reply as well,
        // as operation() does.
        if (callbacks != 1)
            qWarning("%d callbacks", callbacks);
        // Written on every run, true or false, so a caller can use the same variable for several
        // runs and its starting value doesn't matter.
        if (failed)
            *failed = failure;
        return reply;
    }

private slots:
    // QtTest calls this before every data row too, not just once per function. That is why
    // operation() can demand exactly one recorded request.
    void init()
    {
        env = std::make_unique<AppCoreEnvironment>();
        // These values come back in the expected requests under several names: the channel as chan
        // or channel, the user name as phonenum, telphone or account, the router MAC as router_mac
        // or X86_mac, and online_expires as enstr. Changing one here means changing the rows that
        // contain it.
        auto& s = KTAccessNetInfo::shareKTAccessNetInfo();
        s.setChan_id("61");
        s.setUuid("U77");
        s.setUsername("13800138000");
        s.setRouter_mac("AABBCCDDEEFF");
        s.setOnline_expires("enc+str");
        s.setAccess_token(token);
        s.setMobileMac("A1B2C3D4E5F6");
        s.setSessionid("sid-1");
        // Gives all four servers a plain success answer, so a row needs no reply of its own. Tests
        // that need another answer install it afterwards.
        for (StandinServer* server : {&env->api, &env->community, &env->upgrade, &env->account})
            server->setFallback([](const RecordedRequest&) {
                return Reply::json(QJsonObject{{"status", 200}});
            });
    }
    void cleanup() { env.reset(); }

    void operation_data()
    {
        // The row carries just a number; the Case with its callable stays in allCases().
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(allCases().size()); ++i)
            QTest::newRow(allCases()[i].name) << i;
    }

    void operation()
    {
        QFETCH(int, index);
        const Case& c = allCases()[index];
        bool failed = true;
        const QJsonValue reply = run(c.call, &failed);
        QVERIFY(!failed);
        // The body has to reach the success callback unaltered. This also catches a call that
        // never answered, because its reply is null rather than this object.
        QCOMPARE(reply, QJsonValue(QJsonObject{{"status", 200}}));

        const QList<RecordedRequest> requests = server(c.server).requests();
        // Exactly one request: a repeated or additional one fails here even if the first is right.
        QCOMPARE(requests.size(), 1);
        const RecordedRequest& r = requests.first();
        QCOMPARE(r.method, c.method);
        QCOMPARE(r.path, c.path);
        // Pairs are compared as a list, so the order on the wire counts, not only the content.
        // sign is taken out first because it is checked separately below.
        QCOMPARE(withoutSign(r.query), c.query);
        QCOMPARE(withoutSign(r.form), c.form);
        // An empty decoded query could still hide a lone "?" at the end of the URL, so the raw
        // target is searched. The target is printed on failure.
        if (c.query.isEmpty())
            QVERIFY2(!r.target.contains('?'), r.target.constData());
        // Objects compare by content, so the key order of the row doesn't matter. A key too many
        // or a number sent as a string does fail.
        if (!c.json.isEmpty()) {
            QCOMPARE(r.json(), QJsonValue(c.json));
            QVERIFY(r.header("Content-Type").startsWith("application/json"));
        }
        // GET requests carry sign in the query and POST requests in the form. The signature is
        // then recomputed from the pairs that arrived, so it has to match what was really sent.
        const Pairs& signedPairs = c.method == "GET" ? r.query : r.form;
        // isNull() tells an absent sign from an empty one, so an unsigned request may not even
        // carry "sign=". Both places are searched.
        if (c.sig == Sig::None)
            QVERIFY(r.queryValue("sign").isNull() && r.formValue("sign").isNull());
        else
            QCOMPARE((c.method == "GET" ? r.queryValue("sign") : r.formValue("sign")),
                     signatureOf(withoutSign(signedPairs), c.sig));
        // The header is "Basic " plus the Base64 form of "id:secret", compared as a whole.
        // Requests to the other servers are not checked for it.
        if (c.server == Server::Account) {
            QCOMPARE(r.header("Authorization"), "Basic " + (QByteArray(AppCoreEnvironment::kClientId) + ':' +
                                                            AppCoreEnvironment::kClientSecret)
                                                               .toBase64());
        }
    }

    // operation() compares decoded pairs and would not notice how the token was written. This test
    // looks at the raw target for one GET and one POST.
    void tokenInAccountPathsIsEncoded()
    {
        run([](KTSuccess s, KTFailure f) { account().checkPhoneNumberWithToken(token, "139", s, f); });
        run([](KTSuccess s, KTFailure f) { account().modifyUserInfoWithDic({{"QQ", "1"}}, s, f); });
        const auto requests = env->account.requests();
        // '/' becomes %2F, '+' becomes %2B and '=' becomes %3D, so tok/en+1= turns into
        // tok%2Fen%2B1%3D. A bare '+' in a query is often read as a space, which would change the
        // token. The index follows the order of the two runs above.
        QCOMPARE(requests[0].target, QByteArray("/api/checkuser?token=tok%2Fen%2B1%3D&username=139"));
        QCOMPARE(requests[1].target, QByteArray("/app/wifi/user/edituserinfo?token=tok%2Fen%2B1%3D"));
        QCOMPARE(requests[1].json(), QJsonValue(QJsonObject{{"QQ", "1"}}));
    }

    void rawValuesAreSignedAndSentEncoded()
    {
        run([](KTSuccess s, KTFailure f) {
            community().reportWithPostID("P1", "post", "1", "a&b=c 热", s, f);
        });
        const RecordedRequest r = env->community.requests().first();
        // A bare '&' would end the value early, so it must be %26, with '=' as %3D. The space has
        // to be %20, not '+', and 热 is written as its three UTF-8 bytes E7 83 AD.
        QVERIFY(r.rawQuery.contains("reason_content=a%26b%3Dc%20%E7%83%AD"));
        // Decoding has to give back the exact text, which rules out double encoding.
        QCOMPARE(r.queryValue("reason_content"), QString::fromUtf8("a&b=c 热"));
    }

    void replyHandling()
    {
        const auto getMac = [](KTSuccess s, KTFailure f) { app().getMobileMac(s, f); };
        // The special answer serves the next request to this path and takes the place of the one
        // set in init(). A login portal may answer with a page like this instead of JSON.
        env->api.once("/kestrum/getMyDevMac", Reply::text("<html>portal</html>"));
        bool failed = true;
        QVERIFY(run(getMac, &failed).isNull());  // not JSON: success with nothing
        QVERIFY(!failed);
        // The body claims status 200 while the HTTP status is 500. The HTTP status must win, so
        // the call has to end in the failure callback.
        env->api.once("/kestrum/getMyDevMac", Reply::withStatus(500, "{\"status\":200}"));
        run(getMac, &failed);
        QVERIFY(failed);
    }

    void fixturesAnswerTheStartUpCalls()
    {
        // Replaces the plain answers from init() with the fixture replies. The checks then read
        // the nested fields, which fails if a fixture loses a level such as objlist or user_info.
        fixtures::installApiFixtures(env->api);
        fixtures::installUpgradeFixtures(env->upgrade);
        const QJsonValue mac = run([](KTSuccess s, KTFailure f) { app().getMobileMac(s, f); });
        QCOMPARE(mac["objlist"]["mac"].toString(), QString(fixtures::kDemoMobileMac));
        // "A" and "B" are arbitrary: the fixture must answer without regard to the MAC or token it
        // is sent.
        const QJsonValue auth =
            run([](KTSuccess s, KTFailure f) { app().auth2InternetWithPmac("A", "B", s, f); });
        QCOMPARE(auth["objlist"]["user_info"]["imcloudid"].toString(), QString(fixtures::kDemoImcloudid));
        const QJsonValue update =
            run([](KTSuccess s, KTFailure f) { KTUpdateAPP::shareInterface().updateApp(s, f); });
        QCOMPARE(update["result"].toString(), QStringLiteral("no"));
    }

    // Only a MAC of full length is split into pairs. The null and too short inputs must give the
    // all-zero address, so the upgrade request always has a well-formed MAC value.
    void macForTheUpgradeServer_data()
    {
        QTest::addColumn<QString>("mobileMac");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known") << "A1B2C3D4E5F6"
                               << "A1:B2:C3:D4:E5:F6";
        QTest::newRow("none known") << "000000000000"
                                    << "00:00:00:00:00:00";
        // Six digits could be split as A1:B2:C3, but a partial address must not be sent; the zeros
        // replace it entirely.
        QTest::newRow("too short") << "A1B2C3"
                                   << "00:00:00:00:00:00";
        QTest::newRow("null") << QString() << "00:00:00:00:00:00";
    }

    void macForTheUpgradeServer()
    {
        QFETCH(QString, mobileMac);
        QFETCH(QString, expected);
        // Calls the conversion directly, without a request. The upgrade.php row in apiCases()
        // shows the same form on the wire.
        QCOMPARE(KTUpdateAPP::macWithColons(mobileMac), expected);
    }

    void submitPostSendsEveryPhotoFromMemory()
    {
        const QString documents = kit::Files::documents();
        // Returns a callable that fits run(). The photos are captured by value, because the list
        // passed to submit() is a temporary that is gone before the call is made.
        const auto submit = [](const QByteArrayList& photos) {
            return [photos](KTSuccess s, KTFailure f) {
                community().submitPostWithAttachment(photos, "", "T1", "正文", s, f);
            };
        };
        // The first post writes five scratch files, so the second, with two photos, runs while
        // older files still lie in the folder.
        run(submit({"j0", "j1", "j2", "j3", "j4"}));
        // A scratch file that cannot be written must not drop its photo.
        QVERIFY(kit::Files::remove(documents + "/attachment1.jpg"));
        // Puts a directory where the second photo's file should go, so writing that file must
        // fail. The existing file has to be removed first, or the directory could not take its
        // name.
        QVERIFY(kit::Files::makePath(documents + "/attachment1.jpg"));
        // Drops the record of the first post; otherwise first() below would return the five-photo
        // request.
        env->community.clearRequests();
        bool failed = true;
        run(submit({"new0", "new1"}), &failed);
        QVERIFY(!failed);

        // The first file was overwritten by the second post, while attachment4.jpg still holds the
        // old photo. Such leftovers are allowed on disk but must not be sent, which the count of
        // two files below confirms.
        QCOMPARE(kit::Files::read(documents + "/attachment0.jpg"), QByteArray("new0"));
        QCOMPARE(kit::Files::read(documents + "/attachment4.jpg"), QByteArray("j4"));
        // In Qt's permission flags the last two hex digits stand for group and others, so 0x0077
        // masks their read, write and execute bits. None may be set: only the owner has access.
        QCOMPARE(QFile::permissions(documents + "/attachment0.jpg") & 0x0077, QFileDevice::Permissions());

        const RecordedRequest r = env->community.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QStringLiteral("/Interfaces/Appv27/submitPost"));
        Pairs fields;
        QList<MultipartPart> files;
        // Sorts the parts by whether they carry a file name: those with one are photos, the rest
        // are text fields. Each list keeps the order in which the parts arrived.
        for (const MultipartPart& part : r.parts) {
            if (part.hasFileName)
                files << part;
            else
                fields.append({part.name, QString::fromUtf8(part.body)});
        }
        const Pairs expected = {{"chan", "61"},      {"userid", "U77"}, {"account", "13800138000"},
                                {"anonymous", "99"}, {"extend", ""},    {"topic_id", "T1"},
                                {"content", "正文"}};
        QCOMPARE(withoutSign(fields), expected);
        // sign must be the last text field, and it covers the text fields only; the photos don't
        // enter the hash.
        QCOMPARE(fields.last().second, signatureOf(expected, Sig::Two));
        QCOMPARE(r.parts.last().hasFileName, true);  // files follow the fields
        // Two photos were given, so two are sent, although five scratch files were written before.
        QCOMPARE(files.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // Names count from 0 with the index in brackets: attachment[0] and attachment[1]. The
            // file names leave the brackets out.
            QCOMPARE(files[i].name, QStringLiteral("attachment[%1]").arg(i));
            QCOMPARE(files[i].fileName, QStringLiteral("attachment%1.jpg").arg(i));
            QCOMPARE(files[i].contentType, QByteArray("application/octet-stream"));
            // For i = 1 this expects "new1" even though attachment1.jpg is a directory, which
            // shows that the body came from the bytes in memory.
            QCOMPARE(files[i].body, QByteArray("new") + QByteArray::number(i));
        }
    }

    void avatarUpload()
    {
        // As with the photos above, the image is captured by value so that it lives until run()
        // makes the call.
        const auto upload = [](const QByteArray& jpeg) {
            return [jpeg](KTSuccess s, KTFailure f) { account().uploadHeaderWithImageData(jpeg, s, f); };
        };
        run(upload("first"));
        // Uploading twice shows that avatar.jpg is replaced, not appended to or kept from the
        // first time. last() then picks the second request.
        run(upload("second"));
        QCOMPARE(kit::Files::read(kit::Files::documents() + "/avatar.jpg"), QByteArray("second"));
        const RecordedRequest r = env->account.requests().last();
        QCOMPARE(r.method, QByteArray("POST"));
        // The token belongs in the URL, percent-encoded, since the body is multipart. The single
        // part checked below leaves no room for a token or sign field.
        QCOMPARE(r.target, QByteArray("/app/wifi/user/uploadavatar?token=tok%2Fen%2B1%3D"));
        QVERIFY(r.header("Authorization").startsWith("Basic "));
        QCOMPARE(r.parts.size(), 1);
        QCOMPARE(r.parts[0].name, QStringLiteral("avatar"));
        QCOMPARE(r.parts[0].fileName, QStringLiteral("avatar.jpg"));
        QCOMPARE(r.parts[0].contentType, QByteArray("image/jpeg"));
        // The second image must be in the request as well as on disk; sending an outdated file
        // would show up as "first".
        QCOMPARE(r.parts[0].body, QByteArray("second"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// it; QtTest finds the private slots through that code.
KT_TEST(TestServerClients)
#include "tst_ServerClients.moc"
