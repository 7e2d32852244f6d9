#include "kit/core/CredentialStore.h"

#include "kit/core/Clock.h"
#include "kit/core/CredentialStoreSystem.h"
#include "kit/core/Log.h"

#include <QPointer>
#include <memory>

namespace kit {

namespace {

CredentialStore*& installed()
{
    static CredentialStore* store = nullptr;
    return store;
}

// Wraps a completion so that it honours the context and never runs inside the
// call that asked for it (a backend that fails at once answers synchronously).
template <typename... Args>
std::function<void(Args...)> guarded(QObject* context, std::function<void(Args...)> done,
                                     const std::shared_ptr<bool>& inCall)
{
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    return [done = std::move(done), guard, bound, inCall](Args... args) {
        auto deliver = [done, guard, bound](std::decay_t<Args>... values) {
            if ((bound && !guard) || !done)
                return;
            done(values...);
        };
        if (*inCall)
            onNextTurn(nullptr, [deliver, args...] { deliver(args...); });
        else
            deliver(args...);
    };
}

}  // namespace

void CredentialStore::load(const QStringList& keys, QObject* context, LoadDone done)
{
    auto inCall = std::make_shared<bool>(true);
    auto answer = guarded<const Values&>(context, std::move(done), inCall);
    loadValues(keys, [answer](const Values& values) {
        // Whatever came out of here is a secret wherever else it may appear.
        for (const QString& value : values)
            Log::addSecret(value);
        answer(values);
    });
    *inCall = false;
}

void CredentialStore::store(const QString& key, const QString& value, QObject* context, Done done)
{
    Log::addSecret(value);
    auto inCall = std::make_shared<bool>(true);
    storeValue(key, value, guarded<bool>(context, std::move(done), inCall));
    *inCall = false;
}

void CredentialStore::remove(const QString& key, QObject* context, Done done)
{
    auto inCall = std::make_shared<bool>(true);
    removeValue(key, guarded<bool>(context, std::move(done), inCall));
    *inCall = false;
}

CredentialStore& CredentialStore::current()
{
    if (installed())
        return *installed();
    static CredentialStoreSystem system;
    return system;
}

void CredentialStore::setCurrent(CredentialStore* store)
{
    installed() = store;
}

}  // namespace kit
