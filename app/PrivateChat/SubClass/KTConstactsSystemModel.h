#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

// A system account of the following list: the official push account ("msgpush"), an
// account whose row opens its profile ("system"), or another kind that opens nothing.
class KTConstactsSystemModel : public KTBaseModel {
public:
    KTConstactsSystemModel() = default;
    KTConstactsSystemModel(const QString& imagePath, const QString& nickName, const QString& signName,
                           const QString& buddyUUID, const QString& imCloudID, int followStatus, int sex,
                           int age, const QString& constellation, const QString& usertype)
        : m_imagePath(imagePath),
          m_nickName(nickName),
          m_signName(signName),
          m_buddyUUID(buddyUUID),
          m_imCloudID(imCloudID),
          m_constellation(constellation),
          m_usertype(usertype),
          m_sex(sex),
          m_age(age),
          m_followStatus(followStatus)
    {
    }
    static std::shared_ptr<KTConstactsSystemModel> contactsSystemModelWithImagePath(
        const QString& imagePath, const QString& nickName, const QString& signName, const QString& buddyUUID,
        const QString& imCloudID, int followStatus, int sex, int age, const QString& constellation,
        const QString& usertype)
    {
        return std::make_shared<KTConstactsSystemModel>(imagePath, nickName, signName, buddyUUID, imCloudID,
                                                        followStatus, sex, age, constellation, usertype);
    }

    QString imagePath() const { return m_imagePath; }
    QString nickName() const { return m_nickName; }
    QString signName() const { return m_signName; }
    QString buddyUUID() const { return m_buddyUUID; }
    QString imCloudID() const { return m_imCloudID; }
    QString constellation() const { return m_constellation; }
    QString usertype() const { return m_usertype; }
    int sex() const { return m_sex; }
    int age() const { return m_age; }
    int followStatus() const { return m_followStatus; }

private:
    QString m_imagePath;
    QString m_nickName;
    QString m_signName;
    QString m_buddyUUID;
    QString m_imCloudID;
    QString m_constellation;
    QString m_usertype;
    int m_sex = 0;
    int m_age = 0;
    int m_followStatus = 0;
};
