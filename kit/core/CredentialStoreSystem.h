#pragma once

#include "kit/core/CredentialStore.h"

#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

class CredentialStoreKeychain;

// The store the app runs on: on first use it probes the desktop keychain and then
// keeps to it, or, when no keychain is reachable (no backend, access refused by
// the platform, no Secret Service), to the owner-only file. Calls made before the
// probe answers wait and then run in order.
// The keychain asks the user at most once: its writes go one at a time, and the first
// it refuses or cannot do (its prompt cancelled, no keyring to keep them, a keyring that
// stays locked) moves every secret of this run to the owner-only file, said once in the
// log. The refusal is remembered beside the file, so later starts keep to the file
// without asking; removing that note (the log names it) returns to the keychain, whose
// writes then take the file's copies away. A read prefers the file's copy, which only
// the latest write of a key can have left.
class CredentialStoreSystem : public CredentialStore {
public:
    // Empty arguments: the app's service name and the default file.
    explicit CredentialStoreSystem(const QString& service = QString(), const QString& filePath = QString());
    ~CredentialStoreSystem() override;

    enum class Backend { Undecided, Keychain, File };
    Backend backend() const { return m_backend; }
    // The note that the keychain refused the secrets.
    QString refusalNote() const;

protected:
    void loadValues(const QStringList& keys, LoadDone done) override;
    void storeValue(const QString& key, const QString& value, Done done) override;
    void removeValue(const QString& key, Done done) override;

private:
    using Step = std::function<void(std::function<void()> next)>;
    void whenDecided(std::function<void(CredentialStore&)> call);
    void chooseFile();
    // Runs keychain writes one after the other: a second never asks while a first does.
    void inTurn(Step step);
    void runNextStep();
    void keychainRefused();
    CredentialStore& file();

    QString m_service;
    QString m_filePath;
    Backend m_backend = Backend::Undecided;
    bool m_probing = false;
    std::unique_ptr<CredentialStore> m_chosen;
    std::unique_ptr<CredentialStore> m_file;              // the fallback beside the keychain
    std::unique_ptr<CredentialStoreKeychain> m_keychain;  // while it is probed
    std::unique_ptr<CredentialStore> m_retired;           // the keychain store once it refused
    std::vector<std::function<void(CredentialStore&)>> m_waiting;
    std::deque<Step> m_steps;
    bool m_stepRunning = false;
    // What this run has read or written, for the file should the keychain refuse.
    Values m_known;
    QSet<QString> m_written;
    std::unique_ptr<QObject> m_life;  // guards the probe's answer
};

}  // namespace kit
