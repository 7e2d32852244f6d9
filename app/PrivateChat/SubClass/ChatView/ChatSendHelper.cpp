/*
 * Builds outgoing messages without sending them. Each kind wraps its content in one body and
 * passes it to message(), which sets the encryption flag, the type and the extension in one place,
 * so a setting meant for every kind belongs there. Nothing is kept between calls.
 */
#include "ChatSendHelper.h"

#include "ChatImageOptions.h"
#include "ConvertToCommonEmoticonsHelper.h"

kit::MessagePtr ChatSendHelper::textMessage(const QString& str, const QString& username, qint64 messageType,
                                            bool requireEncryption, const Ext& ext)
{
    // The conversion comes before the body is made, so the message itself, and not just what goes
    // over the wire, holds the bracketed codes.
    const QString text = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(str);
    return message(username, kit::MessageBody::text(text), messageType, requireEncryption, ext);
}

kit::MessagePtr ChatSendHelper::imageMessage(const QImage& image, const QString& username, qint64 messageType,
                                             bool requireEncryption, const Ext& ext)
{
    ChatImageOptions options;
    // The options start at 1.0, so without this line the photo would carry full quality.
    options.compressionQuality = 0.6;
    kit::ChatImage chatImage{image, QStringLiteral("image"), options.compressionQuality};
    return message(username, kit::MessageBody::image(chatImage), messageType, requireEncryption, ext);
}

kit::MessagePtr ChatSendHelper::voiceMessage(const kit::ChatVoice& voice, const QString& username,
                                             qint64 messageType, bool requireEncryption, const Ext& ext)
{
    return message(username, kit::MessageBody::voice(voice), messageType, requireEncryption, ext);
}

kit::MessagePtr ChatSendHelper::videoMessage(const kit::ChatVideo& video, const QString& username,
                                             qint64 messageType, bool requireEncryption, const Ext& ext)
{
    return message(username, kit::MessageBody::video(video), messageType, requireEncryption, ext);
}

kit::MessagePtr ChatSendHelper::locationMessage(double latitude, double longitude, const QString& address,
                                                const QString& username, qint64 messageType,
                                                bool requireEncryption, const Ext& ext)
{
    return message(username, kit::MessageBody::location(latitude, longitude, address), messageType,
                   requireEncryption, ext);
}

kit::MessagePtr ChatSendHelper::message(const QString& username, const kit::MessageBodyPtr& body,
                                        qint64 messageType, bool requireEncryption, const Ext& ext)
{
    const kit::MessagePtr message = kit::Message::create(username, {body});
    message->setRequireEncryption(requireEncryption);
    // Only 1 and 2 pass through, so the cast sees nothing but 0, 1 or 2: a messageType of 2 stays
    // 2, while 7 or -1 becomes 0.
    message->setMessageType(kit::MessageType(messageType == 1 || messageType == 2 ? messageType : 0));
    // An absent extension leaves the message's own untouched; an empty object counts as present
    // and is set.
    if (ext)
        message->setExt(*ext);
    return message;
}
