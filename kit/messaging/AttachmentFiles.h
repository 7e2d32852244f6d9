#pragma once

#include "kit/messaging/ChatError.h"
#include "kit/messaging/MessageBody.h"

#include <QString>

// The library's own attachment files: fetched ones and the pictures it writes for a send
// live in one folder under generated names, so nothing a peer sends (or a display name)
// ever decides a path.
namespace kit::AttachmentFiles {

// Longest side of the thumbnail written for a picture.
constexpr int thumbnailSide = 240;

// A fresh file name that keeps only a short plain suffix (1 to 8 letters or digits, lower
// case) of `nameOrUrl`, e.g. "…/voice.AMR" gives "<generated>.amr".
QString generatedName(const QString& nameOrUrl);

// Writes the body's pending picture into `folder` as a JPEG at its compression quality,
// with a thumbnail, both under generated names; sets the body's paths, sizes and file
// lengths and drops the picture. Nothing to do for a body without one.
OptionalError writePendingImage(MessageBody& body, const QString& folder);

}  // namespace kit::AttachmentFiles
