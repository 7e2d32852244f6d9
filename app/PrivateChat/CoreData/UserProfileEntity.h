#pragma once

#include "kit/objectstore/StoreObject.h"

#include <QString>
#include <memory>

// The cached form of one messaging user's profile, read from an "hxuser" object.
class UserProfileEntity {
public:
    // `objectId` is never set here; `imageUrl` stays unset without an "avatar" file.
    static std::shared_ptr<UserProfileEntity> initWithProfileObject(const kit::StoreObjectPtr& object);

    QString objectId;
    QString username;
    QString nickname;
    QString imageUrl;
    QString uuid;
    QString followStatus;
};

using UserProfileEntityPtr = std::shared_ptr<UserProfileEntity>;
