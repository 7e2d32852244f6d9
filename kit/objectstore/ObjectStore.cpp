/*
 * Keeps saved objects in memory and runs saves, pins and queries on them during the call. A save
 * either appends a copy to m_cloud under a new id or updates the stored object with the same id
 * and class. Cloud queries hand out copies of what the current user may read, while pin queries
 * return the pinned instances themselves. Saves and cloud queries need both the application id and
 * the client key; pins need the local datastore enabled instead.
 */
#include "kit/objectstore/ObjectStore.h"

#include "kit/objectstore/StoreFileServer.h"

namespace kit {

StoreObjectPtr ObjectStore::copyOf(const StoreObject& source)
{
    auto copy = StoreObject::objectWithClassName(source.m_className);
    copy->m_objectId = source.m_objectId;
    copy->m_fields = source.m_fields;
    copy->m_acl = source.m_acl;
    // Saving a fetched copy therefore writes its access list back along with its fields.
    copy->m_hasACL = true;
    return copy;
}

ObjectStore& ObjectStore::shared()
{
    static ObjectStore instance;
    return instance;
}

void ObjectStore::setApplicationId(const QString& applicationId, const QString& clientKey)
{
    m_applicationId = applicationId;
    m_clientKey = clientKey;
}

void ObjectStore::trackAppOpened(const QVariantMap&)
{
    ++m_appOpened;
}

void ObjectStore::setDefaultACL(const ACL& acl, bool withAccessForCurrentUser)
{
    m_defaultACL = acl;
    m_defaultWithCurrentUser = withAccessForCurrentUser;
}

std::optional<StoreError> ObjectStore::save(StoreObject& object)
{
    if (!isConfigured())
        return StoreError{StoreError::NotConfigured,
                          QStringLiteral("application id and client key are not set")};
    if (object.m_objectId.isEmpty()) {
        // A list set on the object beforehand wins over the default one, and the current user is
        // then not added to it.
        if (!object.m_hasACL) {
            ACL acl = m_defaultACL;
            if (m_defaultWithCurrentUser && !m_currentUser.isEmpty()) {
                acl.setReadAccess(m_currentUser, true);
                acl.setWriteAccess(m_currentUser, true);
            }
            object.m_acl = acl;
            object.m_hasACL = true;
        }
        // Pads the number to seven digits, so the first id is "obj0000001".
        object.m_objectId = QStringLiteral("obj%1").arg(m_nextId++, 7, 10, QLatin1Char('0'));
        m_cloud << copyOf(object);
        object.m_changed = {};
        object.m_isReference = false;
        return std::nullopt;
    }
    for (StoreObjectPtr& stored : m_cloud) {
        if (stored->m_objectId != object.m_objectId || stored->m_className != object.m_className)
            continue;
        // The stored list decides, not the one on `object`, so a changed list first counts for the
        // next save.
        if (!stored->m_acl.canWrite(m_currentUser))
            return StoreError{StoreError::OperationForbidden, QStringLiteral("object is not writable")};
        // With {a:1, b:2} stored, a reference that set b to 3 leaves {a:1, b:3}, while a full
        // object holding just {b:3} leaves {b:3}: its fields replace the stored ones.
        QJsonObject fields = object.m_isReference ? stored->m_fields : QJsonObject();
        const QJsonObject written = object.m_isReference ? object.m_changed : object.m_fields;
        for (auto it = written.begin(); it != written.end(); ++it)
            fields.insert(it.key(), it.value());
        stored->m_fields = fields;
        if (object.m_hasACL)
            stored->m_acl = object.m_acl;
        // A reference now sees the merged fields but stays a reference, so its next save again
        // writes just what changed.
        object.m_fields = fields;
        object.m_acl = stored->m_acl;
        object.m_changed = {};
        return std::nullopt;
    }
    return StoreError{StoreError::ObjectNotFound, QStringLiteral("no object with that id")};
}

std::optional<StoreError> ObjectStore::pin(const StoreObjectPtr& object, const QString& name)
{
    if (!m_localDatastore)
        return StoreError{StoreError::LocalDatastoreDisabled,
                          QStringLiteral("the local datastore is not enabled")};
    QList<StoreObjectPtr>& pins = m_pinned[name];
    // Pinning again moves the object to the end of the list. Objects without an id match by
    // instance alone, so two unsaved ones can share a pin name.
    pins.removeIf([&](const StoreObjectPtr& p) {
        return p == object || (!object->objectId().isEmpty() && p->objectId() == object->objectId());
    });
    pins << object;
    return std::nullopt;
}

QList<StoreObjectPtr> ObjectStore::find(const StoreQuery& query, std::optional<StoreError>& error) const
{
    const auto matches = [&](const StoreObject& o) {
        if (o.parseClassName() != query.m_className)
            return false;
        for (const auto& filter : query.m_filters)
            if (!filter(o))
                return false;
        return true;
    };
    QList<StoreObjectPtr> out;
    if (query.m_pin) {
        if (!m_localDatastore) {
            error = StoreError{StoreError::LocalDatastoreDisabled,
                               QStringLiteral("the local datastore is not enabled")};
            return {};
        }
        // An unknown pin name gives an empty list without an error, and access lists are not
        // checked here.
        for (const StoreObjectPtr& o : m_pinned.value(*query.m_pin))
            if (matches(*o))
                out << o;
        return out;
    }
    if (!isConfigured()) {
        error = StoreError{StoreError::NotConfigured,
                           QStringLiteral("application id and client key are not set")};
        return {};
    }
    // Objects the user may not read are left out silently rather than reported as an error.
    for (const StoreObjectPtr& o : m_cloud)
        if (matches(*o) && o->acl().canRead(m_currentUser))
            out << copyOf(*o);
    return out;
}

void ObjectStore::reset()
{
    *this = ObjectStore();
    // The files live in a separate singleton, which the assignment above does not touch.
    StoreFileServer::shared().clear();
}

}  // namespace kit
