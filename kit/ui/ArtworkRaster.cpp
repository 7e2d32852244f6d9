/*
 * Draws artwork into premultiplied ARGB images and converts them to and from a plain byte format,
 * a 12-byte header followed by the uncompressed pixel rows, so that loading is a check and a copy.
 */
#include "kit/ui/ArtworkRaster.h"

#include <QPainter>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace kit::ArtworkRaster {

namespace {

constexpr char kMagic[4] = {'K', 'T', 'A', 'R'};
constexpr qsizetype kHeader = 12;  // the magic, then the width and height (32 bits, little-endian)

}  // namespace

QString pathFor(const QString& resourcePath)
{
    // Drops the leading ":/", so ":/icons/a.png" becomes ":/artwork/icons/a.png".
    return QStringLiteral(":/artwork/") + resourcePath.mid(2);
}

QImage draw(QSize size, const std::function<void(QPainter&)>& render)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    render(painter);
    return image;
}

QByteArray encode(const QImage& pixels)
{
    const QImage image = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Four bytes per pixel and no padding: a 3 by 2 image takes 12 + 12 * 2 = 36 bytes. Only the
    // header has a fixed byte order; pixels are copied as they lie in memory.
    const qsizetype row = qsizetype(image.width()) * 4;
    QByteArray data(kHeader + row * image.height(), Qt::Uninitialized);
    char* out = data.data();
    std::memcpy(out, kMagic, 4);
    qToLittleEndian<quint32>(quint32(image.width()), out + 4);
    qToLittleEndian<quint32>(quint32(image.height()), out + 8);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out + kHeader + y * row, image.constScanLine(y), size_t(row));
    return data;
}

QImage decode(const QByteArray& data, QSize size)
{
    if (size.isEmpty() || data.size() < kHeader || std::memcmp(data.constData(), kMagic, 4) != 0)
        return {};
    const auto width = qFromLittleEndian<quint32>(data.constData() + 4);
    const auto height = qFromLittleEndian<quint32>(data.constData() + 8);
    const qsizetype row = qsizetype(size.width()) * 4;
    // The exact length is checked before copying, so no row is read past the end of the data. Any
    // mismatch gives a null image.
    if (width != quint32(size.width()) || height != quint32(size.height()) ||
        data.size() != kHeader + row * size.height())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), data.constData() + kHeader + y * row, size_t(row));
    return image;
}

}  // namespace kit::ArtworkRaster
