/*
 * Makes the bodies a message carries, one factory per kind, and guards their fields. Each factory
 * starts from an empty body of its type and fills only the fields that kind uses, leaving the rest
 * at their defaults. A picture to send starts as pixels in memory, which stay until they are
 * cleared; the other attachments start from a file path.
 */
#include "kit/messaging/MessageBody.h"

#include "kit/messaging/LockedField.h"

#include <QMutexLocker>

namespace kit {

// The type is const, so a body keeps the kind it is made with here.
std::shared_ptr<MessageBody> MessageBody::empty(MessageBodyType type)
{
    return std::shared_ptr<MessageBody>(new MessageBody(type));
}

std::shared_ptr<MessageBody> MessageBody::text(const QString& text)
{
    auto body = empty(MessageBodyType::Text);
    body->m_text = text;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::image(const QString& localPath, QSizeF size, QSizeF thumbnailSize)
{
    auto body = empty(MessageBodyType::Image);
    body->m_localPath = localPath;
    body->m_size = size;
    // QSizeF counts as empty when either side is zero or less, so a missing thumbnail size, or one
    // like 80 x 0, falls back to the full size.
    body->m_thumbnailSize = thumbnailSize.isEmpty() ? size : thumbnailSize;
    // The picture's own file serves as its thumbnail until another path is set.
    body->m_thumbnailLocalPath = localPath;
    return body;
}

// No path is set yet, and the thumbnail size stays invalid; the size is the picture's in pixels.
std::shared_ptr<MessageBody> MessageBody::image(const ChatImage& image)
{
    auto body = empty(MessageBodyType::Image);
    body->m_pendingImage = image.image;
    body->m_displayName = image.displayName;
    body->m_compressionQuality = image.compressionQuality;
    body->m_size = image.image.size();
    return body;
}

std::shared_ptr<MessageBody> MessageBody::video(const QString& localPath, const QString& displayName,
                                                int duration)
{
    return video(ChatVideo{localPath, displayName, duration});
}

std::shared_ptr<MessageBody> MessageBody::video(const ChatVideo& video)
{
    auto body = empty(MessageBodyType::Video);
    body->m_localPath = video.localPath;
    body->m_displayName = video.displayName;
    body->m_duration = video.duration;
    return body;
}

// The address goes in the shared text field, which address() reads back.
std::shared_ptr<MessageBody> MessageBody::location(double latitude, double longitude, const QString& address)
{
    auto body = empty(MessageBodyType::Location);
    body->m_latitude = latitude;
    body->m_longitude = longitude;
    body->m_text = address;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::voice(const ChatVoice& voice)
{
    auto body = empty(MessageBodyType::Voice);
    body->m_localPath = voice.localPath;
    body->m_displayName = voice.displayName;
    body->m_duration = voice.duration;
    return body;
}

std::shared_ptr<MessageBody> MessageBody::file(const QString& localPath, const QString& displayName)
{
    auto body = empty(MessageBodyType::File);
    body->m_localPath = localPath;
    body->m_displayName = displayName;
    return body;
}

// The action also lives in the text field, so setText() changes it.
std::shared_ptr<MessageBody> MessageBody::command(const QString& action)
{
    auto body = empty(MessageBodyType::Command);
    body->m_text = action;
    return body;
}

KT_LOCKED_FIELD(MessageBody, QString, text, setText, m_text)
KT_LOCKED_FIELD(MessageBody, QString, localPath, setLocalPath, m_localPath)
KT_LOCKED_FIELD(MessageBody, QString, remotePath, setRemotePath, m_remotePath)
KT_LOCKED_FIELD(MessageBody, QString, displayName, setDisplayName, m_displayName)
KT_LOCKED_FIELD(MessageBody, QSizeF, size, setSize, m_size)
KT_LOCKED_FIELD(MessageBody, QSizeF, thumbnailSize, setThumbnailSize, m_thumbnailSize)
KT_LOCKED_FIELD(MessageBody, QString, thumbnailLocalPath, setThumbnailLocalPath, m_thumbnailLocalPath)
KT_LOCKED_FIELD(MessageBody, QString, thumbnailRemotePath, setThumbnailRemotePath, m_thumbnailRemotePath)

QImage MessageBody::pendingImage() const
{
    // QImage shares its pixels between copies, so this is cheap, and a copy taken here outlives
    // clearPendingImage().
    QMutexLocker lock(&m_lock);
    return m_pendingImage;
}

double MessageBody::compressionQuality() const
{
    QMutexLocker lock(&m_lock);
    return m_compressionQuality;
}

void MessageBody::clearPendingImage()
{
    QMutexLocker lock(&m_lock);
    m_pendingImage = QImage();
}

ChatVoice MessageBody::chatVoice() const
{
    // One lock covers both strings, so no setter can run between the two reads. Calling
    // localPath() here instead would lock the mutex twice.
    QMutexLocker lock(&m_lock);
    return {m_localPath, m_displayName, m_duration};
}

void MessageBody::setCoordinates(double latitude, double longitude)
{
    // These are atomics, each stored whole without the lock, one after the other.
    m_latitude = latitude;
    m_longitude = longitude;
}

}  // namespace kit
