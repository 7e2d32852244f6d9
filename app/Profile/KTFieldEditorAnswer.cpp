/*
 * Sorts the reply to a profile edit into an outcome and picks the text for a refusal; each
 * function parses the raw reply itself, so they share no state and can be called in any order.
 */
#include "Profile/KTFieldEditorAnswer.h"

#include "Common/KTReply.h"
#include "Common/KTStatusTexts.h"

namespace KTFieldEditorAnswer {

Outcome outcomeOf(const QJsonValue& reply)
{
    const KTReply answer = KTReply::result(reply);
    if (!answer.isDictionary())
        return Outcome::Ignored;
    if (answer.isSuccess())
        return Outcome::Saved;
    // Split off from the other failures because the caller answers it with a new login.
    if (answer.hasCode(-2))
        return Outcome::Expired;
    return Outcome::Refused;
}

std::optional<QString> refusalNotice(const QJsonValue& reply)
{
    const KTReply answer = KTReply::result(reply);
    // A code wins over the message, even when the reply carries both.
    if (const auto code = answer.code())
        return KTStatusTexts::accountSystemHttpType(*code);
    if (!answer.messageText().isEmpty())
        return answer.messageText();
    return std::nullopt;
}

}  // namespace KTFieldEditorAnswer
