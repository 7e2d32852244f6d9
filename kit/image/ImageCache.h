#pragma once

#include <QCache>
#include <QImage>
#include <QString>

// Downloaded images, kept in memory (bounded by bytes) and on disk as the bytes that
// came. A disk file is named by the hex MD5 digest of the full URL, never by parts of
// the URL, so nothing from the address can steer where a file goes.
namespace kit {

class ImageCache {
public:
    static ImageCache& sharedImageCache();

    explicit ImageCache(const QString& directory = {});

    // Empty restores the default folder under the app's caches.
    void setDirectory(const QString& directory);
    QString directory() const;
    // Where the disk copy of `key` (a full URL) lives.
    QString cachePathForKey(const QString& key) const;
    static QString fileNameForKey(const QString& key);

    QImage imageFromMemoryCacheForKey(const QString& key) const;
    // Memory first, then disk (a disk hit is kept in memory again).
    QImage imageFromDiskCacheForKey(const QString& key);
    void storeImage(const QImage& image, const QByteArray& data, const QString& key);
    void removeImageForKey(const QString& key);

    void clearMemory();
    void clearDisk();
    // Bytes and files on disk.
    qint64 getSize() const;
    int getDiskCount() const;

    void setMaxMemoryCost(qint64 bytes) { m_memory.setMaxCost(bytes); }

private:
    QString m_directory;
    mutable QCache<QString, QImage> m_memory;
};

}  // namespace kit
