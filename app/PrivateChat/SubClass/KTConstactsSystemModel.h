#pragma once

#include "PrivateChat/BaseClass/KTPersonModel.h"

// A system account of the following list: the official push account ("msgpush"), an
// account whose row opens its profile ("system"), or another kind that opens nothing.
class KTConstactsSystemModel : public KTPersonModel {
public:
    KTConstactsSystemModel() = default;
    KTConstactsSystemModel(const QString& imagePath, const QString& nickName, const QString& signName,
                           const QString& buddyUUID, const QString& imCloudID, int followStatus, int sex,
                           int age, const QString& constellation, const QString& usertype)
        : KTPersonModel(imagePath, nickName, signName, buddyUUID, imCloudID, followStatus, sex, age,
                        constellation),
          m_usertype(usertype)
    {
    }
    // A "systemlist" entry: a person's fields and "usertype".
    explicit KTConstactsSystemModel(const QJsonObject& entry)
        : KTPersonModel(entry), m_usertype(text(entry.value(QLatin1String("usertype"))))
    {
    }

    QString usertype() const { return m_usertype; }

private:
    QString m_usertype;
};
