/*
 * Builds the user-defaults keys of the people lists and reads or replaces the answers under them.
 */
#include "KTPeopleCache.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTUtility.h"

QString KTPeopleCache::contactsKey()
{
    // The name is read at each call, so the key follows the signed-in user.
    return QStringLiteral("kKTContactsDataDic") + KTAccessNetInfo::shareKTAccessNetInfo().username();
}

QString KTPeopleCache::nearbyKey()
{
    return QStringLiteral("kKTNearbyListDataDic");
}

QStringList KTPeopleCache::keys()
{
    return {contactsKey(), nearbyKey()};
}

QJsonValue KTPeopleCache::cached(const QString& key)
{
    return KTUtility::getUserDefaults(key);
}

void KTPeopleCache::keep(const QString& key, const QJsonValue& reply)
{
    KTUtility::removeObjectForKey(key);
    KTUtility::setUserDefaults(reply, key);
}
