/*
 * Guards the current message store with a lock and passes events to registered delegates on a
 * later turn; openStoreOfUser takes a store from the provider and installs it through setStore.
 */
#include "kit/messaging/ChatManager.h"

#include "kit/core/Clock.h"

#include <QMutexLocker>

namespace kit {

std::shared_ptr<MessageStore> ChatManager::store() const
{
    QMutexLocker lock(&m_storeLock);
    return m_store;
}

void ChatManager::setStore(std::shared_ptr<MessageStore> store)
{
    {
        QMutexLocker lock(&m_storeLock);
        if (m_store == store)
            return;
        m_store = std::move(store);
    }
    // Runs after the inner block has released the lock: an override that calls store() would
    // otherwise deadlock on the non-recursive mutex.
    storeChanged();
}

void ChatManager::openStoreOfUser(const QString& username)
{
    if (!m_storeProvider)
        return;
    if (auto opened = m_storeProvider(username))
        setStore(std::move(opened));
}

void ChatManager::addDelegate(ChatManagerDelegate* delegate, DelegateQueue)
{
    m_delegates.add(delegate);
}

void ChatManager::removeDelegate(ChatManagerDelegate* delegate)
{
    m_delegates.remove(delegate);
}

void ChatManager::notifyDelegates(std::function<void(ChatManagerDelegate*)> fn)
{
    // A delegate added after this snapshot misses the event, even if it registers before the later
    // turn.
    const auto snapshot = m_delegates.items();
    onNextTurn(&m_context, [this, snapshot, fn = std::move(fn)] {
        for (ChatManagerDelegate* delegate : snapshot) {
            // One removed (or destroyed) meanwhile hears nothing more.
            if (m_delegates.contains(delegate))
                fn(delegate);
        }
    });
}

}  // namespace kit
