#pragma once

#include "kit/ui/Image.h"

#include <QByteArrayList>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// What publishing a post needs besides the screen: the photos made ready for the upload
// and the reading of the server's answer.
namespace KTReleasePublisher {

// Each photo no wider than `pixelWidth` (scaled down with its aspect kept) as JPEG of
// quality 0.5, in order. Nothing when one of them cannot be encoded: a post never goes
// out without a photo that its author chose.
std::optional<QByteArrayList> preparePhotos(const QList<kit::Image>& photos, double pixelWidth);

enum class Outcome {
    Published,  // status 200, as number or text
    Conflict,   // status 409: the author may send again
    Refused,    // any other status: `message` says why
    Failed,     // not a dictionary
};
struct Answer {
    Outcome outcome = Outcome::Failed;
    QString message;
};
Answer readAnswer(const QJsonValue& reply);

}  // namespace KTReleasePublisher
