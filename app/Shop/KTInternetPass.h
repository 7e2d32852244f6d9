#pragma once

#include "Shop/KTShopAnswers.h"

#include <functional>
#include <optional>

class QObject;

// The temporary Internet pass that a phone short of time asks for before it pays, so that
// it can reach the payment service: the order form and my orders ask it the same way.
namespace KTInternetPass {

// Whether the session's time and channel call for a pass before paying.
bool needed();
// Asks for the pass for the session's phone, with the loading view over `screen`.
// `answered` runs only while the screen lives: with the answer, or with nothing when the
// request failed.
void ask(QObject* screen, std::function<void(std::optional<KTInternetPassAnswer>)> answered);

}  // namespace KTInternetPass
