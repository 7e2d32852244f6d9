#pragma once

#include <QObject>
#include <QPointer>

namespace kit {

// A delegate held without ownership. Delegates are QObjects in practice (screens,
// models); when the object behind it is destroyed, get() answers nullptr instead of
// a dangling pointer.
template <class T>
class WeakDelegate {
public:
    void set(T* delegate)
    {
        m_raw = delegate;
        m_guard = dynamic_cast<QObject*>(delegate);
        m_guarded = m_guard != nullptr;
    }
    T* get() const { return m_raw && (!m_guarded || m_guard) ? m_raw : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_raw = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};

}  // namespace kit
