/*
 * Holds one row's data as a read-only record: the constructor fills the fields, and the getters
 * hand back copies with no setter to change them later. The static factory passes its arguments on
 * in the same order and returns the record in a shared pointer.
 */
#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

// One fan: a user who follows the signed-in user.
class KTFansListModel : public KTBaseModel {
public:
    KTFansListModel() = default;
    KTFansListModel(const QString& imagePath, const QString& uuid, const QString& imcloudid,
                    const QString& nickName, const QString& signName, int sex, int followStatus)
        : m_imagePath(imagePath),
          m_uuid(uuid),
          m_imcloudid(imcloudid),
          m_nickName(nickName),
          m_signName(signName),
          m_sex(sex),
          m_followStatus(followStatus)
    {
    }
    static std::shared_ptr<KTFansListModel> fansListWithimagePath(
        const QString& imagePath, const QString& uuid, const QString& imcloudid, const QString& nickName,
        const QString& signName, int sex, int followStatus)
    {
        // make_shared calls the constructor from outside the class, so that constructor has to
        // stay public.
        return std::make_shared<KTFansListModel>(imagePath, uuid, imcloudid, nickName, signName, sex,
                                                 followStatus);
    }

    QString imagePath() const { return m_imagePath; }
    QString uuid() const { return m_uuid; }
    QString imcloudid() const { return m_imcloudid; }
    QString nickName() const { return m_nickName; }
    QString signName() const { return m_signName; }
    int sex() const { return m_sex; }
    int followStatus() const { return m_followStatus; }

private:
    QString m_imagePath;
    QString m_uuid;
    QString m_imcloudid;
    QString m_nickName;
    QString m_signName;
    int m_sex = 0;
    // A default-built record keeps 0 here, a value for which KTFollowBadge::show hides the badge.
    int m_followStatus = 0;
};
