/*
 * Edits two sets of user ids and answers access checks from the public flag first, then from set
 * membership.
 */
#include "kit/objectstore/ACL.h"

namespace kit {

void ACL::setWriteAccess(const QString& userId, bool allowed)
{
    if (allowed)
        m_writers.insert(userId);
    else
        m_writers.remove(userId);
}

void ACL::setReadAccess(const QString& userId, bool allowed)
{
    if (allowed)
        m_readers.insert(userId);
    else
        m_readers.remove(userId);
}

bool ACL::canRead(const QString& userId) const
{
    // An empty id passes through the public flag alone, even if it was added to the set.
    return m_publicRead || (!userId.isEmpty() && m_readers.contains(userId));
}

bool ACL::canWrite(const QString& userId) const
{
    return m_publicWrite || (!userId.isEmpty() && m_writers.contains(userId));
}

}  // namespace kit
