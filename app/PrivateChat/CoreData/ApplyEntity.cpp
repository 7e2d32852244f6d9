/*
 * Turns one application into a JSON dictionary and back, so that a list of them can be stored as
 * plain JSON. Both directions spell out the same keys: renaming one on a single side would make
 * that field read back empty, and so would entries already stored under the old name.
 */
#include "ApplyEntity.h"

#include "kit/core/Value.h"

#include <QJsonValue>

namespace {

// Handed over directly, a null QString would become a JSON string. The test keeps null apart from
// "", a difference that removal in the application store depends on.
QJsonValue text(const QString& value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

// A stored value of another kind than text reads as an empty field.
QString textOf(const QJsonObject& coder, const char* key)
{
    const QJsonValue value = coder.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

}  // namespace

QJsonObject ApplyEntity::encodeWithCoder() const
{
    return QJsonObject{
        {"applicantUsername", text(applicantUsername)},
        {"applicantNick", text(applicantNick)},
        {"reason", text(reason)},
        {"receiverUsername", text(receiverUsername)},
        {"receiverNick", text(receiverNick)},
        {"style", style ? QJsonValue(*style) : QJsonValue(QJsonValue::Null)},
        {"groupId", text(groupId)},
        {"groupSubject", text(groupSubject)},
    };
}

ApplyEntity ApplyEntity::initWithCoder(const QJsonObject& coder)
{
    ApplyEntity entity;
    entity.applicantUsername = textOf(coder, "applicantUsername");
    entity.applicantNick = textOf(coder, "applicantNick");
    entity.reason = textOf(coder, "reason");
    entity.receiverUsername = textOf(coder, "receiverUsername");
    entity.receiverNick = textOf(coder, "receiverNick");
    // A number past the 64-bit range reads as the nearest end of it.
    if (const QJsonValue style = coder.value(QLatin1String("style")); style.isDouble())
        entity.style = kit::integerValue(style);
    entity.groupId = textOf(coder, "groupId");
    entity.groupSubject = textOf(coder, "groupSubject");
    return entity;
}
