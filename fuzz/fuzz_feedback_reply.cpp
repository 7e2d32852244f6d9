// The feedback's answer: only a dictionary whose status is exactly 200 is a success; any
// other dictionary shows the text of its status, which is no text for a status the table
// does not list.
#include "FuzzSupport.h"

#include "Common/KTReply.h"
#include "Common/KTStatusTexts.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonValue reply = kit::parseReply(kt::fuzz::bytes(data, size));
    if (!reply.isObject())
        return 0;
    const KTReply answer = KTReply::status(reply);
    const QJsonValue status = reply[QStringLiteral("status")];
    if (answer.isSuccess()) {
        KT_FUZZ_CHECK((status.isDouble() && status.toDouble() == 200) || status.toString() == u"200");
        return 0;
    }
    const qint64 code = answer.code().value_or(0);
    const QString notice = KTStatusTexts::appInterfaceHttpStatus(code);
    KT_FUZZ_CHECK(notice.isNull() || (code > 200 && code <= 502));
    KT_FUZZ_CHECK(notice.size() <= 64);
    return 0;
}
