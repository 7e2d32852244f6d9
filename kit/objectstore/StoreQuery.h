#pragma once

#include "kit/objectstore/StoreObject.h"

#include <QJsonArray>
#include <QList>

namespace kit {

// A query on one class, in the cloud or in the local datastore under a pin name.
class StoreQuery {
public:
    using FindCallback =
        std::function<void(const QList<StoreObjectPtr>& objects, const std::optional<StoreError>&)>;

    static StoreQuery queryWithClassName(const QString& className);
    StoreQuery& fromPinWithName(const QString& name);
    StoreQuery& whereKey_equalTo(const QString& key, const QJsonValue& value);
    StoreQuery& whereKey_containedIn(const QString& key, const QJsonArray& values);

    // Objects the current user may read, in save order, on a later GUI turn.
    void findObjectsInBackgroundWithBlock(FindCallback callback, QObject* context = nullptr) const;

private:
    friend class ObjectStore;
    QString m_className;
    std::optional<QString> m_pin;
    QList<std::function<bool(const StoreObject&)>> m_filters;
};

}  // namespace kit
