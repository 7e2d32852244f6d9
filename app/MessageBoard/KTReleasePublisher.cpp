/*
 * Encodes the chosen photos before an upload and sorts the server's reply into an outcome after
 * it, without keeping any state between the two.
 */
#include "MessageBoard/KTReleasePublisher.h"

#include "Common/KTReply.h"
#include "Common/UIImage+SZKestrum.h"

namespace KTReleasePublisher {

std::optional<QByteArrayList> preparePhotos(const QList<kit::Image>& photos, double pixelWidth)
{
    QByteArrayList out;
    out.reserve(photos.size());
    for (const kit::Image& photo : photos) {
        const QByteArray jpeg = SZKestrum::imageCompressOriginalImage(photo, pixelWidth).jpegData(0.5);
        if (jpeg.isEmpty())
            return std::nullopt;
        out.append(jpeg);
    }
    return out;
}

Answer readAnswer(const QJsonValue& reply)
{
    const KTReply answer = KTReply::status(reply);
    if (!answer.isDictionary())
        return {Outcome::Failed, {}};
    if (answer.isSuccess())
        return {Outcome::Published, {}};
    // Tested before the general case, since a conflict would otherwise come out as Refused and the
    // author would not be offered another try.
    if (answer.hasCode(409))
        return {Outcome::Conflict, {}};
    return {Outcome::Refused, answer.message()};
}

}  // namespace KTReleasePublisher
