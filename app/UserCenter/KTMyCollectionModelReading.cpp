// The favourite post's record as read from the server's answer, apart from the sizes of
// its row (which need the fonts and the screen).
#include "UserCenter/KTMyCollectionModel.h"

#include "kit/core/Value.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// A field read as it comes: a text or a number's text; a missing or null value leaves it unset.
QString field(const QJsonObject& info, const char* key)
{
    // A post's text may be long; nothing else here comes near the cap.
    return kit::textField(info.value(QLatin1String(key)), 1 << 20);
}

// Seconds read finite and within the dates "yyyy" can write.
QString dayOf(const QJsonValue& seconds)
{
    const double value = kit::doubleValue(seconds);
    const qint64 whole = std::isfinite(value) ? qint64(std::clamp(value, -62135596800.0, 253402214399.0)) : 0;
    return QDateTime::fromSecsSinceEpoch(whole).toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

void KTMyCollectionModel::setDataInfo(const QJsonObject& info)
{
    dataInfo = info;
    const QJsonValue list = info.value(QStringLiteral("attachment"));
    attachment = list.isArray() ? list.toArray() : QJsonArray();
    attachmentIndexZero =
        attachment.isEmpty()
            ? QString("")
            : kit::textOrEmpty(attachment.first().toObject().value(QStringLiteral("filepath")));
    userid = field(info, "userid");
    invitationID = field(info, "id");
    nickName = field(info, "nickname");
    avatorUrl = field(info, "avatar");
    content = field(info, "content");
    addTime = dayOf(info.value(QStringLiteral("addtime")));
    url = field(info, "url");
}
