#pragma once

#include <QImage>
#include <QMutex>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <memory>

// One part of a message. A message carries a list of bodies; the app reads the first.
// Download states and paths change on the GUI thread while the chat screen formats on its
// own queue, so each field is read and written whole under the body's lock.
namespace kit {

enum class MessageBodyType { Text = 1, Image = 2, Video = 3, Location = 4, Voice = 5, File = 6, Command = 7 };

enum class DownloadStatus { Downloading = 0, Succeeded = 1, Failed = 2, Pending = 3 };

// The voice attachment: its file and its length in whole seconds. The display name is
// shown, never used as a file name.
struct ChatVoice {
    QString localPath;
    QString displayName;
    int duration = 0;
};

// A video attachment from a file, with its display name and whole seconds.
struct ChatVideo {
    QString localPath;
    QString displayName;
    int duration = 0;
};

// A picture to send. The library writes it as a JPEG at the compression quality (0 to 1)
// with a thumbnail, under generated names in its own folder, when the message is sent.
struct ChatImage {
    QImage image;
    QString displayName;
    double compressionQuality = 0.6;
};

class MessageBody {
public:
    static std::shared_ptr<MessageBody> text(const QString& text);
    static std::shared_ptr<MessageBody> image(const QString& localPath, QSizeF size,
                                              QSizeF thumbnailSize = {});
    static std::shared_ptr<MessageBody> image(const ChatImage& image);
    static std::shared_ptr<MessageBody> video(const QString& localPath, const QString& displayName,
                                              int duration);
    static std::shared_ptr<MessageBody> video(const ChatVideo& video);
    static std::shared_ptr<MessageBody> location(double latitude, double longitude, const QString& address);
    static std::shared_ptr<MessageBody> voice(const ChatVoice& voice);
    static std::shared_ptr<MessageBody> file(const QString& localPath, const QString& displayName);
    static std::shared_ptr<MessageBody> command(const QString& action);
    // A body of the given kind with nothing set, for the store and the wire to fill.
    static std::shared_ptr<MessageBody> empty(MessageBodyType type);

    MessageBodyType messageBodyType() const { return m_type; }

    // text, command (action), location (address)
    QString text() const;
    void setText(const QString& text);
    QString action() const { return text(); }
    QString address() const { return text(); }

    // image, video, voice, file
    QString localPath() const;
    void setLocalPath(const QString& path);
    QString remotePath() const;
    void setRemotePath(const QString& path);
    QString displayName() const;
    void setDisplayName(const QString& name);
    // Bytes of the attachment file, 0 when unknown.
    qint64 fileLength() const { return m_fileLength; }
    void setFileLength(qint64 bytes) { m_fileLength = bytes; }
    DownloadStatus attachmentDownloadStatus() const { return m_attachmentStatus; }
    void setAttachmentDownloadStatus(DownloadStatus status) { m_attachmentStatus = status; }

    // image, video
    QSizeF size() const;
    void setSize(const QSizeF& size);
    QSizeF thumbnailSize() const;
    void setThumbnailSize(const QSizeF& size);
    QString thumbnailLocalPath() const;
    void setThumbnailLocalPath(const QString& path);
    QString thumbnailRemotePath() const;
    void setThumbnailRemotePath(const QString& path);
    qint64 thumbnailFileLength() const { return m_thumbnailFileLength; }
    void setThumbnailFileLength(qint64 bytes) { m_thumbnailFileLength = bytes; }
    DownloadStatus thumbnailDownloadStatus() const { return m_thumbnailStatus; }
    void setThumbnailDownloadStatus(DownloadStatus status) { m_thumbnailStatus = status; }
    // image: the picture still to be written, and its JPEG quality (see ChatImage).
    QImage pendingImage() const;
    double compressionQuality() const;
    // Drops the picture once the library has written its files.
    void clearPendingImage();

    // voice, video: whole seconds
    int duration() const { return m_duration; }
    void setDuration(int seconds) { m_duration = seconds; }
    ChatVoice chatVoice() const;

    // location
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    void setCoordinates(double latitude, double longitude);

private:
    explicit MessageBody(MessageBodyType type) : m_type(type) {}
    const MessageBodyType m_type;
    mutable QMutex m_lock;
    QString m_text;
    QString m_localPath;
    QString m_remotePath;
    QString m_displayName;
    QString m_thumbnailLocalPath;
    QString m_thumbnailRemotePath;
    QSizeF m_size;
    QSizeF m_thumbnailSize;
    QImage m_pendingImage;
    double m_compressionQuality = 0.6;
    std::atomic<int> m_duration = 0;
    std::atomic<qint64> m_fileLength = 0;
    std::atomic<qint64> m_thumbnailFileLength = 0;
    std::atomic<double> m_latitude = 0;
    std::atomic<double> m_longitude = 0;
    std::atomic<DownloadStatus> m_attachmentStatus = DownloadStatus::Succeeded;
    std::atomic<DownloadStatus> m_thumbnailStatus = DownloadStatus::Succeeded;
};

using MessageBodyPtr = std::shared_ptr<MessageBody>;

}  // namespace kit
