/*
 * Delivers named posts to registered handlers, at once or through onNextTurn. Each registration is
 * a shared Entry in m_entries, and post() works on its own list of those pointers, so handlers may
 * add or remove observers while it runs. Removal sets the entry's mark before dropping it from the
 * list, which is how a running post or a delivery still waiting learns of it. m_watched ties each
 * observer's destruction to the same removal path, and m_tokens records the QObjects made here for
 * block observers.
 */
#include "kit/core/NotificationCenter.h"

#include "kit/core/Clock.h"

#include <algorithm>

namespace kit {

struct NotificationCenter::Entry {
    QObject* key;                // identity for removal, even once the observer is gone
    // Becomes null by itself when the observer dies, so post() can skip the entry without touching
    // a dead object.
    QPointer<QObject> observer;  // liveness
    QString name;
    bool anySender;
    QPointer<QObject> sender;
    // The raw address is compared with the posted object; `sender` beside it tells whether that
    // address still belongs to the object registered.
    QObject* senderKey;
    bool queued;
    Handler fn;
    bool removed = false;
};

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter;  // lives for the whole process
    return *center;
}

void NotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    // Observers added while posting wait for the next post; those removed while
    // posting are skipped through their `removed` mark.
    std::vector<std::shared_ptr<Entry>> matching;
    for (const auto& entry : m_entries)
        if (entry->name == name)
            matching.push_back(entry);
    if (matching.empty())
        return;
    const Notification note{name, object, userInfo};
    for (const auto& entry : matching) {
        if (entry->removed || !entry->observer)
            continue;
        // A filtered entry whose sender has died matches nothing, even if a new object has since
        // been given the same address.
        if (!entry->anySender && (!entry->sender || entry->senderKey != object))
            continue;
        if (!entry->queued) {
            const Handler fn = entry->fn;  // the handler may remove its own entry
            fn(note);
            continue;
        }
        // The object may be gone by the next turn: keep a guarded link to it.
        QPointer<QObject> guardedObject(object);
        const bool hadObject = object != nullptr;
        // The lambda shares ownership of the entry, so it stays valid after leaving m_entries; the
        // mark and the observer are checked again because either may change before the turn comes.
        onNextTurn(this, [entry, note, guardedObject, hadObject] {
            if (entry->removed || !entry->observer)
                return;
            Notification delivered = note;
            if (hadObject && !guardedObject)
                delivered.object = nullptr;
            entry->fn(delivered);
        });
    }
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, Handler fn, QObject* sender)
{
    if (!observer || !fn)
        return;
    watch(observer);
    // No check for duplicates: registering the same observer and name twice makes the handler run
    // twice per post.
    m_entries.push_back(std::make_shared<Entry>(
        Entry{observer, observer, name, sender == nullptr, sender, sender, false, std::move(fn)}));
}

QObject* NotificationCenter::addObserverForName(const QString& name, QObject* sender, bool onMainQueue,
                                                Handler fn, QObject* context)
{
    // As a child of `context`, the token is destroyed along with it, and the watch on the token
    // then removes the entry.
    auto* token = new QObject(context ? context : this);
    m_tokens.insert(token);
    watch(token);
    m_entries.push_back(std::make_shared<Entry>(
        Entry{token, token, name, sender == nullptr, sender, sender, onMainQueue, std::move(fn)}));
    return token;
}

void NotificationCenter::removeObserver(QObject* observer)
{
    forget(observer, nullptr);
    // A block observer's token has no other use once removed.
    if (m_tokens.remove(observer))
        observer->deleteLater();
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name)
{
    forget(observer, &name);
}

void NotificationCenter::removeAllObservers()
{
    for (const auto& entry : m_entries)
        entry->removed = true;
    m_entries.clear();
    // Disconnected before the tokens are deleted, so their destruction does not call back into
    // forget().
    for (auto it = m_watched.begin(); it != m_watched.end(); ++it)
        disconnect(it.value());
    m_watched.clear();
    for (QObject* token : std::as_const(m_tokens))
        token->deleteLater();
    m_tokens.clear();
}

void NotificationCenter::watch(QObject* observer)
{
    // One connection serves an observer however many names it registers.
    if (m_watched.contains(observer))
        return;
    m_watched.insert(observer, connect(observer, &QObject::destroyed, this, [this, observer] {
                         forget(observer, nullptr);
                         m_tokens.remove(observer);
                     }));
}

void NotificationCenter::forget(QObject* observer, const QString* name)
{
    if (!observer)
        return;
    bool remaining = false;
    const auto end = std::remove_if(m_entries.begin(), m_entries.end(), [&](const std::shared_ptr<Entry>& e) {
        if (e->key != observer)
            return false;
        // Entries under other names stay, and so must the destroyed connection. With "A" and "B"
        // registered, removing "A" keeps it and removing "B" afterwards drops it.
        if (name && e->name != *name) {
            remaining = true;
            return false;
        }
        e->removed = true;
        return true;
    });
    m_entries.erase(end, m_entries.end());
    if (!remaining)
        disconnect(m_watched.take(observer));
}

}  // namespace kit
