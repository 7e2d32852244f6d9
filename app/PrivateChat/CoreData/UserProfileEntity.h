#pragma once

#include "kit/objectstore/StoreObject.h"

#include <QJsonObject>
#include <QString>
#include <memory>

// The cached form of one messaging user's profile, read from an "hxuser" object or from
// a person of a people list's answer.
class UserProfileEntity {
public:
    // `objectId` is never set here; `imageUrl` stays unset without an "avatar" file.
    static std::shared_ptr<UserProfileEntity> initWithProfileObject(const kit::StoreObjectPtr& object);
    // A person's "imcloudid", "nickname", "avatar" and "uuid"; a number reads as its text.
    static std::shared_ptr<UserProfileEntity> initWithPerson(const QJsonObject& person);

    QString objectId;
    QString username;
    QString nickname;
    QString imageUrl;
    QString uuid;
    QString followStatus;
};

using UserProfileEntityPtr = std::shared_ptr<UserProfileEntity>;
