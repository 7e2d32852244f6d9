#include "kit/core/CredentialStoreMemory.h"

namespace kit {

void CredentialStoreMemory::loadValues(const QStringList& keys, LoadDone done)
{
    Values found;
    if (!m_failing) {
        for (const QString& key : keys) {
            if (m_values.contains(key))
                found.insert(key, m_values.value(key));
        }
    }
    done(found);
}

void CredentialStoreMemory::storeValue(const QString& key, const QString& value, Done done)
{
    if (!m_failing)
        m_values.insert(key, value);
    done(!m_failing);
}

void CredentialStoreMemory::removeValue(const QString& key, Done done)
{
    if (!m_failing)
        m_values.remove(key);
    done(!m_failing);
}

}  // namespace kit
