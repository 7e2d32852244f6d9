#include "PrivateChat/SubClass/KTNearbyModel.h"

#include "PrivateChat/BaseClass/KTPeopleTime.h"

KTNearbyModel::KTNearbyModel(const QString& imagePath, const QString& nickName, const QString& signName,
                             const QString& buddyUUID, const QString& imCloudID, int followStatus, int sex,
                             int age, const QString& constellation, const QString& birthday,
                             const QString& distance, const QJsonValue& addtime)
    : m_imagePath(imagePath),
      m_nickName(nickName),
      m_signName(signName),
      m_buddyUUID(buddyUUID),
      m_imCloudID(imCloudID),
      m_sex(sex),
      m_age(age),
      m_constellation(constellation),
      m_birthday(birthday),
      m_distance(distance),
      m_addtime(timeAction(addtime)),
      m_followStatus(followStatus)
{
}

QString KTNearbyModel::timeAction(const QJsonValue& time)
{
    return KTPeopleRelativeTime(time);
}
