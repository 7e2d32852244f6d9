#pragma once

#include "UserProfileEntity.h"
#include "kit/objectstore/ACL.h"
#include "kit/objectstore/StoreObject.h"
#include "kit/ui/Image.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The chat profile cache: messaging users' profiles (nickname, avatar, account id, follow
// state) kept in the cloud store's "hxuser" class, keyed by the messaging user name, in
// three layers: the memory cache, the objects pinned locally under the current user's
// name, and the own object's id in the user defaults ("hxuser" + name).
// Started at messaging log-in and cleared at log-out. The memory cache is read and
// written on the GUI thread only: the store answers there.
class UserProfileManager : public QObject {
    Q_OBJECT
public:
    using ObjectCompletion =
        std::function<void(const kit::StoreObjectPtr& object, const std::optional<kit::StoreError>& error)>;
    using Completion = std::function<void(bool success, const std::optional<kit::StoreError>& error)>;

    static UserProfileManager& sharedInstance();

    // Takes the stored object id of the current user (none when there is none, so a new
    // user never writes the previous user's object) and reloads the local profiles.
    void initProfileStore();
    // Forgets the object id (stored one included), the current name and the memory cache.
    void clearProfileStore();
    // Refills the memory cache from the people lists' cached answers and the objects pinned
    // under the current name.
    void initData();

    UserProfileEntityPtr getUserProfileByUsername(const QString& username) const;
    UserProfileEntityPtr getCurUserProfile() const;
    // The cached nickname when it is not empty, else the user name itself.
    QString getNickNameWithUsername(const QString& username) const;
    // The cached picture's address; "" when there is none.
    QString getAvatarWithUsername(const QString& username) const;

    // Caches the people of a people list's answer ("systemlist" and "userlist") under their
    // messaging user names: the name and picture to show where a peer's messages bring
    // none (another client than this app).
    void savePeopleInMemory(const QJsonObject& reply);

    // Pins the object under the current name, then caches it in memory.
    void saveProfileObjectInDisk(const kit::StoreObjectPtr& object);
    // Caches the object's profile under its user name (not one without a name).
    void saveProfileObjectInMemory(const kit::StoreObjectPtr& object);

    // Finds the current user's own object (remembering its id and giving it the own
    // access list), or makes a new unsaved one.
    void queryProfileObjectWithCompletion(ObjectCompletion completion);
    // Stores a 120 × 120 JPEG of the picture as the own avatar.
    void uploadUserHeadImageProfileInBackground(const kit::Image& image, Completion completion = {});
    // Sets every key of the dictionary on the own object and stores it.
    void updateUserProfileInBackground(const QJsonObject& param, Completion completion = {});

    // Loads the profiles of the buddies (anything with imCloudID()) that are not cached.
    template <class Buddies>
    void loadUserProfileInBackgroundWithBuddy(const Buddies& buddies, bool saveToLoacal,
                                              Completion completion = {})
    {
        QStringList names;
        for (const auto& buddy : buddies) {
            const QString name = buddy->imCloudID();
            if (!name.isEmpty() && !usersDict().contains(name))
                names << name;
        }
        loadMissingProfiles(names, saveToLoacal, std::move(completion));
    }
    // Loads the profiles of these names from the cloud store.
    void loadUserProfileInBackground(const QStringList& usernames, bool saveToLoacal,
                                     Completion completion = {});

    QString curusername() const { return m_curusername; }
    QString objectId() const { return m_objectId; }
    const QHash<QString, UserProfileEntityPtr>& usersDict() const { return m_usersDict; }
    // The own object's list: anyone reads, only the store's signed-in user writes.
    kit::ACL defaultACL() const;

signals:
    // Someone's cached name or picture changed (a people list or a profile named them):
    // what shows peers by these may show them again.
    void profilesChanged();

private:
    UserProfileManager() = default;
    void loadMissingProfiles(const QStringList& names, bool saveToLoacal, Completion completion);
    // Caches the profile under its user name (not one without a name); whether the name or
    // picture it gives changed.
    bool remember(const UserProfileEntityPtr& entity);
    // Sets what `change` sets on the own object (found by id, or queried) and saves it.
    void saveOwnObject(std::function<void(const kit::StoreObjectPtr&)> change, Completion completion);

    QString m_curusername;
    QHash<QString, UserProfileEntityPtr> m_usersDict;
    QString m_objectId;
    quint64 m_generation = 0;  // which start a local load belongs to
};
