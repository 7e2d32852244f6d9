/*
 * Holds the data of one blocked user, given at construction and then read through getters, with no
 * setters. The block list's row shows the name, avatar and block time, and its controller uses the
 * id to lift the block.
 */
#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

// One blocked user of the block list.
class KTDefriendListModel : public KTBaseModel {
public:
    // Leaves the texts null and both numbers 0.
    KTDefriendListModel() = default;
    KTDefriendListModel(const QString& imagePath, const QString& nickName, const QString& defriendTime,
                        const QString& uuid, const QString& imcloudid, int sex, const QString& sign,
                        int followStatus)
        : m_imagePath(imagePath),
          m_nickName(nickName),
          m_defriendTime(defriendTime),
          m_uuid(uuid),
          m_imcloudid(imcloudid),
          m_sex(sex),
          m_sign(sign),
          m_followStatus(followStatus)
    {
    }
    // Takes the constructor's arguments in the same order and returns a shared record. The first
    // five are all strings, so the compiler does not notice two of them swapped.
    static std::shared_ptr<KTDefriendListModel> deFriendListWithImagePath(
        const QString& imagePath, const QString& nickName, const QString& defriendTime, const QString& uuid,
        const QString& imcloudid, int sex, const QString& sign, int followStatus)
    {
        return std::make_shared<KTDefriendListModel>(imagePath, nickName, defriendTime, uuid, imcloudid, sex,
                                                     sign, followStatus);
    }

    QString imagePath() const { return m_imagePath; }
    QString nickName() const { return m_nickName; }
    // When the block was set, Unix seconds as the reply gave them.
    QString defriendTime() const { return m_defriendTime; }
    // The user's account id: what lifting the block sends.
    QString uuid() const { return m_uuid; }
    QString imcloudid() const { return m_imcloudid; }
    int sex() const { return m_sex; }
    QString sign() const { return m_sign; }
    int followStatus() const { return m_followStatus; }

private:
    QString m_imagePath;
    QString m_nickName;
    // Stays text here; KTDefriendLiseCell::setAddTime() turns it into a number when the row is
    // filled.
    QString m_defriendTime;
    QString m_uuid;
    QString m_imcloudid;
    // The 0 applies to a default-constructed record; the full constructor overrides it.
    int m_sex = 0;
    QString m_sign;
    int m_followStatus = 0;
};
