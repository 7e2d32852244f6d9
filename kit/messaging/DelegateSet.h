#pragma once

#include <QList>

// Delegates are held without ownership and never dangle: a delegate that is destroyed
// leaves every set it is in, and a set that is destroyed lets go of its delegates.
namespace kit {

class DelegateSetBase;

class RegisteredDelegate {
public:
    RegisteredDelegate() = default;
    RegisteredDelegate(const RegisteredDelegate&) {}
    RegisteredDelegate& operator=(const RegisteredDelegate&) { return *this; }
    virtual ~RegisteredDelegate();

private:
    friend class DelegateSetBase;
    QList<DelegateSetBase*> m_sets;
};

class DelegateSetBase {
public:
    DelegateSetBase() = default;
    DelegateSetBase(const DelegateSetBase&) = delete;
    DelegateSetBase& operator=(const DelegateSetBase&) = delete;
    ~DelegateSetBase();

    // Adding one already in the set keeps one entry.
    void add(RegisteredDelegate* delegate);
    void remove(RegisteredDelegate* delegate);
    bool contains(const RegisteredDelegate* delegate) const;
    int size() const { return int(m_items.size()); }

protected:
    QList<RegisteredDelegate*> m_items;
};

template <class D>
class DelegateSet : public DelegateSetBase {
public:
    QList<D*> items() const
    {
        QList<D*> out;
        for (RegisteredDelegate* d : m_items)
            out << static_cast<D*>(d);
        return out;
    }
};

}  // namespace kit
