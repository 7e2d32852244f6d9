/*
 * Makes path-neutral names for attachments and stores a message's pending picture.
 * writePendingImage() encodes the picture and its thumbnail in memory, writes both files, and only
 * then updates the body, so a failed write leaves the body unchanged.
 */
#include "kit/messaging/AttachmentFiles.h"

#include "kit/core/Files.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <cmath>

namespace kit::AttachmentFiles {

QString generatedName(const QString& nameOrUrl)
{
    // For a URL only the path counts, which keeps a query out of the suffix.
    const QUrl url(nameOrUrl);
    const QString path = url.isValid() && !url.scheme().isEmpty() ? url.path() : nameOrUrl;
    const QString suffix = QFileInfo(path).suffix();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    return plain.match(suffix).hasMatch() ? name + QLatin1Char('.') + suffix.toLower() : name;
}

namespace {

QByteArray jpeg(const QImage& image, double quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    // Quality 0.6 becomes 60; values outside 0 to 1 are held at the ends.
    writer.setQuality(std::clamp(int(std::lround(quality * 100)), 0, 100));
    return writer.write(image) ? bytes : QByteArray();
}

}  // namespace

OptionalError writePendingImage(MessageBody& body, const QString& folder)
{
    const QImage image = body.pendingImage();
    if (image.isNull())
        return std::nullopt;
    // Pictures are only ever scaled down: 480x320 gives 240x160, while 200x100 is used as it is.
    const QImage thumbnail =
        std::max(image.width(), image.height()) > thumbnailSide
            ? image.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
    const QByteArray full = jpeg(image, body.compressionQuality());
    const QByteArray small = jpeg(thumbnail, body.compressionQuality());
    const QString fullPath = folder + QLatin1Char('/') + generatedName(QStringLiteral("x.jpg"));
    const QString thumbPath = folder + QLatin1Char('/') + generatedName(QStringLiteral("x.jpg"));
    // The thumbnail is written only once the full picture is on disk, so if it fails, the full
    // file is removed again and no half pair remains.
    if (full.isEmpty() || small.isEmpty() || !Files::writeAtomic(fullPath, full) ||
        !Files::writeAtomic(thumbPath, small)) {
        Files::remove(fullPath);
        return ChatError{ChatError::InvalidParameter, QStringLiteral("picture could not be written")};
    }
    body.setLocalPath(fullPath);
    body.setThumbnailLocalPath(thumbPath);
    body.setSize(image.size());
    body.setThumbnailSize(thumbnail.size());
    body.setFileLength(full.size());
    body.setThumbnailFileLength(small.size());
    body.clearPendingImage();
    return std::nullopt;
}

}  // namespace kit::AttachmentFiles
