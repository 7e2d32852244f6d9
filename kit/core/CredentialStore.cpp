/*
 * Puts one set of delivery rules on top of a backend's loadValues(), storeValue() and
 * removeValue(): callers get their answer after the call has returned, and not once their context
 * is gone. Each request shares an inCall flag with its wrapped completion and clears it when the
 * backend call returns. Stores and removals also go through counted(), whose pending count drives
 * whenWritten() and waitForPendingWrites(). Values are registered with the log as secrets on the
 * way.
 */
#include "kit/core/CredentialStore.h"

#include "kit/core/Clock.h"
#include "kit/core/CredentialStoreSystem.h"
#include "kit/core/Log.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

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
        // Still inside the backend call, so the answer is queued with copies of its arguments: a
        // reference such as load()'s const Values& could be dead by the next turn.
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

CredentialStore::Done CredentialStore::counted(QObject* context, Done done,
                                               const std::shared_ptr<bool>& inCall)
{
    // Counted before the backend runs, since it may answer at once. It must answer exactly once,
    // or the count drifts and waiters hang or wake early.
    ++m_writes->pending;
    auto answer = guarded<bool>(context, std::move(done), inCall);
    return [writes = m_writes, answer](bool ok) {
        --writes->pending;
        answer(ok);
        // A write started inside answer() has raised the count again, so the waiters stay for it.
        if (writes->pending > 0)
            return;
        // Taking the list first leaves it empty for waiters registered from here on.
        auto waiting = std::exchange(writes->whenDone, {});
        for (auto& fn : waiting)
            fn();
    };
}

void CredentialStore::whenWritten(QObject* context, std::function<void()> done)
{
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    // Never inside the call, nor inside the write's answer that ends the wait.
    auto later = [guard, bound, done = std::move(done)] {
        onNextTurn(nullptr, [guard, bound, done] {
            if (done && (!bound || guard))
                done();
        });
    };
    if (m_writes->pending <= 0)
        later();
    else
        m_writes->whenDone.push_back(std::move(later));
}

void CredentialStore::store(const QString& key, const QString& value, QObject* context, Done done)
{
    Log::addSecret(value);
    auto inCall = std::make_shared<bool>(true);
    storeValue(key, value, counted(context, std::move(done), inCall));
    *inCall = false;
}

void CredentialStore::remove(const QString& key, QObject* context, Done done)
{
    auto inCall = std::make_shared<bool>(true);
    removeValue(key, counted(context, std::move(done), inCall));
    *inCall = false;
}

bool CredentialStore::waitForPendingWrites(int timeoutMs)
{
    if (m_writes->pending <= 0)
        return true;
    // Real time, not the kit clock: the keychain answers over D-Bus whatever the clock says.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    // Polling notices the count reaching zero within about 5 ms. The loop dispatches other events
    // meanwhile, so unrelated callbacks can run inside this wait.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, writes = m_writes] {
        if (writes->pending <= 0)
            loop.quit();
    });
    bound.start(timeoutMs);
    poll.start(5);
    loop.exec();
    // Either timer may have ended the loop, so the count decides.
    return m_writes->pending <= 0;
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
    // Only the pointer is kept, so the store must outlive its installation; null brings back the
    // system one.
    installed() = store;
}

}  // namespace kit
