#pragma once

#include <QMutexLocker>

// A getter and a setter of a field that another thread may read while this one writes:
// both take the object's m_lock, so a reader sees the old or the new value, never half.
#define KT_LOCKED_FIELD(Class, Type, getter, setter, member) \
    Type Class::getter() const                               \
    {                                                        \
        QMutexLocker lock(&m_lock);                          \
        return member;                                       \
    }                                                        \
    void Class::setter(const Type& value)                    \
    {                                                        \
        QMutexLocker lock(&m_lock);                          \
        member = value;                                      \
    }
