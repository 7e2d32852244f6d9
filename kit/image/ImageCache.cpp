#include "kit/image/ImageCache.h"

#include "kit/core/Crypto.h"
#include "kit/core/Files.h"

#include <QDir>
#include <QFileInfo>

namespace kit {

namespace {
constexpr qint64 kDefaultMemoryBytes = 48ll * 1024 * 1024;

qint64 costOf(const QImage& image)
{
    return std::max<qint64>(1, image.sizeInBytes());
}
}  // namespace

ImageCache& ImageCache::sharedImageCache()
{
    static ImageCache cache;
    return cache;
}

ImageCache::ImageCache(const QString& directory) : m_directory(directory)
{
    m_memory.setMaxCost(kDefaultMemoryBytes);
}

void ImageCache::setDirectory(const QString& directory)
{
    m_directory = directory;
}

QString ImageCache::directory() const
{
    return m_directory.isEmpty() ? Files::home() + QStringLiteral("/Library/Caches/ImageCache") : m_directory;
}

QString ImageCache::fileNameForKey(const QString& key)
{
    return Crypto::md5Hex(key);
}

QString ImageCache::cachePathForKey(const QString& key) const
{
    return directory() + QLatin1Char('/') + fileNameForKey(key);
}

QImage ImageCache::imageFromMemoryCacheForKey(const QString& key) const
{
    const QImage* image = m_memory.object(key);
    return image ? *image : QImage();
}

QImage ImageCache::imageFromDiskCacheForKey(const QString& key)
{
    QImage image = imageFromMemoryCacheForKey(key);
    if (!image.isNull())
        return image;
    const QByteArray data = Files::read(cachePathForKey(key));
    if (data.isEmpty())
        return {};
    image = QImage::fromData(data);
    if (!image.isNull())
        m_memory.insert(key, new QImage(image), costOf(image));
    return image;
}

void ImageCache::storeImage(const QImage& image, const QByteArray& data, const QString& key)
{
    if (image.isNull() || key.isEmpty())
        return;
    m_memory.insert(key, new QImage(image), costOf(image));
    if (!data.isEmpty()) {
        Files::makePath(directory());
        Files::writeAtomic(cachePathForKey(key), data);
    }
}

void ImageCache::removeImageForKey(const QString& key)
{
    m_memory.remove(key);
    Files::remove(cachePathForKey(key));
}

void ImageCache::clearMemory()
{
    m_memory.clear();
}

void ImageCache::clearDisk()
{
    Files::remove(directory());
}

qint64 ImageCache::getSize() const
{
    qint64 total = 0;
    for (const QFileInfo& info : QDir(directory()).entryInfoList(QDir::Files))
        total += info.size();
    return total;
}

int ImageCache::getDiskCount() const
{
    return int(QDir(directory()).entryList(QDir::Files).size());
}

}  // namespace kit
