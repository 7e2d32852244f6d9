#pragma once

#include "kit/objectstore/ACL.h"
#include "kit/objectstore/StoreFile.h"
#include "kit/objectstore/StoreObject.h"
#include "kit/objectstore/StoreQuery.h"

#include <QHash>
#include <QVariantMap>

// The cloud object store client: configuration, app-open analytics, the default access
// list of new objects, and (standing in for the service) the stored objects themselves,
// kept in memory with the local datastore's pins.
namespace kit {

class ObjectStore {
public:
    static ObjectStore& shared();

    void enableLocalDatastore() { m_localDatastore = true; }
    bool isLocalDatastoreEnabled() const { return m_localDatastore; }
    void setApplicationId(const QString& applicationId, const QString& clientKey);
    QString applicationId() const { return m_applicationId; }
    QString clientKey() const { return m_clientKey; }
    bool isConfigured() const { return !m_applicationId.isEmpty() && !m_clientKey.isEmpty(); }

    // Analytics: records that the application opened.
    void trackAppOpened(const QVariantMap& launchOptions);
    int appOpenedCount() const { return m_appOpened; }

    // The access list given to new objects; with `withAccessForCurrentUser` the user
    // signed in at save time also gets read and write access.
    void setDefaultACL(const ACL& acl, bool withAccessForCurrentUser);
    ACL defaultACL() const { return m_defaultACL; }
    // Who the store acts for (empty: nobody signed in).
    QString currentUser() const { return m_currentUser; }
    void setCurrentUser(const QString& userId) { m_currentUser = userId; }

    // --- for tests ---
    void reset();

private:
    friend class StoreObject;
    friend class StoreQuery;
    ObjectStore() = default;
    // Callers get their own instances; the stored ones change only through save().
    static StoreObjectPtr copyOf(const StoreObject& source);
    std::optional<StoreError> save(StoreObject& object);
    std::optional<StoreError> pin(const StoreObjectPtr& object, const QString& name);
    QList<StoreObjectPtr> find(const StoreQuery& query, std::optional<StoreError>& error) const;

    bool m_localDatastore = false;
    QString m_applicationId;
    QString m_clientKey;
    int m_appOpened = 0;
    ACL m_defaultACL;
    bool m_defaultWithCurrentUser = false;
    QString m_currentUser;
    int m_nextId = 1;
    QList<StoreObjectPtr> m_cloud;                   // stored copies, in save order
    QHash<QString, QList<StoreObjectPtr>> m_pinned;  // pin name → local copies
};

}  // namespace kit
