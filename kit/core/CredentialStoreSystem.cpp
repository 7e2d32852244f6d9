/*
 * Routes every call to one chosen backend, the keychain or the file, and moves from the first to
 * the second when the keychain refuses. Calls pass through whenDecided(), which holds them until
 * the choice is made; stores and removes then queue through inTurn(), so each finishes before the
 * next begins. m_known keeps the values seen in this run, so that keychainRefused() can copy them
 * to the file. Queued steps look at m_backend and m_chosen when they run, not when they are
 * queued, since an earlier step may have switched both.
 */
#include "kit/core/CredentialStoreSystem.h"

#include "kit/core/CredentialStoreFile.h"
#include "kit/core/CredentialStoreKeychain.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"

#include <QFileInfo>
#include <QPointer>

namespace kit {

CredentialStoreSystem::CredentialStoreSystem(const QString& service, const QString& filePath)
    : m_service(service), m_filePath(filePath), m_life(std::make_unique<QObject>())
{
}

CredentialStoreSystem::~CredentialStoreSystem() = default;

QString CredentialStoreSystem::refusalNote() const
{
    // The note takes the name of the secrets file up to its last dot: credentials.json gives
    // credentials.keyring-refused in the same folder.
    const QFileInfo secrets(CredentialStoreFile(m_filePath).path());
    return secrets.absolutePath() + u'/' + secrets.completeBaseName() + QStringLiteral(".keyring-refused");
}

// Sets the backend and its store together, as other methods test one and then use the other. It
// destroys whatever m_chosen still holds, so a keychain store in use must be moved out first.
void CredentialStoreSystem::chooseFile()
{
    m_backend = Backend::File;
    m_chosen = std::make_unique<CredentialStoreFile>(m_filePath);
}

// Once a store is chosen the call runs at once, inside this method. Before that it is queued, and
// only the first caller starts the decision; the others just wait for it.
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
    auto decided = [this] {
        m_probing = false;
        // m_chosen must be set before this runs. The queue is emptied into a local first, and
        // m_chosen is looked up again for each call, so that a switch of backend made by one call
        // reaches the next.
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto& call : waiting)
            call(*m_chosen);
    };
    // A refusal noted in an earlier run settles the matter without touching the keychain, so the
    // user is not asked again.
    if (Files::exists(refusalNote())) {
        KT_WARN(QStringLiteral("the keyring refused the secrets before: they are kept in the owner-only file "
                               "%1; remove %2 to use the keyring again")
                    .arg(CredentialStoreFile(m_filePath).path(), refusalNote()));
        chooseFile();
        return decided();
    }
    m_keychain = std::make_unique<CredentialStoreKeychain>(m_service);
    m_keychain->probe(m_life.get(), [this, decided](CredentialStoreKeychain::Probe answer) {
        if (answer == CredentialStoreKeychain::Probe::Reachable) {
            m_backend = Backend::Keychain;
            // The keychain's pending requests hold copies of this hook and may answer after this
            // object is gone. m_life is the last member declared and so the first destroyed, which
            // empties the pointer before the other members go.
            m_keychain->setOnRefusal([this, life = QPointer<QObject>(m_life.get())] {
                if (life)
                    keychainRefused();
            });
            m_chosen = std::move(m_keychain);
        } else if (answer == CredentialStoreKeychain::Probe::Refused) {
            m_keychain.reset();
            // keychainRefused() does nothing unless the backend is the keychain, so it is set for
            // the length of that call. No store has been chosen yet, so none is retired.
            m_backend = Backend::Keychain;
            keychainRefused();
        } else {
            KT_WARN(QStringLiteral("no keychain reachable: secrets go to the owner-only file"));
            m_keychain.reset();
            chooseFile();
        }
        decided();
    });
}

// Moves this run to the file for good: retires the keychain store, leaves the note for later
// starts and copies the known values over.
void CredentialStoreSystem::keychainRefused()
{
    // One refusal can arrive twice, from the hook and from the step whose write failed; the second
    // finds the file already chosen and stops here.
    if (m_backend != Backend::Keychain)
        return;
    // The keychain store may still be answering: it is kept.
    if (m_chosen)
        m_retired = std::move(m_chosen);
    chooseFile();
    const QString note = refusalNote();
    Files::writeAtomic(note, "The keyring refused the secrets; remove this file to use it again.\n");
    KT_WARN(QStringLiteral("the keyring refused the secrets: they go to the owner-only file %1 from now on; "
                           "remove %2 to use the keyring again")
                .arg(CredentialStoreFile(m_filePath).path(), note));
    // Everything this run holds goes there at once, so that nothing is lost at the next
    // start, which keeps to the file.
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
        m_chosen->store(it.key(), it.value());
}

// Opened only when needed, to read or clear copies left in the file while the keychain is the
// chosen store.
CredentialStore& CredentialStoreSystem::file()
{
    if (!m_file)
        m_file = std::make_unique<CredentialStoreFile>(m_filePath);
    return *m_file;
}

void CredentialStoreSystem::inTurn(Step step)
{
    m_steps.push_back(std::move(step));
    if (!m_stepRunning)
        runNextStep();
}

// Runs the front step and hands it the means to start the next. Each step must call `next` exactly
// once, when its write is answered: without it the queue stays stuck, and twice would let two
// writes overlap.
void CredentialStoreSystem::runNextStep()
{
    if (m_steps.empty()) {
        m_stepRunning = false;
        return;
    }
    m_stepRunning = true;
    // The step is taken off the queue before it runs, since it may finish at once and come back
    // here, or cause more steps to be added.
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    step([this] { runNextStep(); });
}

void CredentialStoreSystem::loadValues(const QStringList& keys, LoadDone done)
{
    auto remember = [this, done = std::move(done)](const Values& values) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // A key stored or removed in this run is skipped: a load begun earlier may bring an
            // older value, which would replace the newer one in m_known or bring back a removed
            // key.
            if (m_written.contains(it.key()))
                continue;
            m_known.insert(it.key(), it.value());
            // Read from the keychain as it refused another key: the file keeps it too.
            if (m_retired)
                m_chosen->store(it.key(), it.value());
        }
        done(values);
    };
    whenDecided([this, keys, remember](CredentialStore& store) {
        if (m_backend != Backend::Keychain)
            return store.load(keys, nullptr, remember);
        store.load(keys, nullptr, [this, keys, remember](const Values& fromKeychain) {
            file().load(keys, nullptr, [fromKeychain, remember](const Values& fromFile) {
                Values values = fromKeychain;
                // Inserting a map overwrites equal keys, so the file wins: {a: 1, b: 2} from the
                // keychain and {b: 3} from the file give {a: 1, b: 3}.
                values.insert(fromFile);
                remember(values);
            });
        });
    });
}

void CredentialStoreSystem::storeValue(const QString& key, const QString& value, Done done)
{
    // Recorded at the time of the call, not when the write runs, so a refusal in the meantime
    // still carries this value to the file.
    m_known.insert(key, value);
    m_written.insert(key);
    whenDecided([this, key, value, done = std::move(done)](CredentialStore&) {
        inTurn([this, key, value, done](std::function<void()> next) {
            auto finish = [done, next](bool ok) {
                done(ok);
                next();
            };
            if (m_backend != Backend::Keychain)
                return m_chosen->store(key, value, nullptr, finish);
            m_chosen->store(key, value, nullptr, [this, key, value, finish](bool ok) {
                // The keychain's success decides the answer; the result of clearing the file's
                // copy is ignored.
                if (ok) {
                    // The keychain has the latest value: an older copy in the file must go.
                    file().remove(key, nullptr, [finish](bool) { finish(true); });
                    return;
                }
                keychainRefused();
                // keychainRefused() has already copied the known values, but this store is the one
                // whose result answers the caller and releases the queue. If the same key was
                // written again since, that later step follows and puts the newer value back.
                m_chosen->store(key, value, nullptr, finish);
            });
        });
    });
}

void CredentialStoreSystem::removeValue(const QString& key, Done done)
{
    // Forgotten at once, so that a refusal before this step runs does not copy the removed value
    // to the file.
    m_known.remove(key);
    m_written.insert(key);
    whenDecided([this, key, done = std::move(done)](CredentialStore&) {
        inTurn([this, key, done](std::function<void()> next) {
            auto finish = [done, next](bool ok) {
                done(ok);
                next();
            };
            if (m_backend != Backend::Keychain)
                return m_chosen->remove(key, nullptr, finish);
            m_chosen->remove(key, nullptr, [this, key, finish](bool removed) {
                if (!removed) {
                    keychainRefused();
                    return m_chosen->remove(key, nullptr, finish);
                }
                // The file's copy must go as well, or the next load, which prefers the file, would
                // return the removed value. Here the file's result is the one reported.
                file().remove(key, nullptr, finish);
            });
        });
    });
}

}  // namespace kit
