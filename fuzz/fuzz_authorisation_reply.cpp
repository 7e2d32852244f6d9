// The hotspot authorisation: the MAC query's answer and the authorisation's answer, as far
// as they become session fields.
#include "FuzzSupport.h"

#include "Common/KTReply.h"
#include "Common/KTSessionFields.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue reply = kit::parseReply(kt::fuzz::bytes(data, size));
    const KTReply answer = KTReply::status(reply);

    // "getMyDevMac": a MAC is 12 upper-case hexadecimal digits, or there is none.
    const QString mac = KTSessionFields::mobileMac(reply);
    static const QRegularExpression bare(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-F]{12}")));
    KT_FUZZ_CHECK(mac.isNull() || bare.match(mac).hasMatch());

    // "auth2Internet": 200 and 404 carry a session in "objlist".
    if (!answer.hasCode(200) && !answer.hasCode(404))
        return 0;
    const KTSessionFields::Values values = KTSessionFields::fromAuthorisation(answer.payload());
    bool routerMac = false;
    for (const KTSessionFields::Value& value : values) {
        KT_FUZZ_CHECK(kt::fuzz::isFieldText(value.text));
        // Never the fields the authorisation must leave alone.
        KT_FUZZ_CHECK(value.field != KTAccessNetInfo::Field::access_token &&
                      value.field != KTAccessNetInfo::Field::username &&
                      value.field != KTAccessNetInfo::Field::mobileMac &&
                      value.field != KTAccessNetInfo::Field::networkIPAddress);
        if (value.field == KTAccessNetInfo::Field::router_mac) {
            routerMac = true;
            KT_FUZZ_CHECK(value.text.size() > 11);
        }
    }
    KT_FUZZ_CHECK(routerMac == answer.payload().isObject());
    return 0;
}
