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
            KT_WARN(QStringLiteral("no keychain reachable: secrets go to the owner-only file"));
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

CredentialStore& CredentialStoreSystem::file()
{
    if (!m_file)
        m_file = std::make_unique<CredentialStoreFile>(m_filePath);
    return *m_file;
}

void CredentialStoreSystem::loadValues(const QStringList& keys, LoadDone done)
{
    whenDecided([this, keys, done = std::move(done)](CredentialStore& store) {
        if (m_backend != Backend::Keychain)
            return store.load(keys, nullptr, done);
        store.load(keys, nullptr, [this, keys, done](const Values& fromKeychain) {
            file().load(keys, nullptr, [fromKeychain, done](const Values& fromFile) {
                Values values = fromKeychain;
                values.insert(fromFile);
                done(values);
            });
        });
    });
}

void CredentialStoreSystem::storeValue(const QString& key, const QString& value, Done done)
{
    whenDecided([this, key, value, done = std::move(done)](CredentialStore& store) {
        if (m_backend != Backend::Keychain)
            return store.store(key, value, nullptr, done);
        store.store(key, value, nullptr, [this, key, value, done](bool ok) {
            if (ok) {
                // The keychain has the latest value: an older copy in the file must go.
                file().remove(key, nullptr, [done](bool) { done(true); });
                return;
            }
            if (!m_fallbackLogged) {
                m_fallbackLogged = true;
                KT_WARN(QStringLiteral("the keychain refused a write: secrets go to the owner-only file"));
            }
            file().store(key, value, nullptr, done);
        });
    });
}

void CredentialStoreSystem::removeValue(const QString& key, Done done)
{
    whenDecided([this, key, done = std::move(done)](CredentialStore& store) {
        if (m_backend != Backend::Keychain)
            return store.remove(key, nullptr, done);
        store.remove(key, nullptr, [this, key, done](bool removed) {
            file().remove(key, nullptr, [removed, done](bool ok) { done(removed && ok); });
        });
    });
}

}  // namespace kit
