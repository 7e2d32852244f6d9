#include "kit/messaging/MessageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kit {

void MessageStore::removeOwnFiles(const Message& message) const
{
    if (m_attachmentFolder.isEmpty())
        return;
    const QString folder = QFileInfo(m_attachmentFolder).absoluteFilePath() + QLatin1Char('/');
    for (const MessageBodyPtr& body : message.messageBodies()) {
        for (const QString& path : {body->localPath(), body->thumbnailLocalPath()}) {
            // Only what the library wrote itself: a voice recording or a picked file
            // elsewhere stays where the user keeps it.
            if (!path.isEmpty() && QFileInfo(path).absoluteFilePath().startsWith(folder) &&
                !QFileInfo(path).isSymLink())
                QFile::remove(path);
        }
    }
}

}  // namespace kit
