#pragma once

#include "kit/core/CredentialStore.h"
#include "kit/core/Keychain.h"

namespace kit {

// Secrets in the desktop keychain (the Secret Service, through QtKeychain), filed
// under the app's service name. No plain-text fallback of QtKeychain's own.
class CredentialStoreKeychain : public CredentialStore {
public:
    // Empty service: the one the program named with setDefaultService, else the
    // application name.
    explicit CredentialStoreKeychain(const QString& service = QString());
    static void setDefaultService(const QString& service);
    QString service() const { return m_service; }

    enum class Probe {
        Reachable,    // a read of an unknown key came back found or not found
        Unreachable,  // no backend, no session bus, or the service cannot be reached
        Refused,      // the user refused access
    };
    // Whether a keychain answers at all.
    void probe(QObject* context, std::function<void(Probe answer)> done);

    // Called whenever the keychain refuses a read, a write or a removal, or cannot do
    // it (the user cancelled its prompt, it has no keyring to keep them, or it stays
    // locked); a key it has no entry for is no refusal.
    void setOnRefusal(std::function<void()> refused) { m_onRefusal = std::move(refused); }

protected:
    void loadValues(const QStringList& keys, LoadDone done) override;
    void storeValue(const QString& key, const QString& value, Done done) override;
    void removeValue(const QString& key, Done done) override;

private:
    Keychain::Done answering(const char* what, const QString& key,
                             std::function<void(const Keychain::Answer&)> done);

    QString m_service;
    std::function<void()> m_onRefusal;
};

}  // namespace kit
