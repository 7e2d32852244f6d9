/*
 * Chains two requests and reports their progress through signals. logIn sends the first and,
 * whatever its answer says, goes on to logInToAccount with the same phone and password; a failed
 * transfer at either step ends the chain. The waiting and answered signals go out once per
 * request, so a full log-in emits the pair twice. The account request sends the MAC held in the
 * session, so fetchMobileMac must have been answered earlier for a fetched one to be used.
 */
#include "UserLogin/KTLoginFlow.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTAppInterface.h"
#include "Common/KTReply.h"
#include "Common/KTScreenNames.h"
#include "Common/KTSessionFields.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTVlogSingleton.h"
#include "UserLogin/KTAccountCommon.h"
#include "kit/core/Value.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kNoMac = QStringLiteral("000000000000");

using KTApp::session;

}  // namespace

void KTLoginFlow::logIn(const QString& phone, const QString& password)
{
    emit waiting();
    KTAppInterface::shareKTAppInterface().uLogin(
        [this, phone, password](const QJsonValue& reply) {
            emit answered();
            const QJsonValue objlist = reply.toObject().value(QStringLiteral("objlist"));
            // A missing or empty list is passed over: the session keeps the device facts it had
            // and the account log-in still follows.
            if (objlist.isArray() && !objlist.toArray().isEmpty())
                storeDeviceFacts(objlist.toArray().first());
            logInToAccount(phone, password);
        },
        [this](const kit::HttpError&) {
            emit answered();
            emit transferFailed();
        },
        this);
}

void KTLoginFlow::logInToAccount(const QString& phone, const QString& password)
{
    emit waiting();
    KTUserAccountInterface::shareKTAppInterface().userLoginWithUsername(
        phone, password, session().mobileMac(),
        [this](const QJsonValue& reply) {
            emit answered();
            if (!reply.isObject())
                return;
            const QJsonObject object = reply.toObject();
            KTVlogSingleton::shareKTVlogSingleton().setPv_refer_tag(KTScreenNames::login);
            const auto result = KTAccount::resultOf(reply);
            if (!result)
                return;
            const QJsonValue token = object.value(QStringLiteral("access_token"));
            // A result of 0 whose token is missing, not text or empty is refused too, so loggedIn
            // is never emitted without a token.
            if (*result != 0 || !token.isString() || token.toString().isEmpty()) {
                emit refused(KTReply::result(reply).messageText());
                return;
            }
            storeSession(reply);
            // The session is filled first, so a slot on loggedIn can already read it. Only a value
            // that reads as "0" gives false.
            emit loggedIn(kit::describe(object.value(QStringLiteral("completed"))) != u"0");
        },
        [this](const kit::HttpError&) {
            emit answered();
            emit transferFailed();
        },
        this);
}

void KTLoginFlow::storeDeviceFacts(const QJsonValue& first)
{
    if (first.isObject())
        KTAccount::storeSessionFields(first, {"chan_id", "router_mac"});
}

void KTLoginFlow::storeSession(const QJsonValue& reply)
{
    KTAccount::storeSessionFields(
        reply, {"access_token", "channel_expires", "channel_online", "nickname", "online_expires", "uuid",
                "username", "channel_type", "channel_expires_date", "imcloudid", "imcloudpwd", "avatar",
                "sex", "birthday"});
}

void KTLoginFlow::fetchMobileMac()
{
    // Any other MAC in the session ends the call without a request.
    if (session().mobileMac() != kNoMac)
        return;
    KTAppInterface::shareKTAppInterface().getMobileMac(
        [](const QJsonValue& reply) {
            if (!KTReply::status(reply).isSuccess())
                return;
            const QString mac = KTSessionFields::mobileMac(reply);
            // A null MAC leaves the session as it was, so a later call asks again.
            if (!mac.isNull())
                session().setMobileMac(mac);
        },
        {}, this);
}
