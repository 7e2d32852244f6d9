/*
 * Builds profile entries from the two sources the cache has, a stored object and a person in a
 * list's answer. Both functions always return an entry, never a null pointer; a missing user name
 * shows as an empty one, which the cache then refuses.
 */
#include "UserProfileEntity.h"

#include "kit/core/Value.h"
#include "kit/objectstore/StoreFile.h"

std::shared_ptr<UserProfileEntity> UserProfileEntity::initWithProfileObject(const kit::StoreObjectPtr& object)
{
    auto entity = std::make_shared<UserProfileEntity>();
    // No object gives an entry with nothing set, so the caller may read its fields without a test.
    if (!object)
        return entity;
    entity->username = object->objectForKey(QStringLiteral("username")).toString();
    entity->nickname = object->objectForKey(QStringLiteral("nickname")).toString();
    if (const auto avatar = kit::StoreFile::fromValue(object->objectForKey(QStringLiteral("avatar"))))
        entity->imageUrl = avatar->url().toString(QUrl::FullyEncoded);
    entity->uuid = object->objectForKey(QStringLiteral("uuid")).toString();
    entity->followStatus = object->objectForKey(QStringLiteral("followstatus")).toString();
    return entity;
}

// Leaves followStatus unset, as it is not read from the person.
std::shared_ptr<UserProfileEntity> UserProfileEntity::initWithPerson(const QJsonObject& person)
{
    auto entity = std::make_shared<UserProfileEntity>();
    entity->username = kit::textField(person.value(QLatin1String("imcloudid")));
    entity->nickname = kit::textField(person.value(QLatin1String("nickname")));
    entity->imageUrl = kit::textField(person.value(QLatin1String("avatar")));
    entity->uuid = kit::textField(person.value(QLatin1String("uuid")));
    return entity;
}
