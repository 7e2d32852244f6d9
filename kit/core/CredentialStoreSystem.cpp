#include "kit/core/CredentialStoreSystem.h"

#include "kit/core/CredentialStoreFile.h"
#include "kit/core/CredentialStoreKeychain.h"
#include "kit/core/Log.h"

namespace kit {

CredentialStoreSystem::CredentialStoreSystem(const QString& service, const QString& filePath)
    : m_service(service), m_filePath(filePath), m_life(std::make_unique<QObject>())
{
}

CredentialStoreSystem::~CredentialStoreSystem() = default;

void CredentialStoreSystem::whenDecided(std::function<void(CredentialStore&)> call)
{
    if (m_chosen) {
        call(*m_chosen);
        return;
    }
    m_waiting.push_back(std::move(call));
    if (m_probing)
        return;
    m_probing = true;
    m_prober = std::make_unique<CredentialStoreKeychain>(m_service);
    m_prober->probe(m_life.get(), [this](bool reachable) {
        if (reachable) {
            m_backend = Backend::Keychain;
            m_chosen = std::move(m_prober);
        } else {
            KT_LOG(QStringLiteral("no keychain reachable: secrets go to the owner-only file"));
            m_backend = Backend::File;
            m_chosen = std::make_unique<CredentialStoreFile>(m_filePath);
            m_prober.reset();
        }
        m_probing = false;
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto& call : waiting)
            call(*m_chosen);
    });
}

void CredentialStoreSystem::loadValues(const QStringList& keys, LoadDone done)
{
    whenDecided([keys, done = std::move(done)](CredentialStore& store) { store.load(keys, nullptr, done); });
}

void CredentialStoreSystem::storeValue(const QString& key, const QString& value, Done done)
{
    whenDecided([key, value, done = std::move(done)](CredentialStore& store) {
        store.store(key, value, nullptr, done);
    });
}

void CredentialStoreSystem::removeValue(const QString& key, Done done)
{
    whenDecided([key, done = std::move(done)](CredentialStore& store) { store.remove(key, nullptr, done); });
}

}  // namespace kit
