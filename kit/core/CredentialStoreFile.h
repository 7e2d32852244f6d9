#pragma once

#include "kit/core/CredentialStore.h"

namespace kit {

// Where no desktop keychain is reachable: one JSON object in an owner-only file
// (0600, in the owner-only app data folder), replaced atomically on each change.
class CredentialStoreFile : public CredentialStore {
public:
    // Empty path: "credentials.json" in the app's data folder.
    explicit CredentialStoreFile(const QString& path = QString());
    QString path() const;

protected:
    void loadValues(const QStringList& keys, LoadDone done) override;
    void storeValue(const QString& key, const QString& value, Done done) override;
    void removeValue(const QString& key, Done done) override;

private:
    QString m_path;
};

}  // namespace kit
