#include "kit/core/CredentialStoreKeychain.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"

#include <qt6keychain/keychain.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace kit {

namespace {

constexpr auto kProbeKey = "kit.credentials.probe";

QString& defaultService()
{
    static QString service;
    return service;
}

// Jobs delete themselves after finished(); their error text names the failure,
// never the value.
template <typename JobType>
JobType* makeJob(const QString& service, const QString& key)
{
    auto* job = new JobType(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

void logFailure(const char* what, const QString& key, const QKeychain::Job* job)
{
    KT_LOG(QStringLiteral("keychain %1 of \"%2\" failed (%3): %4")
               .arg(QLatin1String(what), key)
               .arg(int(job->error()))
               .arg(job->errorString()));
}

}  // namespace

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

void CredentialStoreKeychain::probe(QObject* context, std::function<void(bool)> done)
{
    // Without a session bus address, the user bus socket or a display to start one from,
    // no Secret Service can answer: say so on the next turn without asking D-Bus (which
    // would try to start a bus first).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus")))) {
        KT_LOG(QStringLiteral("keychain probe: no session bus"));
        onNextTurn(context, [done = std::move(done)] { done(false); });
        return;
    }
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, QLatin1String(kProbeKey));
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    QObject::connect(
        job, &QKeychain::Job::finished, job, [done = std::move(done), guard, bound](QKeychain::Job* j) {
            if (bound && !guard)
                return;
            // A user who refused access keeps the keychain: falling back would put the
            // secrets into a file against their choice.
            const auto error = j->error();
            const bool reachable = error == QKeychain::NoError || error == QKeychain::EntryNotFound ||
                                   error == QKeychain::AccessDeniedByUser;
            if (!reachable)
                logFailure("probe", QLatin1String(kProbeKey), j);
            done(reachable);
        });
    job->start();
}

void CredentialStoreKeychain::loadValues(const QStringList& keys, LoadDone done)
{
    struct Pending {
        int left = 0;
        Values found;
        LoadDone done;
    };
    auto pending = std::make_shared<Pending>();
    pending->left = int(keys.size());
    pending->done = std::move(done);
    if (keys.isEmpty())
        return pending->done({});
    for (const QString& key : keys) {
        auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
        QObject::connect(job, &QKeychain::Job::finished, job, [pending, key](QKeychain::Job* j) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
            if (read->error() == QKeychain::NoError)
                pending->found.insert(key, read->textData());
            else if (read->error() != QKeychain::EntryNotFound)
                logFailure("read", key, read);
            if (--pending->left == 0)
                pending->done(pending->found);
        });
        job->start();
    }
}

void CredentialStoreKeychain::storeValue(const QString& key, const QString& value, Done done)
{
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done), key](QKeychain::Job* j) {
        if (j->error() != QKeychain::NoError)
            logFailure("write", key, j);
        done(j->error() == QKeychain::NoError);
    });
    job->start();
}

void CredentialStoreKeychain::removeValue(const QString& key, Done done)
{
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done), key](QKeychain::Job* j) {
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        if (!ok)
            logFailure("delete", key, j);
        done(ok);
    });
    job->start();
}

}  // namespace kit
