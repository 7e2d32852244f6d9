#pragma once

#include "kit/objectstore/StoreObject.h"

#include <QHash>
#include <QObject>
#include <QString>

// The chat profile cache (stand-in until the chat conversation screens build it): the
// profiles of the current messaging user's contacts, kept in the cloud object store.
class UserProfileManager : public QObject {
    Q_OBJECT
public:
    static UserProfileManager& sharedInstance();

    // Starts the cache for the current messaging user (the library's log-in record,
    // else the session's messaging id) and reloads the profiles.
    void initProfileStore();
    // Forgets the user and the profiles.
    void clearProfileStore();

    QString username() const { return m_username; }
    QString objectId() const { return m_objectId; }
    kit::StoreObjectPtr getUserProfileByUsername(const QString& username) const
    {
        return m_profiles.value(username);
    }

private:
    UserProfileManager() = default;
    QString m_username;
    QString m_objectId;
    QHash<QString, kit::StoreObjectPtr> m_profiles;
};
