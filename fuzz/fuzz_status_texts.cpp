// The status-code texts: a reply's status, as each server's reader takes it, to the text a
// notice shows.
#include "FuzzSupport.h"

#include "Common/KTReply.h"
#include "Common/KTStatusTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue reply = kit::parseReply(kt::fuzz::bytes(data, size));
    if (const auto status = KTReply::status(reply).code()) {
        const QString text = KTStatusTexts::appInterfaceHttpStatus(*status);
        KT_FUZZ_CHECK(text.isNull() || (*status >= 200 && *status <= 502));
    }
    for (const auto reading : {KTReply::Reading::NumberOrText, KTReply::Reading::NumberOnly}) {
        if (const auto result = KTReply::result(reply, reading).code()) {
            for (const QString& text :
                 {KTStatusTexts::accountSystemHttpType(*result), KTStatusTexts::indentHttpType(*result)})
                KT_FUZZ_CHECK(text.isNull() || (*result <= 0 && *result >= -4006));
        }
    }
    return 0;
}
