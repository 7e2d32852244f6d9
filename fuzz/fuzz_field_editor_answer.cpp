// The answer to a one-field profile edit: any body as the account server's reply. Only a
// dictionary whose "Result" reads 0 saves, only -2 ends the session, and a refusal shows
// the account table's text for its code or else the answer's own message.
#include "FuzzSupport.h"

#include "Common/KTReply.h"
#include "Common/KTStatusTexts.h"
#include "Profile/KTFieldEditorAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using KTFieldEditorAnswer::Outcome;
    const QJsonValue reply = kit::parseReply(kt::fuzz::bytes(data, size));
    const KTReply answer = KTReply::result(reply);
    const std::optional<qint64> code = answer.code();
    const Outcome outcome = KTFieldEditorAnswer::outcomeOf(reply);
    KT_FUZZ_CHECK((outcome == Outcome::Ignored) == !reply.isObject());
    KT_FUZZ_CHECK((outcome == Outcome::Saved) == (reply.isObject() && code == 0));
    KT_FUZZ_CHECK((outcome == Outcome::Expired) == (reply.isObject() && code == -2));

    const std::optional<QString> notice = KTFieldEditorAnswer::refusalNotice(reply);
    if (code)
        KT_FUZZ_CHECK(notice == KTStatusTexts::accountSystemHttpType(*code));
    else if (notice)
        KT_FUZZ_CHECK(!notice->isEmpty() && *notice == answer.messageText());
    return 0;
}
