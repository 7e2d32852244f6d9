/*
 * Builds a query by chaining conditions and runs it on the shared store. The search happens during
 * the call, so saves made before the callback runs do not change which objects it receives.
 */
#include "kit/objectstore/StoreQuery.h"

#include "kit/core/Clock.h"
#include "kit/objectstore/ObjectStore.h"

namespace kit {

StoreQuery StoreQuery::queryWithClassName(const QString& className)
{
    StoreQuery query;
    query.m_className = className;
    return query;
}

StoreQuery& StoreQuery::fromPinWithName(const QString& name)
{
    // A second call replaces the pin name, whereas conditions add up and must all hold.
    m_pin = name;
    return *this;
}

StoreQuery& StoreQuery::whereKey_equalTo(const QString& key, const QJsonValue& value)
{
    // A missing field reads as undefined, which does not equal a JSON null.
    m_filters << [key, value](const StoreObject& o) { return o.objectForKey(key) == value; };
    return *this;
}

StoreQuery& StoreQuery::whereKey_containedIn(const QString& key, const QJsonArray& values)
{
    m_filters << [key, values](const StoreObject& o) { return values.contains(o.objectForKey(key)); };
    return *this;
}

void StoreQuery::findObjectsInBackgroundWithBlock(FindCallback callback, QObject* context) const
{
    std::optional<StoreError> error;
    const QList<StoreObjectPtr> found = ObjectStore::shared().find(*this, error);
    if (!callback)
        return;
    onNextTurn(context, [=] { callback(error ? QList<StoreObjectPtr>() : found, error); });
}

}  // namespace kit
