#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// How the answer to a one-field profile edit reads. A save succeeds only on a dictionary
// whose "Result" reads 0, as a number or as the text "0"; a missing or unreadable "Result"
// is a failure like any other.
namespace KTFieldEditorAnswer {

enum class Outcome { Ignored, Saved, Expired, Refused };

Outcome outcomeOf(const QJsonValue& reply);

// What a refusal shows: the account server's text for its code (an empty box for a code
// the table lacks), or else the answer's own message; nothing without either.
std::optional<QString> refusalNotice(const QJsonValue& reply);

}  // namespace KTFieldEditorAnswer
