#pragma once

#include "kit/core/CredentialStore.h"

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

    // Whether a keychain answers at all: done(true) when a read of an unknown key
    // comes back found, not found or refused by the user; done(false) when there is
    // no backend, the platform refuses access or the service cannot be reached.
    void probe(QObject* context, std::function<void(bool reachable)> done);

protected:
    void loadValues(const QStringList& keys, LoadDone done) override;
    void storeValue(const QString& key, const QString& value, Done done) override;
    void removeValue(const QString& key, Done done) override;

private:
    QString m_service;
};

}  // namespace kit
