#include "kit/messaging/MessageBody.h"

namespace kit {

std::shared_ptr<MessageBody> MessageBody::text(const QString& text)
{
    auto body = std::shared_ptr<MessageBody>(new MessageBody(MessageBodyType::Text));
    body->m_text = text;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::image(const QString& localPath, QSizeF size, QSizeF thumbnailSize)
{
    auto body = std::shared_ptr<MessageBody>(new MessageBody(MessageBodyType::Image));
    body->m_localPath = localPath;
    body->m_size = size;
    body->m_thumbnailSize = thumbnailSize.isEmpty() ? size : thumbnailSize;
    body->m_thumbnailLocalPath = localPath;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::video(const QString& localPath, const QString& displayName,
                                                int duration)
{
    auto body = std::shared_ptr<MessageBody>(new MessageBody(MessageBodyType::Video));
    body->m_localPath = localPath;
    body->m_displayName = displayName;
    body->m_duration = duration;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::location(double latitude, double longitude, const QString& address)
{
    auto body = std::shared_ptr<MessageBody>(new MessageBody(MessageBodyType::Location));
    body->m_latitude = latitude;
    body->m_longitude = longitude;
    body->m_text = address;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::voice(const ChatVoice& voice)
{
    auto body = std::shared_ptr<MessageBody>(new MessageBody(MessageBodyType::Voice));
    body->m_localPath = voice.localPath;
    body->m_displayName = voice.displayName;
    body->m_duration = voice.duration;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::file(const QString& localPath, const QString& displayName)
{
    auto body = std::shared_ptr<MessageBody>(new MessageBody(MessageBodyType::File));
    body->m_localPath = localPath;
    body->m_displayName = displayName;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::command(const QString& action)
{
    auto body = std::shared_ptr<MessageBody>(new MessageBody(MessageBodyType::Command));
    body->m_text = action;
    return body;
}

}  // namespace kit
