/*
 * Keeps pictures in two layers: decoded images in a QCache bounded by cost, and the original bytes
 * in a folder with one file per key. A disk lookup tries memory first, then decodes the file and
 * puts the result back in memory. Each memory entry records the file's full size beside the pixels
 * held, which lets a lookup for a given drawing size judge whether a reduced copy will do.
 */
#include "kit/image/ImageCache.h"

#include "kit/core/Crypto.h"
#include "kit/core/Files.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace kit {

namespace {
constexpr qint64 kDefaultMemoryBytes = 48ll * 1024 * 1024;

qint64 costOf(const QImage& image)
{
    return std::max<qint64>(1, image.sizeInBytes());
}

// Whether a picture decoded at `held` pixels of `full` can be drawn over `pixels`.
bool covers(const QSize& held, const QSize& full, const QSize& pixels)
{
    // The file has no more pixels to give, so this copy serves even a larger target.
    if (held == full)
        return true;
    const QSize wanted = ImageCache::decodedSize(full, pixels);
    // A 4096x2048 file held at 1024x512 covers 512x512, which needs exactly that size, but not
    // 1024x1024, which needs 2048x1024. Empty `pixels` ask for the full size, so a reduced copy
    // fails.
    return held.width() >= wanted.width() && held.height() >= wanted.height();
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
    const Decoded* held = m_memory.object(key);
    return held ? held->image : QImage();
}

QImage ImageCache::imageFromMemoryCacheForKey(const QString& key, const QSize& pixels) const
{
    const Decoded* held = m_memory.object(key);
    if (!held || !covers(held->image.size(), held->fullSize, pixels))
        return {};
    return held->image;
}

QImage ImageCache::imageFromDiskCacheForKey(const QString& key)
{
    QImage image = imageFromMemoryCacheForKey(key);
    if (!image.isNull())
        return image;
    const QByteArray data = Files::read(cachePathForKey(key));
    if (data.isEmpty())
        return {};
    const Decoded decoded = decode(data, {});
    // A null picture is ignored there, so bytes that do not decode leave memory as it was and the
    // caller gets a null image.
    storeDecoded(decoded, key);
    return decoded.image;
}

void ImageCache::storeImage(const QImage& image, const QByteArray& data, const QString& key)
{
    if (image.isNull() || key.isEmpty())
        return;
    // The image's own size is recorded as the full size, so later lookups accept it for any
    // drawing size.
    storeDecoded(Decoded{image, image.size()}, key);
    if (!data.isEmpty())
        Files::writeAtomic(cachePathForKey(key), data);
}

void ImageCache::storeDecoded(const Decoded& decoded, const QString& key)
{
    if (decoded.image.isNull() || key.isEmpty())
        return;
    // QCache takes ownership and replaces an entry with the same key. A picture that costs more
    // than the whole limit is deleted at once instead of being kept.
    m_memory.insert(key, new Decoded(decoded), costOf(decoded.image));
}

QSize ImageCache::decodedSize(const QSize& fullSize, const QSize& pixels)
{
    if (pixels.isEmpty() || fullSize.isEmpty())
        return fullSize;
    // The larger ratio makes both sides reach the target: 4096x2048 for 512x512 has ratios 0.125
    // and 0.25, so it is decoded at 1024x512.
    const double factor =
        std::max(double(pixels.width()) / fullSize.width(), double(pixels.height()) / fullSize.height());
    if (factor >= 1)
        return fullSize;
    // Rounded up so that neither side falls short of the target, and at least 1 so that a very
    // thin picture keeps a valid size.
    return QSize(std::max(1, int(std::ceil(fullSize.width() * factor))),
                 std::max(1, int(std::ceil(fullSize.height() * factor))));
}

ImageCache::Decoded ImageCache::decode(const QByteArray& data, const QSize& pixels)
{
    // QBuffer needs a pointer to a mutable array, and this one must outlive both the buffer and
    // the reader.
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    if (bytes.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    Decoded out;
    // Some formats cannot tell their size before decoding. The size is then invalid, no scaling is
    // asked for, and the decoded picture's own size is used below.
    out.fullSize = reader.size();
    const QSize size = decodedSize(out.fullSize, pixels);
    if (size.isValid() && size != out.fullSize)
        reader.setScaledSize(size);
    out.image = reader.read();
    if (out.image.isNull())
        return {};
    if (!out.fullSize.isValid())
        out.fullSize = out.image.size();
    // The formats the painter copies fastest.
    const QImage::Format fast =
        out.image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (out.image.format() != fast)
        out.image.convertTo(fast);
    // A file 4000 pixels wide held at 1000 gets the ratio 0.25, and 1000 / 0.25 is still 4000
    // points for layout.
    if (out.image.width() != out.fullSize.width())
        out.image.setDevicePixelRatio(double(out.image.width()) / out.fullSize.width());
    return out;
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
    // The folder is renamed aside at once, so the cache reads empty from here on and new
    // pictures go to a fresh folder; its files are deleted off the GUI thread.
    const QString folder = directory();
    if (!QFileInfo::exists(folder))
        return;
    // The unique suffix keeps this folder apart from one set aside earlier that may still be being
    // deleted.
    const QString aside = folder + QStringLiteral(".cleared-") + QUuid::createUuid().toString(QUuid::Id128);
    // When the rename fails, the folder is removed by a direct call on this thread instead.
    if (!QDir().rename(folder, aside)) {
        Files::remove(folder);
        return;
    }
    (void)QtConcurrent::run([aside] { Files::remove(aside); });
}

qint64 ImageCache::getSize() const
{
    qint64 total = 0;
    // Subfolders are not entered, and a missing folder lists nothing, so the total is 0.
    for (const QFileInfo& info : QDir(directory()).entryInfoList(QDir::Files))
        total += info.size();
    return total;
}

int ImageCache::getDiskCount() const
{
    return int(QDir(directory()).entryList(QDir::Files).size());
}

}  // namespace kit
