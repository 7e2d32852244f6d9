#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QSize>
#include <QString>

// Downloaded images, kept in memory (bounded by their decoded bytes) and on disk as the
// bytes that came. A disk file is named by the hex MD5 digest of the full URL, never by
// parts of the URL, so nothing from the address can steer where a file goes.
//
// Pictures are decoded at the size they are drawn: a picture kept in memory may hold
// fewer pixels than its file, and its device pixel ratio then says how many pixels it
// has per pixel of the file (below 1), so it keeps the file's size in points.
namespace kit {

class ImageCache {
public:
    // A picture decoded from bytes: null when they are no picture.
    struct Decoded {
        QImage image;
        QSize fullSize;  // the picture's size in its file
    };

    static ImageCache& sharedImageCache();

    explicit ImageCache(const QString& directory = {});

    // Empty restores the default folder under the app's caches.
    void setDirectory(const QString& directory);
    QString directory() const;
    // Where the disk copy of `key` (a full URL) lives.
    QString cachePathForKey(const QString& key) const;
    static QString fileNameForKey(const QString& key);

    // The picture in memory, whatever size it was decoded at.
    QImage imageFromMemoryCacheForKey(const QString& key) const;
    // The picture in memory when it has the pixels to be drawn over `pixels` (device
    // pixels; empty: the whole file), else null.
    QImage imageFromMemoryCacheForKey(const QString& key, const QSize& pixels) const;
    // Memory first, then disk, decoded whole on the calling thread (a disk hit is kept in
    // memory again).
    QImage imageFromDiskCacheForKey(const QString& key);
    // Keeps a whole picture in memory and its bytes (when any) on disk.
    void storeImage(const QImage& image, const QByteArray& data, const QString& key);
    // Keeps a decoded picture in memory only.
    void storeDecoded(const Decoded& decoded, const QString& key);
    void removeImageForKey(const QString& key);

    void clearMemory();
    // Empties the disk cache without waiting for the files to go: the cache reads empty
    // when this returns. The memory cache stays.
    void clearDisk();
    // Bytes and files on disk.
    qint64 getSize() const;
    int getDiskCount() const;

    void setMaxMemoryCost(qint64 bytes) { m_memory.setMaxCost(bytes); }
    // Decoded bytes held in memory.
    qint64 memoryCost() const { return m_memory.totalCost(); }

    // Decodes `data` so that it covers `pixels` (device pixels) without growing past its
    // file's size; empty `pixels` decodes it whole. Safe on any thread.
    static Decoded decode(const QByteArray& data, const QSize& pixels);
    // The size a picture of `fullSize` is decoded at to cover `pixels`.
    static QSize decodedSize(const QSize& fullSize, const QSize& pixels);

private:
    QString m_directory;
    mutable QCache<QString, Decoded> m_memory;
};

}  // namespace kit
