#pragma once

#include <QObject>
#include <QPointer>

namespace kit {

// Non-owning link to a delegate. When the delegate is also a QObject (a screen, a
// model) the link clears itself when that object goes, so a screen closing never
// leaves a dangling delegate: get() answers nullptr instead.
template <typename T>
class WeakDelegate {
public:
    WeakDelegate() = default;
    WeakDelegate(T* p) { set(p); }
    WeakDelegate& operator=(T* p)
    {
        set(p);
        return *this;
    }
    void set(T* p)
    {
        m_ptr = p;
        m_object = dynamic_cast<QObject*>(p);
        m_tracked = !m_object.isNull();
    }
    T* get() const { return m_tracked && m_object.isNull() ? nullptr : m_ptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* m_ptr = nullptr;
    QPointer<QObject> m_object;
    bool m_tracked = false;
};

}  // namespace kit
