#pragma once

#include "kit/messaging/Message.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <optional>

// Builds one outgoing message of each kind for one receiver, with the app's extension,
// and hands it to the messaging library to send. Each operation answers the message the
// library answers: the later callbacks find its row by that message's id.
class ChatSendHelper {
public:
    using Ext = std::optional<QJsonObject>;

    // The text goes out with the panel's emoji as their bracketed codes.
    static kit::MessagePtr sendTextMessageWithString(const QString& str, const QString& username,
                                                     qint64 messageType, bool requireEncryption,
                                                     const Ext& ext);
    static kit::MessagePtr sendImageMessageWithImage(const QImage& image, const QString& username,
                                                     qint64 messageType, bool requireEncryption,
                                                     const Ext& ext);
    static kit::MessagePtr sendVoice(const kit::ChatVoice& voice, const QString& username, qint64 messageType,
                                     bool requireEncryption, const Ext& ext);
    static kit::MessagePtr sendVideo(const kit::ChatVideo& video, const QString& username, qint64 messageType,
                                     bool requireEncryption, const Ext& ext);
    static kit::MessagePtr sendLocationLatitude(double latitude, double longitude, const QString& address,
                                                const QString& username, qint64 messageType,
                                                bool requireEncryption, const Ext& ext);
    // The common tail: a message for the receiver with the one body.
    static kit::MessagePtr sendMessage(const QString& username, const kit::MessageBodyPtr& body,
                                       qint64 messageType, bool requireEncryption, const Ext& ext);

    // The same with a group flag in place of the message type (group 1, else 0).
    static kit::MessagePtr sendTextMessageWithString_isChatGroup(const QString& str, const QString& username,
                                                                 bool isChatGroup, bool requireEncryption,
                                                                 const Ext& ext)
    {
        return sendTextMessageWithString(str, username, qint64(isChatGroup ? 1 : 0), requireEncryption, ext);
    }
    static kit::MessagePtr sendImageMessageWithImage_isChatGroup(const QImage& image, const QString& username,
                                                                 bool isChatGroup, bool requireEncryption,
                                                                 const Ext& ext)
    {
        return sendImageMessageWithImage(image, username, qint64(isChatGroup ? 1 : 0), requireEncryption,
                                         ext);
    }
    static kit::MessagePtr sendVoice_isChatGroup(const kit::ChatVoice& voice, const QString& username,
                                                 bool isChatGroup, bool requireEncryption, const Ext& ext)
    {
        return sendVoice(voice, username, qint64(isChatGroup ? 1 : 0), requireEncryption, ext);
    }
    static kit::MessagePtr sendVideo_isChatGroup(const kit::ChatVideo& video, const QString& username,
                                                 bool isChatGroup, bool requireEncryption, const Ext& ext)
    {
        return sendVideo(video, username, qint64(isChatGroup ? 1 : 0), requireEncryption, ext);
    }
    static kit::MessagePtr sendLocationLatitude_isChatGroup(double latitude, double longitude,
                                                            const QString& address, const QString& username,
                                                            bool isChatGroup, bool requireEncryption,
                                                            const Ext& ext)
    {
        return sendLocationLatitude(latitude, longitude, address, username, qint64(isChatGroup ? 1 : 0),
                                    requireEncryption, ext);
    }
};
