#pragma once

#include "kit/core/CredentialStoreMemory.h"

#include <QString>
#include <QTemporaryDir>

// A fresh app for one test: its own data folder (kit::Files::home), empty user
// defaults stored under it, an empty in-memory credential store as the current
// one, no settings overrides, no notification observers, no localisation tables,
// and the log back on its default output.
// Create one per test (as a member built in init(), or on the stack); everything is
// put back when it is destroyed.
namespace kt::test {

class AppFixture {
public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    // The app data root of this test.
    QString home() const;
    // The user-defaults file of this test.
    QString defaultsPath() const;
    // The credential store the code under test sees as kit::CredentialStore::current().
    kit::CredentialStoreMemory& credentials() { return m_credentials; }

private:
    QTemporaryDir m_dir;
    kit::CredentialStoreMemory m_credentials;
};

}  // namespace kt::test
