#pragma once

#include "kit/objectstore/ACL.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kit {

struct StoreError {
    enum Code {
        ObjectNotFound = 101,
        OperationForbidden = 119,
        NotConfigured = 109,
        LocalDatastoreDisabled = 120
    };
    int code = 0;
    QString message;
};

// One object of a class in the cloud object store: fields, an id once saved, an access list.
class StoreObject : public std::enable_shared_from_this<StoreObject> {
public:
    using BoolCallback = std::function<void(bool succeeded, const std::optional<StoreError>& error)>;

    static std::shared_ptr<StoreObject> objectWithClassName(const QString& className);
    // A reference to a stored object, not fetched: saving it writes the fields set on it.
    static std::shared_ptr<StoreObject> objectWithoutDataWithClassName(const QString& className,
                                                                       const QString& objectId);

    QString parseClassName() const { return m_className; }
    QString objectId() const { return m_objectId; }
    QJsonValue objectForKey(const QString& key) const { return m_fields.value(key); }
    void setObject(const QJsonValue& value, const QString& key);
    QJsonObject fields() const { return m_fields; }
    ACL acl() const { return m_acl; }
    void setACL(const ACL& acl)
    {
        m_acl = acl;
        m_hasACL = true;
    }

    // Saves to the cloud store; the answer comes on a later GUI turn (dropped when
    // `context` is gone). Fails when the stored object's access list refuses the current user.
    void saveInBackground(BoolCallback callback = {}, QObject* context = nullptr);
    // Keeps the object in the local datastore under `name`.
    void pinInBackgroundWithName(const QString& name, BoolCallback callback = {}, QObject* context = nullptr);

private:
    friend class ObjectStore;
    StoreObject() = default;
    QString m_className;
    QString m_objectId;
    QJsonObject m_fields;
    QJsonObject m_changed;  // fields set since the last save (what a reference writes)
    ACL m_acl;
    bool m_hasACL = false;
    bool m_isReference = false;
};

using StoreObjectPtr = std::shared_ptr<StoreObject>;

}  // namespace kit
