// The profile record's photo files, apart from the reading of the replies.
#include "Profile/KTMyInforModel.h"

#include "Common/KTUtility.h"
#include "kit/core/Files.h"

#include <QBuffer>
#include <QFileInfo>

QString KTMyInforModel::getIconImageLocalPathWithImage(const QImage& image, int index)
{
    Q_UNUSED(index);  // every photo goes under the one time-stamped name
    const QString folder = kit::Files::avatars();
    if (!kit::Files::makePath(folder)) {
        return QString();
    }
    // The JPEG is encoded in memory at quality 50 first, so a failed encode returns before any
    // photo file is written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 50)) {
        return QString();
    }
    const QString path =
        kit::Files::containedPath(folder, QStringLiteral("avatar%1.jpg").arg(KTUtility::getTimestamp()));
    // An empty path counts as a refusal and, like a failed write, gives the caller an empty
    // result.
    if (path.isEmpty() || !kit::Files::writeAtomic(path, bytes)) {
        return QString();
    }
    return path;
}

void KTMyInforModel::removeAllPictersInDocuments()
{
    const QString folder = kit::Files::avatars();
    for (const QString& name : kit::Files::list(folder)) {
        // Only the exact suffix "jpg", which the function above gives its files, is removed; other
        // files in the folder stay. Names for which containedPath gives no path are skipped.
        if (QFileInfo(name).suffix() == QLatin1String("jpg")) {
            const QString path = kit::Files::containedPath(folder, name);
            if (!path.isEmpty()) {
                kit::Files::remove(path);
            }
        }
    }
}
