#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The kit's store for secrets (the platform's keychain). It knows no key names:
// callers name their own. Every answer arrives later on the GUI thread, never
// inside the call, and is dropped when its context object is gone. Values that
// pass through are registered with the log's redaction, and none is ever logged.
namespace kit {

class CredentialStore {
public:
    using Values = QMap<QString, QString>;
    using LoadDone = std::function<void(const Values& values)>;
    using Done = std::function<void(bool ok)>;

    virtual ~CredentialStore() = default;

    // done(values) holds the keys that have a value; missing ones are left out.
    void load(const QStringList& keys, QObject* context, LoadDone done);
    // Calls on one store are carried out in the order made.
    void store(const QString& key, const QString& value, QObject* context = nullptr, Done done = {});
    // Removing a key that has no value succeeds.
    void remove(const QString& key, QObject* context = nullptr, Done done = {});

    // Stores and removes asked for and not yet carried out.
    int pendingWrites() const { return m_writes->pending; }
    // Runs `done` once no store or remove is pending (on a later turn when none is), unless
    // `context` is gone by then. A keychain may first ask the user (a new keyring's
    // password), so a screen that takes typing waits for this before it opens.
    void whenWritten(QObject* context, std::function<void()> done);
    // Lets the event loop run until every pending write is carried out or `timeoutMs` has
    // passed (the app calls it as it quits, so that a log-out just before is kept); true
    // when none is left.
    bool waitForPendingWrites(int timeoutMs);

    // The process-wide store: the desktop keychain, or the owner-only file where
    // no keychain is reachable (decided by a probe on first use).
    static CredentialStore& current();
    // Installs another store (tests use CredentialStoreMemory); not owned.
    // nullptr restores the default.
    static void setCurrent(CredentialStore* store);

protected:
    // Implementations answer through the callbacks exactly once each, on the GUI
    // thread, after the call has returned. The base applies the context guard.
    virtual void loadValues(const QStringList& keys, LoadDone done) = 0;
    virtual void storeValue(const QString& key, const QString& value, Done done) = 0;
    virtual void removeValue(const QString& key, Done done) = 0;

private:
    Done counted(QObject* context, Done done, const std::shared_ptr<bool>& inCall);

    // Shared with the writes' completions, which may outlive the store.
    struct Writes {
        int pending = 0;
        std::vector<std::function<void()>> whenDone;
    };
    std::shared_ptr<Writes> m_writes = std::make_shared<Writes>();
};

}  // namespace kit
