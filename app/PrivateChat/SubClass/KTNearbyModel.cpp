/*
 * Turns one "userlist" entry into a nearby person: the base class reads the shared fields, and the
 * add time is converted to text once, here.
 */
#include "PrivateChat/SubClass/KTNearbyModel.h"

#include "PrivateChat/BaseClass/KTPeopleTime.h"

KTNearbyModel::KTNearbyModel(const QJsonObject& entry)
    : KTPersonModel(entry),
      m_birthday(text(entry.value(QLatin1String("birthday")))),
      m_distance(text(entry.value(QLatin1String("distance")))),
      m_addtime(timeAction(entry.value(QLatin1String("addtime"))))
{
}

QString KTNearbyModel::timeAction(const QJsonValue& time)
{
    return KTPeopleRelativeTime(time);
}
