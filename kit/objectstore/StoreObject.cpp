/*
 * Creates objects, records field edits and passes saves and pins to the shared store. The store
 * works during the call and just the callback waits, so after a successful save the object already
 * has its id and fields when the method returns.
 */
#include "kit/objectstore/StoreObject.h"

#include "kit/core/Clock.h"
#include "kit/objectstore/ObjectStore.h"

namespace kit {

namespace {

// Answers on a later GUI turn; dropped when a given context is gone by then.
void answerLater(QObject* context, StoreObject::BoolCallback callback, std::optional<StoreError> error)
{
    if (callback)
        onNextTurn(context, [=] { callback(!error, error); });
}

}  // namespace

std::shared_ptr<StoreObject> StoreObject::objectWithClassName(const QString& className)
{
    auto object = std::shared_ptr<StoreObject>(new StoreObject);
    object->m_className = className;
    return object;
}

std::shared_ptr<StoreObject> StoreObject::objectWithoutDataWithClassName(const QString& className,
                                                                         const QString& objectId)
{
    auto object = objectWithClassName(className);
    object->m_objectId = objectId;
    object->m_isReference = true;
    return object;
}

void StoreObject::setObject(const QJsonValue& value, const QString& key)
{
    m_fields.insert(key, value);
    // Reads see m_fields at once, while saving a reference to a stored object sends m_changed
    // alone.
    m_changed.insert(key, value);
}

void StoreObject::saveInBackground(BoolCallback callback, QObject* context)
{
    answerLater(context, std::move(callback), ObjectStore::shared().save(*this));
}

void StoreObject::pinInBackgroundWithName(const QString& name, BoolCallback callback, QObject* context)
{
    // The pin shares ownership of this very instance, so later edits to it show up in pin queries.
    answerLater(context, std::move(callback), ObjectStore::shared().pin(shared_from_this(), name));
}

}  // namespace kit
