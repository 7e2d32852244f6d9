/*
 * Names and pictures chat peers from a memory cache that several sources fill: the people lists'
 * kept answers, locally pinned objects and queries to the cloud store. Every entry passes through
 * remember, which reports whether something visible changed, and its callers then emit
 * profilesChanged. Changes to the own profile go through saveOwnObject, which addresses the object
 * by its id or queries for it first. initProfileStore must run at log-in and clearProfileStore at
 * log-out, since the id and the cache belong to one user; a generation counter drops local loads
 * that outlive their start.
 */
#include "UserProfileManager.h"

#include "KTPeopleCache.h"
#include "PrivateChat/Common/CateGory/UIImage+UIImageExt.h"
#include "PrivateChat/Common/KTChatLoginName.h"
#include "kit/core/UserDefaults.h"
#include "kit/objectstore/ObjectStore.h"
#include "kit/objectstore/StoreFile.h"
#include "kit/objectstore/StoreQuery.h"

#include <QJsonArray>

namespace {

const QString kProfileClass = QStringLiteral("hxuser");

// The user-defaults key of the own object's id: "hxuser" followed by the user name.
QString objectIdKey(const QString& username)
{
    // For the user "anna" this gives "hxuseranna", so several users' ids can lie side by side.
    return kProfileClass + username;
}

}  // namespace

UserProfileManager& UserProfileManager::sharedInstance()
{
    // Created at the first call and never deleted, so no destructor runs during program exit, when
    // other statics may already be gone.
    static UserProfileManager* const shared = new UserProfileManager;
    return *shared;
}

kit::ACL UserProfileManager::defaultACL() const
{
    kit::ACL acl;
    acl.setPublicReadAccess(true);
    // The owner is the object store's signed-in user, not the messaging user name. With nobody
    // signed in, the list grants public reading and no write access.
    const QString owner = kit::ObjectStore::shared().currentUser();
    if (!owner.isEmpty())
        acl.setWriteAccess(owner, true);
    return acl;
}

void UserProfileManager::initProfileStore()
{
    const QString username = KTChatLoginName::currentUsername();
    // No stored id means none: keeping the previous user's id would let this user's
    // avatar and profile updates write into the other user's object.
    m_objectId = kit::UserDefaults::standard().string(objectIdKey(username));
    // Kept so that clearProfileStore can still build this user's key, whatever the current login
    // name is by then.
    m_curusername = username;
    initData();
}

void UserProfileManager::clearProfileStore()
{
    m_objectId.clear();
    // The key is built from m_curusername, so this must come before that name is cleared;
    // otherwise the stored id would stay behind.
    kit::UserDefaults::standard().remove(objectIdKey(m_curusername));
    m_curusername.clear();
    m_usersDict.clear();
    // A local load still under way belongs to the user who just left.
    ++m_generation;
}

void UserProfileManager::initData()
{
    m_usersDict.clear();
    // What the lists showed last, so peers are named before their lists are opened again.
    for (const QString& key : KTPeopleCache::keys())
        savePeopleInMemory(KTPeopleCache::cached(key).toObject());
    // The callback keeps this number by value and compares it when the answer comes. The people
    // read above are already in the cache by then, so a pinned object with the same user name
    // replaces its entry.
    const quint64 generation = ++m_generation;
    kit::StoreQuery::queryWithClassName(kProfileClass)
        .fromPinWithName(KTChatLoginName::currentUsername())
        .findObjectsInBackgroundWithBlock(
            [this, generation](const QList<kit::StoreObjectPtr>& objects,
                               const std::optional<kit::StoreError>&) {
                // If this load took number 1 and a log-out has since raised the counter to 2, its
                // objects are dropped instead of filling the next user's cache.
                if (generation != m_generation)
                    return;
                for (const auto& object : objects)
                    saveProfileObjectInMemory(object);
            },
            this);
}

UserProfileEntityPtr UserProfileManager::getUserProfileByUsername(const QString& username) const
{
    // An unknown name gives a null pointer, which the callers must test.
    return m_usersDict.value(username);
}

UserProfileEntityPtr UserProfileManager::getCurUserProfile() const
{
    // Looks up the present login name, not m_curusername, so it can answer even before
    // initProfileStore has set that name.
    return m_usersDict.value(KTChatLoginName::currentUsername());
}

QString UserProfileManager::getNickNameWithUsername(const QString& username) const
{
    const UserProfileEntityPtr entity = getUserProfileByUsername(username);
    return entity && !entity->nickname.isEmpty() ? entity->nickname : username;
}

QString UserProfileManager::getAvatarWithUsername(const QString& username) const
{
    const UserProfileEntityPtr entity = getUserProfileByUsername(username);
    return entity ? entity->imageUrl : QString();
}

void UserProfileManager::savePeopleInMemory(const QJsonObject& reply)
{
    bool changed = false;
    // A list missing from the reply reads as an empty array. The |= calls remember for each
    // person, where a short-circuiting || would stop caching after the first change. The signal
    // goes out at most once, after the whole reply is cached.
    for (const QString& list : {QStringLiteral("systemlist"), QStringLiteral("userlist")})
        for (const QJsonValue& value : reply.value(list).toArray())
            changed |= remember(UserProfileEntity::initWithPerson(value.toObject()));
    if (changed)
        emit profilesChanged();
}

// The new entry replaces the old one whole, even when the answer is false; fields the new source
// lacks are not carried over. A change of uuid or followStatus alone is stored but does not count
// as a change.
bool UserProfileManager::remember(const UserProfileEntityPtr& entity)
{
    if (entity->username.isEmpty())
        return false;
    const UserProfileEntityPtr was = m_usersDict.value(entity->username);
    m_usersDict.insert(entity->username, entity);
    // No entry reads as one with neither.
    const QString wasName = was ? was->nickname : QString();
    // With no earlier entry both old values are empty, so a first entry with neither nickname nor
    // picture returns false and causes no signal.
    const QString wasImage = was ? was->imageUrl : QString();
    return wasName != entity->nickname || wasImage != entity->imageUrl;
}

void UserProfileManager::saveProfileObjectInDisk(const kit::StoreObjectPtr& object)
{
    if (!object)
        return;
    // Only started here: the memory cache is filled at once, without waiting for the pin to
    // finish.
    object->pinInBackgroundWithName(KTChatLoginName::currentUsername());
    saveProfileObjectInMemory(object);
}

void UserProfileManager::saveProfileObjectInMemory(const kit::StoreObjectPtr& object)
{
    if (!object)
        return;
    if (remember(UserProfileEntity::initWithProfileObject(object)))
        emit profilesChanged();
}

// Ends in one of three ways: an error with no object, a new object not yet saved, or the first one
// found. Without a completion nothing is queried, so the id is not looked up either.
void UserProfileManager::queryProfileObjectWithCompletion(ObjectCompletion completion)
{
    if (!completion)
        return;
    kit::StoreQuery::queryWithClassName(kProfileClass)
        .whereKey_equalTo(QStringLiteral("username"), KTChatLoginName::currentUsername())
        .findObjectsInBackgroundWithBlock(
            [this, completion](const QList<kit::StoreObjectPtr>& objects,
                               const std::optional<kit::StoreError>& error) {
                if (error) {
                    completion(nullptr, error);
                    return;
                }
                const QString username = KTChatLoginName::currentUsername();
                if (objects.isEmpty()) {
                    // m_objectId stays empty on this path, as the object is not saved yet. A later
                    // query that finds the saved object is what records its id.
                    auto object = kit::StoreObject::objectWithClassName(kProfileClass);
                    object->setObject(username, QStringLiteral("username"));
                    object->setACL(defaultACL());
                    completion(object, std::nullopt);
                    return;
                }
                const kit::StoreObjectPtr object = objects.first();
                // Set on the object in memory only; it reaches the store when the caller saves.
                object->setACL(defaultACL());
                m_objectId = object->objectId();
                auto& defaults = kit::UserDefaults::standard();
                // Stored under the user's own key, so the next initProfileStore finds the id and
                // saveOwnObject can skip the query.
                defaults.set(m_objectId, objectIdKey(username));
                defaults.synchronize();
                completion(object, std::nullopt);
            },
            this);
}

// With a known id, `change` runs before this returns; otherwise it runs in the query's callback.
// It must therefore own what it uses and not refer to the caller's locals.
void UserProfileManager::saveOwnObject(std::function<void(const kit::StoreObjectPtr&)> change,
                                       Completion completion)
{
    const auto save = [this, change, completion](const kit::StoreObjectPtr& object) {
        change(object);
        // The callback holds the object by shared pointer, which keeps it alive until the save is
        // answered.
        object->saveInBackground(
            [this, object, completion](bool succeeded, const std::optional<kit::StoreError>& error) {
                if (!completion)
                    return;
                if (succeeded)
                    saveProfileObjectInDisk(object);
                completion(succeeded, error);
            },
            this);
    };
    if (!m_objectId.isEmpty()) {
        // Made from the id alone, without a fetch, so `change` must not expect to read the
        // profile's present values from it.
        save(kit::StoreObject::objectWithoutDataWithClassName(kProfileClass, m_objectId));
        return;
    }
    // Here the object is null only together with an error, which is passed on as a failure.
    queryProfileObjectWithCompletion(
        [save, completion](const kit::StoreObjectPtr& object, const std::optional<kit::StoreError>& error) {
            if (object)
                save(object);
            else if (completion)
                completion(false, error);
        });
}

void UserProfileManager::uploadUserHeadImageProfileInBackground(const kit::Image& image,
                                                                Completion completion)
{
    // Scaled before encoding, so the size of the upload does not depend on the size of the picture
    // chosen.
    const kit::Image avatar = UIImageExt::imageByScalingAndCroppingForSize(image, QSizeF(120, 120));
    const kit::StoreFile file =
        kit::StoreFile::fileWithName(QStringLiteral("image.png"), avatar.jpegData(0.5));
    // The file is captured by value because the lambda may run after this function has returned.
    saveOwnObject([file](const kit::StoreObjectPtr& object) { object->setObject(file.value(), "avatar"); },
                  std::move(completion));
}

void UserProfileManager::updateUserProfileInBackground(const QJsonObject& param, Completion completion)
{
    saveOwnObject(
        [param](const kit::StoreObjectPtr& object) {
            // Keys not in the dictionary are left untouched; one that the object already has gets
            // the new value.
            for (auto it = param.begin(); it != param.end(); ++it)
                object->setObject(it.value(), it.key());
        },
        std::move(completion));
}

void UserProfileManager::loadMissingProfiles(const QStringList& names, bool saveToLoacal,
                                             Completion completion)
{
    // Nothing to load counts as success, and the completion is called before this returns, without
    // a query.
    if (names.isEmpty()) {
        if (completion)
            completion(true, std::nullopt);
        return;
    }
    loadUserProfileInBackground(names, saveToLoacal, std::move(completion));
}

void UserProfileManager::loadUserProfileInBackground(const QStringList& usernames, bool saveToLoacal,
                                                     Completion completion)
{
    // A name the store does not know simply brings no object: the completion still gets true, and
    // the name stays uncached.
    kit::StoreQuery::queryWithClassName(kProfileClass)
        .whereKey_containedIn(QStringLiteral("username"), QJsonArray::fromStringList(usernames))
        .findObjectsInBackgroundWithBlock(
            [this, saveToLoacal, completion](const QList<kit::StoreObjectPtr>& objects,
                                             const std::optional<kit::StoreError>& error) {
                if (error) {
                    if (completion)
                        completion(false, error);
                    return;
                }
                // Each object may emit profilesChanged on its own, before the completion is
                // called.
                for (const auto& object : objects) {
                    if (saveToLoacal)
                        saveProfileObjectInDisk(object);
                    else
                        saveProfileObjectInMemory(object);
                }
                if (completion)
                    completion(true, std::nullopt);
            },
            this);
}
