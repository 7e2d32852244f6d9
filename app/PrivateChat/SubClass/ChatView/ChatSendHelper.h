#pragma once

#include "kit/messaging/Message.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <optional>

// Builds one outgoing message of each kind for one receiver, with the app's extension.
// The conversation's outbox sends what it builds: the outbox alone talks to the library's
// send, and the later callbacks find the row by the message's id.
class ChatSendHelper {
public:
    using Ext = std::optional<QJsonObject>;

    // The text goes out with the panel's emoji as their bracketed codes.
    static kit::MessagePtr textMessage(const QString& str, const QString& username, qint64 messageType,
                                       bool requireEncryption, const Ext& ext);
    static kit::MessagePtr imageMessage(const QImage& image, const QString& username, qint64 messageType,
                                        bool requireEncryption, const Ext& ext);
    static kit::MessagePtr voiceMessage(const kit::ChatVoice& voice, const QString& username,
                                        qint64 messageType, bool requireEncryption, const Ext& ext);
    static kit::MessagePtr videoMessage(const kit::ChatVideo& video, const QString& username,
                                        qint64 messageType, bool requireEncryption, const Ext& ext);
    static kit::MessagePtr locationMessage(double latitude, double longitude, const QString& address,
                                           const QString& username, qint64 messageType,
                                           bool requireEncryption, const Ext& ext);
    // The common tail: a message for the receiver with the one body; a type other than
    // group (1) or chat room (2) is one-to-one.
    static kit::MessagePtr message(const QString& username, const kit::MessageBodyPtr& body,
                                   qint64 messageType, bool requireEncryption, const Ext& ext);
};
