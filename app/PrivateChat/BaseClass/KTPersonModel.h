#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

#include <QJsonObject>

// What every person of the people lists carries: the picture, the names, the account's
// and the messaging service's ids, the relation, and the badge's sex, age and sign. The
// following list, its system accounts and the nearby list add their own fields.
class KTPersonModel : public KTBaseModel {
public:
    KTPersonModel() = default;
    KTPersonModel(const QString& imagePath, const QString& nickName, const QString& signName,
                  const QString& buddyUUID, const QString& imCloudID, int followStatus, int sex, int age,
                  const QString& constellation)
        : m_imagePath(imagePath),
          m_nickName(nickName),
          m_signName(signName),
          m_buddyUUID(buddyUUID),
          m_imCloudID(imCloudID),
          m_constellation(constellation),
          m_sex(sex),
          m_age(age),
          m_followStatus(followStatus)
    {
    }
    // A person of a people list's answer: "avatar", "nickname", "sign", "uuid", "imcloudid",
    // "follow_status", "sex", "age" and "constellation".
    explicit KTPersonModel(const QJsonObject& entry)
        : KTPersonModel(
              text(entry.value(QLatin1String("avatar"))), text(entry.value(QLatin1String("nickname"))),
              text(entry.value(QLatin1String("sign"))), text(entry.value(QLatin1String("uuid"))),
              text(entry.value(QLatin1String("imcloudid"))),
              integer(entry.value(QLatin1String("follow_status"))),
              integer(entry.value(QLatin1String("sex"))), integer(entry.value(QLatin1String("age"))),
              text(entry.value(QLatin1String("constellation"))))
    {
    }

    QString imagePath() const { return m_imagePath; }
    QString nickName() const { return m_nickName; }
    QString signName() const { return m_signName; }
    QString buddyUUID() const { return m_buddyUUID; }
    QString imCloudID() const { return m_imCloudID; }
    QString constellation() const { return m_constellation; }
    int sex() const { return m_sex; }
    int age() const { return m_age; }
    int followStatus() const { return m_followStatus; }

protected:
    QString m_imagePath;
    QString m_nickName;
    QString m_signName;
    QString m_buddyUUID;
    QString m_imCloudID;
    QString m_constellation;
    int m_sex = 0;
    int m_age = 0;
    int m_followStatus = 0;
};
