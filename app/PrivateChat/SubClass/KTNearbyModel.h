#pragma once

#include "PrivateChat/BaseClass/KTPersonModel.h"

#include <QJsonValue>

// One person near the phone. Its add time is kept as the relative text it read as when
// the record was made.
class KTNearbyModel : public KTPersonModel {
public:
    KTNearbyModel() : m_addtime(timeAction(QJsonValue())) {}
    KTNearbyModel(const QString& imagePath, const QString& nickName, const QString& signName,
                  const QString& buddyUUID, const QString& imCloudID, int followStatus, int sex, int age,
                  const QString& constellation, const QString& birthday, const QString& distance,
                  const QJsonValue& addtime)
        : KTPersonModel(imagePath, nickName, signName, buddyUUID, imCloudID, followStatus, sex, age,
                        constellation),
          m_birthday(birthday),
          m_distance(distance),
          m_addtime(timeAction(addtime))
    {
    }
    // A "userlist" entry: a person's fields, "birthday", "distance" and "addtime".
    explicit KTNearbyModel(const QJsonObject& entry);

    // The people relative-time text of a stamp.
    static QString timeAction(const QJsonValue& time);

    QString birthday() const { return m_birthday; }
    QString distance() const { return m_distance; }
    QString addtime() const { return m_addtime; }

private:
    QString m_birthday;
    QString m_distance;
    QString m_addtime;
};
