/*
 * Keeps the contacts' profiles in memory, keyed by username. initProfileStore settles who the
 * current user is, then starts a background query whose result refills the table, so lookups made
 * before it answers see the earlier contents.
 */
#include "UserProfileManager.h"

#include "Common/KTAccessNetInfo.h"
#include "kit/core/UserDefaults.h"
#include "kit/messaging/Messaging.h"
#include "kit/objectstore/StoreQuery.h"

namespace {

const QString kProfileClass = QStringLiteral("hxuser");

}  // namespace

UserProfileManager& UserProfileManager::sharedInstance()
{
    // Allocated once and never deleted, so it stays usable while other statics are being destroyed
    // at exit.
    static UserProfileManager* shared = new UserProfileManager;
    return *shared;
}

void UserProfileManager::initProfileStore()
{
    QString username;
    if (auto* chat = kit::Messaging::sharedInstance().chatManager())
        if (const auto info = chat->loginInfo())
            username = info->value(QStringLiteral("username")).toString();
    if (username.isEmpty())
        username = KTAccessNetInfo::shareKTAccessNetInfo().imcloudid();
    const QString stored = kit::UserDefaults::standard().string(kProfileClass + username);
    if (!stored.isEmpty())
        m_objectId = stored;
    m_username = username;
    kit::StoreQuery::queryWithClassName(kProfileClass)
        .findObjectsInBackgroundWithBlock(
            [this](const QList<kit::StoreObjectPtr>& objects, const std::optional<kit::StoreError>& error) {
                if (error)
                    return;
                // Cleared only after a successful reply; a failed query leaves the earlier
                // profiles in place.
                m_profiles.clear();
                for (const auto& object : objects) {
                    const QString name = object->objectForKey(QStringLiteral("username")).toString();
                    // Objects without a username are left out, and a later duplicate replaces the
                    // earlier one.
                    if (!name.isEmpty())
                        m_profiles.insert(name, object);
                }
            },
            this);
}

void UserProfileManager::clearProfileStore()
{
    m_objectId.clear();
    // The key is built from m_username, so this must run before the name is cleared.
    kit::UserDefaults::standard().remove(kProfileClass + m_username);
    m_username.clear();
    m_profiles.clear();
}
