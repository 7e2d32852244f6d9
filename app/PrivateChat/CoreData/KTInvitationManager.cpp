/*
 * Keeps a user's applications as one JSON array and changes it by reading the whole list, editing
 * a copy and writing everything back. storedList separates an absent key (empty list), a readable
 * list and a foreign value (nullopt). Both writers go through writableList and return on nullopt
 * before they reach store, which is what protects the foreign value.
 */
#include "KTInvitationManager.h"

#include "kit/core/Log.h"
#include "kit/core/Singleton.h"
#include "kit/core/UserDefaults.h"

#include <QJsonArray>

KTInvitationManager& KTInvitationManager::sharedInstance()
{
    return kit::Singleton<KTInvitationManager>::instance();
}

KTInvitationManager::KTInvitationManager() : m_userDafults(kit::UserDefaults::standard()) {}

std::optional<QList<ApplyEntity>> KTInvitationManager::storedList(const QString& loginUser) const
{
    const QJsonValue stored = m_userDafults.object(loginUser);
    if (stored.isUndefined())
        return QList<ApplyEntity>();
    if (!stored.isArray())
        return std::nullopt;
    QList<ApplyEntity> list;
    for (const QJsonValue& element : stored.toArray()) {
        // One element of another kind condemns the whole value: skipping it would let the next
        // write erase it.
        if (!element.isObject())
            return std::nullopt;
        list << ApplyEntity::initWithCoder(element.toObject());
    }
    return list;
}

void KTInvitationManager::store(const QList<ApplyEntity>& list, const QString& loginUser)
{
    QJsonArray array;
    for (const ApplyEntity& entity : list)
        array << entity.encodeWithCoder();
    m_userDafults.set(array, loginUser);
}

std::optional<QList<ApplyEntity>> KTInvitationManager::writableList(const QString& loginUser) const
{
    auto list = storedList(loginUser);
    if (!list)
        KT_WARN(
            QStringLiteral("the value under %1 is not a list of applications; left as it is").arg(loginUser));
    return list;
}

void KTInvitationManager::addInvitation(const ApplyEntity& entity, const QString& loginUser)
{
    auto list = writableList(loginUser);
    if (!list)
        return;
    list->append(entity);
    store(*list, loginUser);
}

void KTInvitationManager::removeInvitation(const ApplyEntity& entity, const QString& loginUser)
{
    auto list = writableList(loginUser);
    if (!list)
        return;
    // A missing id or receiver on either side never matches, as a text compared with none.
    const auto matches = [&entity](const ApplyEntity& stored) {
        // QString treats two null texts as equal, hence the isNull tests. Two set but empty texts
        // do match.
        return !stored.groupId.isNull() && !entity.groupId.isNull() && stored.groupId == entity.groupId &&
               !stored.receiverUsername.isNull() && !entity.receiverUsername.isNull() &&
               stored.receiverUsername == entity.receiverUsername;
    };
    for (qsizetype i = 0; i < list->size(); ++i) {
        if (matches(list->at(i))) {
            // Stopping here leaves later duplicates in place, so a pair added twice needs two
            // removals.
            list->removeAt(i);
            break;
        }
    }
    store(*list, loginUser);
}

std::optional<QList<ApplyEntity>> KTInvitationManager::applyEmtitiesWithloginUser(
    const QString& loginUser) const
{
    // storedList answers an absent key with an empty list, so absence is tested first. A stored
    // empty array still answers an empty list.
    if (m_userDafults.object(loginUser).isUndefined())
        return std::nullopt;
    return storedList(loginUser);
}
