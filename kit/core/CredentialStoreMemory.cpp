/*
 * Holds values in a map and can imitate a keychain that fails or keeps its user waiting. Holding
 * delays only the answers to stores and removes: the map changes at once, and loads are still
 * answered.
 */
#include "kit/core/CredentialStoreMemory.h"

#include <utility>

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

void CredentialStoreMemory::setHolding(bool holding)
{
    m_holding = holding;
    if (holding)
        return;
    // The list is taken out before it is run, because an answer may make a new call that adds to
    // m_held while this loop is going.
    auto held = std::exchange(m_held, {});
    for (auto& answer : held)
        answer();
}

void CredentialStoreMemory::storeValue(const QString& key, const QString& value, Done done)
{
    if (!m_failing)
        m_values.insert(key, value);
    // The result is fixed now, so a later setFailing does not alter an answer already held.
    if (m_holding)
        m_held.push_back([done, ok = !m_failing] { done(ok); });
    else
        done(!m_failing);
}

void CredentialStoreMemory::removeValue(const QString& key, Done done)
{
    if (!m_failing)
        m_values.remove(key);
    if (m_holding)
        m_held.push_back([done, ok = !m_failing] { done(ok); });
    else
        done(!m_failing);
}

}  // namespace kit
