#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

#include <QJsonValue>

// One person near the phone. Its add time is kept as the relative text it read as when
// the record was made.
class KTNearbyModel : public KTBaseModel {
public:
    KTNearbyModel() : KTNearbyModel({}, {}, {}, {}, {}, 0, 0, 0, {}, {}, {}, QJsonValue()) {}
    KTNearbyModel(const QString& imagePath, const QString& nickName, const QString& signName,
                  const QString& buddyUUID, const QString& imCloudID, int followStatus, int sex, int age,
                  const QString& constellation, const QString& birthday, const QString& distance,
                  const QJsonValue& addtime);
    static std::shared_ptr<KTNearbyModel> nearbyModelWithImagePath(
        const QString& imagePath, const QString& nickName, const QString& signName, const QString& buddyUUID,
        const QString& imCloudID, int followStatus, int sex, int age, const QString& constellation,
        const QString& birthday, const QString& distance, const QJsonValue& addtime)
    {
        return std::make_shared<KTNearbyModel>(imagePath, nickName, signName, buddyUUID, imCloudID,
                                               followStatus, sex, age, constellation, birthday, distance,
                                               addtime);
    }

    // The people relative-time text of a stamp.
    static QString timeAction(const QJsonValue& time);

    QString imagePath() const { return m_imagePath; }
    QString nickName() const { return m_nickName; }
    QString signName() const { return m_signName; }
    QString buddyUUID() const { return m_buddyUUID; }
    QString imCloudID() const { return m_imCloudID; }
    int sex() const { return m_sex; }
    int age() const { return m_age; }
    QString constellation() const { return m_constellation; }
    QString birthday() const { return m_birthday; }
    QString distance() const { return m_distance; }
    QString addtime() const { return m_addtime; }
    int followStatus() const { return m_followStatus; }

private:
    QString m_imagePath;
    QString m_nickName;
    QString m_signName;
    QString m_buddyUUID;
    QString m_imCloudID;
    int m_sex = 0;
    int m_age = 0;
    QString m_constellation;
    QString m_birthday;
    QString m_distance;
    QString m_addtime;
    int m_followStatus = 0;
};
