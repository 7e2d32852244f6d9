#pragma once

#include <QString>
#include <functional>

// What the credential store needs of the desktop keychain (the Secret Service through
// QtKeychain), as its module (kit/keychain) hands it out. Header-only for the module,
// which uses Qt and plain C++ only and never calls into the kit: QtKeychain and what it
// brings load only when a keychain is first asked for (kit/core/OnDemand.h).
namespace kit {

class Keychain {
public:
    enum class Outcome {
        Done,          // read found / written / deleted
        NotFound,      // no entry under the key
        DeniedByUser,  // the user refused access
        Failed,        // no backend, access refused by the platform, no service, or another failure
    };
    struct Answer {
        Outcome outcome = Outcome::Failed;
        QString text;   // a read's value
        int code = 0;   // QtKeychain's error code, for the log
        QString error;  // its text: names the failure, never the value
    };
    using Done = std::function<void(const Answer& answer)>;

    virtual ~Keychain() = default;
    // Each answers once, on the GUI thread, after the call has returned. No plain-text
    // fallback of QtKeychain's own.
    virtual void read(const QString& service, const QString& key, Done done) = 0;
    virtual void write(const QString& service, const QString& key, const QString& value, Done done) = 0;
    virtual void remove(const QString& service, const QString& key, Done done) = 0;

    // The keychain, its module loaded on first use; nullptr when the module cannot be loaded.
    static Keychain* shared();
};

// The module's entry: the keychain.
using KeychainEntry = Keychain* (*)();
inline constexpr const char* kKeychainModule = "kit_keychain";
inline constexpr const char* kKeychainEntry = "kt_keychain";

}  // namespace kit
