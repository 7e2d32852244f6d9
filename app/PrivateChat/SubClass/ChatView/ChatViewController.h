#pragma once

#include "Common/KTStandInScreen.h"

#include "kit/messaging/Message.h"
#include "kit/ui/WeakDelegate.h"

#include <QJsonObject>
#include <QString>

// What the conversation screen asks its opener about the peer, by messaging user name.
class ChatViewControllerDelegate {
public:
    virtual ~ChatViewControllerDelegate() = default;
    virtual QString avatarWithChatter(const QString& chatter) = 0;
    virtual QString nickNameWithChatter(const QString& chatter) = 0;
    virtual int followStatusWithChatter(const QString& chatter) = 0;
};

// The one-to-one conversation screen (stand-in until the conversation screen is built): it
// keeps what its opener hands it; its back item pops it.
class ChatViewController : public KTStandInScreen {
    Q_OBJECT
public:
    ChatViewController(const QString& chatter, kit::MessageType conversationType, QObject* parent = nullptr)
        : KTStandInScreen(parent), m_chatter(chatter), m_conversationType(conversationType)
    {
    }
    // A group conversation when `isGroup`, else a one-to-one one.
    ChatViewController(const QString& chatter, bool isGroup, QObject* parent = nullptr)
        : ChatViewController(chatter, isGroup ? kit::MessageType::GroupChat : kit::MessageType::Chat, parent)
    {
    }
    QString className() const override { return QStringLiteral("ChatViewController"); }

    QString chatter() const { return m_chatter; }
    kit::MessageType conversationType() const { return m_conversationType; }
    bool isChatGroup() const { return m_conversationType != kit::MessageType::Chat; }

    QJsonObject messageExt() const { return m_messageExt; }
    void setMessageExt(const QJsonObject& ext) { m_messageExt = ext; }
    QString chatterUUID() const { return m_chatterUUID; }
    void setChatterUUID(const QString& uuid) { m_chatterUUID = uuid; }
    // Not owned: the opener outlives the screen, and a gone opener reads as none.
    ChatViewControllerDelegate* delelgate() const { return m_delelgate.get(); }
    void setDelelgate(ChatViewControllerDelegate* delegate) { m_delelgate = delegate; }

private:
    QString m_chatter;
    kit::MessageType m_conversationType;
    QJsonObject m_messageExt;
    QString m_chatterUUID;
    kit::WeakDelegate<ChatViewControllerDelegate> m_delelgate;
};
