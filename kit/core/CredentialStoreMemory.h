#pragma once

#include "kit/core/CredentialStore.h"

#include <functional>
#include <vector>

namespace kit {

// In-memory credential store for tests. Like every store it answers on a later
// turn of the event loop, so tests meet the same order of events as the app.
class CredentialStoreMemory : public CredentialStore {
public:
    Values values() const { return m_values; }
    // While failing, every call answers failure (and loads find nothing).
    void setFailing(bool failing) { m_failing = failing; }
    // While holding, stores and removes are not answered (a keychain asking the user for
    // a new keyring's password); releasing answers them in order.
    void setHolding(bool holding);

protected:
    void loadValues(const QStringList& keys, LoadDone done) override;
    void storeValue(const QString& key, const QString& value, Done done) override;
    void removeValue(const QString& key, Done done) override;

private:
    Values m_values;
    bool m_failing = false;
    bool m_holding = false;
    std::vector<std::function<void()>> m_held;
};

}  // namespace kit
