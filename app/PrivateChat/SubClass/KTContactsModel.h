#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

// One user whom the signed-in user follows.
class KTContactsModel : public KTBaseModel {
public:
    KTContactsModel() = default;
    KTContactsModel(const QString& imagePath, const QString& nickName, const QString& signName,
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
    static std::shared_ptr<KTContactsModel> contactsModelWithImagePath(
        const QString& imagePath, const QString& nickName, const QString& signName, const QString& buddyUUID,
        const QString& imCloudID, int followStatus, int sex, int age, const QString& constellation)
    {
        return std::make_shared<KTContactsModel>(imagePath, nickName, signName, buddyUUID, imCloudID,
                                                 followStatus, sex, age, constellation);
    }

    QString imagePath() const { return m_imagePath; }
    QString nickName() const { return m_nickName; }
    // The following list puts a replacement in place of an empty name.
    void setNickName(const QString& name) { m_nickName = name; }
    QString signName() const { return m_signName; }
    QString buddyUUID() const { return m_buddyUUID; }
    QString imCloudID() const { return m_imCloudID; }
    QString constellation() const { return m_constellation; }
    int sex() const { return m_sex; }
    int age() const { return m_age; }
    int followStatus() const { return m_followStatus; }
    // What the search compares.
    QString showName() const { return m_nickName; }

private:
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
