#pragma once

#include <QSizeF>
#include <QString>
#include <memory>

// One part of a message. A message carries a list of bodies; the app reads the first.
namespace kit {

enum class MessageBodyType { Text = 1, Image = 2, Video = 3, Location = 4, Voice = 5, File = 6, Command = 7 };

enum class DownloadStatus { Downloading = 0, Succeeded = 1, Failed = 2, Pending = 3 };

// The voice attachment: its file and its length in whole seconds.
struct ChatVoice {
    QString localPath;
    QString displayName;
    int duration = 0;
};

class MessageBody {
public:
    static std::shared_ptr<MessageBody> text(const QString& text);
    static std::shared_ptr<MessageBody> image(const QString& localPath, QSizeF size,
                                              QSizeF thumbnailSize = {});
    static std::shared_ptr<MessageBody> video(const QString& localPath, const QString& displayName,
                                              int duration);
    static std::shared_ptr<MessageBody> location(double latitude, double longitude, const QString& address);
    static std::shared_ptr<MessageBody> voice(const ChatVoice& voice);
    static std::shared_ptr<MessageBody> file(const QString& localPath, const QString& displayName);
    static std::shared_ptr<MessageBody> command(const QString& action);

    MessageBodyType messageBodyType() const { return m_type; }

    // text
    QString text() const { return m_text; }
    // command
    QString action() const { return m_text; }

    // image, video, voice, file
    QString localPath() const { return m_localPath; }
    void setLocalPath(const QString& path) { m_localPath = path; }
    QString remotePath() const { return m_remotePath; }
    void setRemotePath(const QString& path) { m_remotePath = path; }
    QString displayName() const { return m_displayName; }
    DownloadStatus attachmentDownloadStatus() const { return m_attachmentStatus; }
    void setAttachmentDownloadStatus(DownloadStatus status) { m_attachmentStatus = status; }

    // image, video
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size) { m_size = size; }
    QSizeF thumbnailSize() const { return m_thumbnailSize; }
    void setThumbnailSize(QSizeF size) { m_thumbnailSize = size; }
    QString thumbnailLocalPath() const { return m_thumbnailLocalPath; }
    void setThumbnailLocalPath(const QString& path) { m_thumbnailLocalPath = path; }
    QString thumbnailRemotePath() const { return m_thumbnailRemotePath; }
    void setThumbnailRemotePath(const QString& path) { m_thumbnailRemotePath = path; }
    DownloadStatus thumbnailDownloadStatus() const { return m_thumbnailStatus; }
    void setThumbnailDownloadStatus(DownloadStatus status) { m_thumbnailStatus = status; }

    // voice, video: whole seconds
    int duration() const { return m_duration; }
    ChatVoice chatVoice() const { return {m_localPath, m_displayName, m_duration}; }

    // location
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    QString address() const { return m_text; }

private:
    explicit MessageBody(MessageBodyType type) : m_type(type) {}
    MessageBodyType m_type;
    QString m_text;
    QString m_localPath;
    QString m_remotePath;
    QString m_displayName;
    QString m_thumbnailLocalPath;
    QString m_thumbnailRemotePath;
    QSizeF m_size;
    QSizeF m_thumbnailSize;
    int m_duration = 0;
    double m_latitude = 0;
    double m_longitude = 0;
    DownloadStatus m_attachmentStatus = DownloadStatus::Succeeded;
    DownloadStatus m_thumbnailStatus = DownloadStatus::Succeeded;
};

using MessageBodyPtr = std::shared_ptr<MessageBody>;

}  // namespace kit
