#pragma once

#include "kit/core/CredentialStore.h"

#include <memory>
#include <vector>

namespace kit {

class CredentialStoreKeychain;

// The store the app runs on: on first use it probes the desktop keychain and then
// keeps to it, or, when no keychain is reachable (no backend, access refused by
// the platform, no Secret Service), to the owner-only file. Calls made before the
// probe answers wait and then run in order.
// With the keychain, a write it refuses or cannot do (a desktop with no keyring yet,
// whose prompt to make one was cancelled) goes to the owner-only file instead, said
// once in the log; a later write the keychain takes removes the file's copy. A read
// prefers the file's copy, which only the latest write of a key can have left.
class CredentialStoreSystem : public CredentialStore {
public:
    // Empty arguments: the app's service name and the default file.
    explicit CredentialStoreSystem(const QString& service = QString(), const QString& filePath = QString());
    ~CredentialStoreSystem() override;

    enum class Backend { Undecided, Keychain, File };
    Backend backend() const { return m_backend; }

protected:
    void loadValues(const QStringList& keys, LoadDone done) override;
    void storeValue(const QString& key, const QString& value, Done done) override;
    void removeValue(const QString& key, Done done) override;

private:
    void whenDecided(std::function<void(CredentialStore&)> call);
    CredentialStore& file();

    QString m_service;
    QString m_filePath;
    Backend m_backend = Backend::Undecided;
    bool m_probing = false;
    std::unique_ptr<CredentialStore> m_chosen;
    std::unique_ptr<CredentialStore> m_file;  // the fallback beside the keychain
    bool m_fallbackLogged = false;
    std::unique_ptr<CredentialStoreKeychain> m_prober;
    std::vector<std::function<void(CredentialStore&)>> m_waiting;
    std::unique_ptr<QObject> m_life;  // guards the probe's answer
};

}  // namespace kit
