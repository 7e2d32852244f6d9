// The log-in replies: the account server's log-in answer and the API server's device
// log-in ("uLogin"), as far as they become session fields.
#include "FuzzSupport.h"

#include "Common/KTReply.h"
#include "Common/KTSessionFields.h"

#include <QJsonArray>

namespace {

void checkValues(const KTSessionFields::Values& values, const QStringList& keys)
{
    KT_FUZZ_CHECK(values.size() <= keys.size());
    for (const KTSessionFields::Value& value : values) {
        // Only texts that fit a field.
        KT_FUZZ_CHECK(kt::fuzz::isFieldText(value.text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue reply = kit::parseReply(kt::fuzz::bytes(data, size));

    // The account server's log-in: "Result" read as a number only.
    const KTReply login = KTReply::result(reply, KTReply::Reading::NumberOnly);
    const QStringList loginKeys = {
        "access_token", "channel_expires", "channel_online",       "nickname",  "online_expires", "uuid",
        "username",     "channel_type",    "channel_expires_date", "imcloudid", "imcloudpwd",     "avatar",
        "sex",          "birthday"};
    if (login.isSuccess())
        checkValues(KTSessionFields::read(reply, loginKeys), loginKeys);
    // The registration and password reset keep three of them.
    checkValues(KTSessionFields::read(reply, {"access_token", "uuid", "username"}),
                {"access_token", "uuid", "username"});

    // The device log-in: the first element of "objlist" gives the channel and router MAC.
    const KTReply device = KTReply::status(reply);
    const QJsonValue objlist = device.payload();
    if (objlist.isArray() && !objlist.toArray().isEmpty()) {
        const QJsonValue first = objlist.toArray().first();
        checkValues(KTSessionFields::read(first, {"chan_id", "router_mac"}), {"chan_id", "router_mac"});
    }
    return 0;
}
