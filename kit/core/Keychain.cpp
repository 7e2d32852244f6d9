/*
 * Resolves the keychain module's entry once, on the first request, and keeps the result, even a
 * null one, for the whole run.
 */
#include "kit/core/Keychain.h"

#include "kit/core/OnDemand.h"

namespace kit {

Keychain* Keychain::shared()
{
    static Keychain* const keychain = [] {
        const auto entry =
            reinterpret_cast<KeychainEntry>(OnDemand::resolve(kKeychainModule, kKeychainEntry));
        return entry ? entry() : nullptr;
    }();
    return keychain;
}

}  // namespace kit
