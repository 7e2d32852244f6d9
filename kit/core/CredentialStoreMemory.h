#pragma once

#include "kit/core/CredentialStore.h"

namespace kit {

// In-memory credential store for tests. Like every store it answers on a later
// turn of the event loop, so tests meet the same order of events as the app.
class CredentialStoreMemory : public CredentialStore {
public:
    Values values() const { return m_values; }
    // While failing, every call answers failure (and loads find nothing).
    void setFailing(bool failing) { m_failing = failing; }

protected:
    void loadValues(const QStringList& keys, LoadDone done) override;
    void storeValue(const QString& key, const QString& value, Done done) override;
    void removeValue(const QString& key, Done done) override;

private:
    Values m_values;
    bool m_failing = false;
};

}  // namespace kit
