#pragma once

#include "LocationViewController.h"
#include "kit/messaging/ChatManagerDelegate.h"
#include "kit/messaging/Message.h"

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <memory>
#include <optional>

class KTChatRows;
class KTChatScreenHost;
class MessageModel;

// The refusal toast of a send the peer status forbids.
inline const QString kKTAlertViewString = QStringLiteral("消息发送失败");

// Everything the conversation sends: each kind of message to the one peer with the
// opener's extension, a resend of one's own message that is pending or failed, and what
// becomes of them (the library's send result, a refusal after sending). It alone calls
// the library's send. It also keeps the peer status that gates the sends a user starts.
// Owned by the conversation screen and no longer alive than it: the host, the rows and
// the library must outlive it. Registered as a chat delegate for its whole life when it
// sends through the app's messaging library.
class KTChatOutbox : public QObject, public kit::ChatManagerDelegate, public LocationViewDelegate {
    Q_OBJECT
public:
    // The library's sending side: the chat manager in the app, a double in tests.
    class Library {
    public:
        virtual ~Library() = default;
        virtual kit::MessagePtr send(const kit::MessagePtr& message) = 0;
        virtual kit::MessagePtr resend(const kit::MessagePtr& message) = 0;
    };

    // Without a library, sends go to the app's messaging library.
    KTChatOutbox(const QString& chatter, qint64 conversationType, KTChatScreenHost* host, KTChatRows* rows,
                 Library* library = nullptr, QObject* parent = nullptr);
    ~KTChatOutbox() override;

    // The extension every message goes out with; unset when the opener set none.
    const std::optional<QJsonObject>& messageExt() const { return m_messageExt; }
    void setMessageExt(const QJsonObject& ext) { m_messageExt = ext; }
    // As sent: 2 chat room, 1 group, else 0.
    qint64 messageType() const;

    void sendTextMessage(const QString& text);
    // A null image sends nothing.
    void sendImageMessage(const QImage& image);
    void sendAudioMessage(const kit::ChatVoice& voice);
    void sendVideoMessage(const kit::ChatVideo& video);
    // The location screen's answer: sent whatever the peer status says.
    void sendLocationLatitude(double latitude, double longitude, const QString& address) override;
    // Only one's own message that is pending or failed goes again, under its own id.
    void resend(const std::shared_ptr<MessageModel>& model);

    // --- the peer status ---
    int chatStatus() const { return m_chatStatus; }
    int defriendStatus() const { return m_defriendStatus; }
    void setPeerStatus(int defriendStatus, int chatStatus);
    bool sendGateAllows() const { return m_defriendStatus == 0 && m_chatStatus == 1; }
    // True, with the refusal toast, when the peer status forbids a send.
    bool refusesSend();

    // --- what the library answers ---
    void didSendMessage(const kit::MessagePtr& message, const kit::OptionalError& error) override;
    void didReceiveMessageRefused(const QString& messageId, const QString& chatter,
                                  const kit::ChatError& error) override;

private:
    void send(const kit::MessagePtr& message);

    QString m_chatter;
    qint64 m_conversationType = 0;
    KTChatScreenHost* m_host;
    KTChatRows* m_rows;
    std::unique_ptr<Library> m_ownLibrary;
    Library* m_library;
    std::optional<QJsonObject> m_messageExt;
    int m_chatStatus = 1;
    int m_defriendStatus = 0;
};
