#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// One conversation of the chat tab's list: who the peer is (from the latest message's
// extension), the second line, the latest message's time and the unread count.
class KTChatListModel : public KTBaseModel {
public:
    KTChatListModel() = default;
    KTChatListModel(const QString& imagePath, const QString& nickName, const QString& signName,
                    const QString& buddyUUID, const QString& imCloudID, int followStatus, const QString& sex,
                    const QString& detailMsg, const QString& time, qint64 unreadCount, int conversationType,
                    int chatStatus)
        : m_imagePath(imagePath),
          m_nickName(nickName),
          m_signName(signName),
          m_buddyUUID(buddyUUID),
          m_imcloudid(imCloudID),
          m_sex(sex),
          m_detailMsg(detailMsg),
          m_time(time),
          m_unreadCount(unreadCount),
          m_conversationType(conversationType),
          m_followStatus(followStatus),
          m_chatStatus(chatStatus)
    {
    }
    static std::shared_ptr<KTChatListModel> chatListWithImagePath(
        const QString& imagePath, const QString& nickName, const QString& signName, const QString& buddyUUID,
        const QString& imCloudID, int followStatus, const QString& sex, const QString& detailMsg,
        const QString& time, qint64 unreadCount, int conversationType, int chatStatus)
    {
        return std::make_shared<KTChatListModel>(imagePath, nickName, signName, buddyUUID, imCloudID,
                                                 followStatus, sex, detailMsg, time, unreadCount,
                                                 conversationType, chatStatus);
    }

    QString imagePath() const { return m_imagePath; }
    QString nickName() const { return m_nickName; }
    QString signName() const { return m_signName; }
    QString buddyUUID() const { return m_buddyUUID; }
    // The conversation's messaging id: the peer's user name on the messaging service.
    QString imcloudid() const { return m_imcloudid; }
    int followStatus() const { return m_followStatus; }
    QString sex() const { return m_sex; }
    QString detailMsg() const { return m_detailMsg; }
    // The latest message's time stamp in decimal.
    QString time() const { return m_time; }
    qint64 unreadCount() const { return m_unreadCount; }
    qint64 conversationType() const { return m_conversationType; }
    int chatStatus() const { return m_chatStatus; }
    // What the search compares: the nickname.
    QString showName() const { return m_nickName; }

private:
    QString m_imagePath;
    QString m_nickName;
    QString m_signName;
    QString m_buddyUUID;
    QString m_imcloudid;
    QString m_sex;
    QString m_detailMsg;
    QString m_time;
    qint64 m_unreadCount = 0;
    qint64 m_conversationType = 0;
    int m_followStatus = 0;
    int m_chatStatus = 0;
};

using KTChatListModelPtr = std::shared_ptr<KTChatListModel>;
