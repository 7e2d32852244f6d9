/*
 * Links delegates and sets in both directions, so that whichever is destroyed first removes itself
 * from the other.
 */
#include "kit/messaging/DelegateSet.h"

namespace kit {

RegisteredDelegate::~RegisteredDelegate()
{
    // remove() takes the set out of m_sets, so the loop walks a copy.
    const auto sets = m_sets;
    for (DelegateSetBase* set : sets)
        set->remove(this);
}

DelegateSetBase::~DelegateSetBase()
{
    for (RegisteredDelegate* d : std::as_const(m_items))
        d->m_sets.removeAll(this);
}

void DelegateSetBase::add(RegisteredDelegate* delegate)
{
    if (!delegate || m_items.contains(delegate))
        return;
    m_items.append(delegate);
    delegate->m_sets.append(this);
}

void DelegateSetBase::remove(RegisteredDelegate* delegate)
{
    // The delegate is dereferenced only when it was found in the set.
    if (m_items.removeAll(delegate) > 0)
        delegate->m_sets.removeAll(this);
}

bool DelegateSetBase::contains(const RegisteredDelegate* delegate) const
{
    return m_items.contains(const_cast<RegisteredDelegate*>(delegate));
}

}  // namespace kit
