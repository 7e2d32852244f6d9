#include "kit/messaging/ChatManager.h"

#include "kit/core/Clock.h"

namespace kit {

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
