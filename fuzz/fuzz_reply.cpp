// The reply reader: any body, read as each server's envelope in both readings.
#include "FuzzSupport.h"

#include "Common/KTReply.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue reply = kit::parseReply(kt::fuzz::bytes(data, size));
    // A reply is a dictionary, a list or nothing (JSON null), and never nests past the limit.
    KT_FUZZ_CHECK(reply.isObject() || reply.isArray() || reply.isNull());
    KT_FUZZ_CHECK(kit::withinDepth(reply));
    KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(kit::describe(reply)));

    struct Envelope {
        bool status;
        const char* statusKey;
        const char* messageKey;
    };
    for (const Envelope envelope : {Envelope{true, "status", "mags"}, Envelope{false, "Result", "msg"}}) {
        for (const auto reading : {KTReply::Reading::NumberOrText, KTReply::Reading::NumberOnly}) {
            const KTReply answer =
                envelope.status ? KTReply::status(reply, reading) : KTReply::result(reply, reading);
            const QJsonValue status = answer.value(QLatin1String(envelope.statusKey));
            const std::optional<qint64> code = answer.code();
            // A status is a whole number, or (where text is read) exactly its decimal text.
            if (code) {
                KT_FUZZ_CHECK(answer.isDictionary());
                if (status.isDouble())
                    KT_FUZZ_CHECK(status.toDouble() == double(*code));
                else
                    KT_FUZZ_CHECK(reading == KTReply::Reading::NumberOrText &&
                                  status.toString() == QString::number(*code));
            }
            KT_FUZZ_CHECK(answer.isSuccess() == (code == (envelope.status ? 200 : 0)));
            // A message that is no text is described within bounds; "(null)" and "<null>"
            // never stand for a missing or null one where it is read as text.
            const QJsonValue message = answer.value(QLatin1String(envelope.messageKey));
            if (!message.isString())
                KT_FUZZ_CHECK(kt::fuzz::isBoundedDescription(answer.message()));
            if (kit::isAbsent(message))
                KT_FUZZ_CHECK(answer.messageText().isEmpty());
            if (const auto list = answer.list())
                KT_FUZZ_CHECK(answer.payload().isObject());
        }
    }
    return 0;
}
