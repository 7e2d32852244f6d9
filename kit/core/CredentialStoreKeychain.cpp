/*
 * Turns the store's load, store and remove into single requests to the shared keychain module,
 * each filed under one service name. Every request is wrapped by answering(), which logs a
 * failure, passes the answer on and then tells the refusal hook. A load of several keys fans out
 * into one read per key and gathers the answers in a shared record. When the module cannot be
 * loaded, keychainOr() supplies the failed answer itself, so callers have one path for both cases.
 * probe() bypasses the hook and reports its result only to its caller.
 */
#include "kit/core/CredentialStoreKeychain.h"

#include "kit/core/Clock.h"
#include "kit/core/Keychain.h"
#include "kit/core/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace kit {

namespace {

// Nothing here writes this key; the probe only needs some reply to a read of it.
constexpr auto kProbeKey = "kit.credentials.probe";

QString& defaultService()
{
    static QString service;
    return service;
}

// Logs the key's name with the code and message of the answer; the answer's text, which holds the
// secret after a read, stays out.
void logFailure(const char* what, const QString& key, const Keychain::Answer& answer)
{
    KT_WARN(QStringLiteral("keychain %1 of \"%2\" failed (%3): %4")
                .arg(QLatin1String(what), key)
                .arg(answer.code)
                .arg(answer.error));
}

// The keychain's module, or, when it cannot be loaded, a failed answer on the next turn.
Keychain* keychainOr(Keychain::Done& done)
{
    Keychain* keychain = Keychain::shared();
    // On this path `done` is moved away, so a caller that gets null must not use it again.
    // Otherwise it is left untouched for the caller to hand to the keychain.
    if (!keychain) {
        Keychain::Answer failed;
        failed.error = QStringLiteral("the keychain module is not available");
        onNextTurn(nullptr, [done = std::move(done), failed] { done(failed); });
    }
    return keychain;
}

}  // namespace

// The service is settled once, here: the argument, then the default, then the application name,
// then a fixed word. A later setDefaultService does not change stores that already exist.
CredentialStoreKeychain::CredentialStoreKeychain(const QString& service) : m_service(service)
{
    if (m_service.isEmpty())
        m_service = defaultService();
    if (m_service.isEmpty())
        m_service = QCoreApplication::applicationName();
    if (m_service.isEmpty())
        m_service = QStringLiteral("kit");
}

void CredentialStoreKeychain::setDefaultService(const QString& service)
{
    defaultService() = service;
}

void CredentialStoreKeychain::probe(QObject* context, std::function<void(Probe)> done)
{
    // Without a session bus address, the user bus socket or a display to start one from,
    // no Secret Service can answer: say so on the next turn without asking D-Bus (which
    // would try to start a bus first), and without loading the keychain's module.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus")))) {
        KT_LOG(QStringLiteral("keychain probe: no session bus"));
        onNextTurn(context, [done = std::move(done)] { done(Probe::Unreachable); });
        return;
    }
    QPointer<QObject> guard(context);
    // A null guard alone could mean either that no context was given or that it has been
    // destroyed; this flag tells the two apart, and only the second drops the answer.
    const bool bound = context != nullptr;
    Keychain::Done answered = [done = std::move(done), guard, bound](const Keychain::Answer& answer) {
        if (bound && !guard)
            return;
        // Not found is as good as found here: the keychain had to reply to say so.
        if (answer.outcome == Keychain::Outcome::Done || answer.outcome == Keychain::Outcome::NotFound)
            return done(Probe::Reachable);
        logFailure("probe", QLatin1String(kProbeKey), answer);
        done(answer.outcome == Keychain::Outcome::DeniedByUser ? Probe::Refused : Probe::Unreachable);
    };
    if (Keychain* keychain = keychainOr(answered))
        keychain->read(m_service, QLatin1String(kProbeKey), std::move(answered));
}

// Wraps `done` for one request. Not found is not counted as a failure, so it is neither logged nor
// reported as a refusal.
Keychain::Done CredentialStoreKeychain::answering(const char* what, const QString& key,
                                                  std::function<void(const Keychain::Answer&)> done)
{
    // The hook is copied when the request is made, so setOnRefusal affects only later requests,
    // and the copy stays usable whatever becomes of the store.
    return [what, key, done = std::move(done), refused = m_onRefusal](const Keychain::Answer& answer) {
        const bool failed =
            answer.outcome == Keychain::Outcome::DeniedByUser || answer.outcome == Keychain::Outcome::Failed;
        if (failed)
            logFailure(what, key, answer);
        done(answer);
        // The hook runs after `done`, so the request's own caller has dealt with the failure
        // before the hook reacts to it.
        if (failed && refused)
            refused();
    };
}

void CredentialStoreKeychain::loadValues(const QStringList& keys, LoadDone done)
{
    struct Pending {
        int left = 0;
        Values found;
        LoadDone done;
    };
    // Shared by the callbacks of all the reads, and freed with the last of them. The count is set
    // in full before the first read, so it cannot reach zero while reads are still being started.
    auto pending = std::make_shared<Pending>();
    pending->left = int(keys.size());
    pending->done = std::move(done);
    // With no keys no read would ever bring the count to zero, so the empty answer is given here.
    if (keys.isEmpty())
        return pending->done({});
    for (const QString& key : keys) {
        Keychain::Done answered = answering("read", key, [pending, key](const Keychain::Answer& answer) {
            if (answer.outcome == Keychain::Outcome::Done)
                pending->found.insert(key, answer.text);
            // Failed and missing keys count down too. With three keys of which one is missing, the
            // third answer brings the count from 1 to 0 and hands over two values.
            if (--pending->left == 0)
                pending->done(pending->found);
        });
        if (Keychain* keychain = keychainOr(answered))
            keychain->read(m_service, key, std::move(answered));
    }
}

void CredentialStoreKeychain::storeValue(const QString& key, const QString& value, Done done)
{
    Keychain::Done answered =
        answering("write", key, [done = std::move(done)](const Keychain::Answer& answer) {
            done(answer.outcome == Keychain::Outcome::Done);
        });
    if (Keychain* keychain = keychainOr(answered))
        keychain->write(m_service, key, value, std::move(answered));
}

void CredentialStoreKeychain::removeValue(const QString& key, Done done)
{
    Keychain::Done answered =
        answering("delete", key, [done = std::move(done)](const Keychain::Answer& answer) {
            // Not found means the key is already gone, which is what the caller wanted; a write
            // accepts only Done.
            done(answer.outcome == Keychain::Outcome::Done || answer.outcome == Keychain::Outcome::NotFound);
        });
    if (Keychain* keychain = keychainOr(answered))
        keychain->remove(m_service, key, std::move(answered));
}

}  // namespace kit
