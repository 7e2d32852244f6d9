/*
 * Checks a message against the size limits, the ext first and then each body, and reports the
 * first limit broken. Received text has its own path, which shortens it.
 */
#include "kit/messaging/MessageLimits.h"

#include "kit/core/Strings.h"
#include "kit/core/Value.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace kit {

namespace {

ChatError tooBig(const char* what)
{
    return {ChatError::InvalidParameter, QString::fromLatin1(what)};
}

// A file on disk overrides the stated size; an empty path, a folder or a missing file falls back
// to it.
qint64 attachmentBytes(const QString& path, qint64 stated)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : stated;
}

}  // namespace

OptionalError MessageLimits::check(const Message& message)
{
    if (const auto ext = message.ext()) {
        // Measured as UTF-8 bytes, unlike the text limit; exactly 8192 still passes.
        if (QJsonDocument(*ext).toJson(QJsonDocument::Compact).size() > maxExtBytes)
            return tooBig("message ext is too large");
        if (!withinDepth(*ext))
            return tooBig("message ext is nested too deep");
    }
    for (const MessageBodyPtr& body : message.messageBodies()) {
        if (body->text().size() > maxTextLength || body->displayName().size() > maxTextLength)
            return tooBig("message text is too long");
        if (attachmentBytes(body->localPath(), body->fileLength()) > maxAttachmentBytes ||
            attachmentBytes(body->thumbnailLocalPath(), body->thumbnailFileLength()) > maxAttachmentBytes)
            return tooBig("attachment is too large");
    }
    return std::nullopt;
}

QString MessageLimits::receivedText(const QString& text)
{
    if (text.size() <= maxTextLength)
        return text;
    // One unit is kept back for the ellipsis: 5000 units become at most 4095 plus 1, which check()
    // accepts.
    return Strings::cut(text, maxTextLength - 1) + QChar(0x2026);
}

}  // namespace kit
