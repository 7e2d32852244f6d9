/*
 * Both reads go through `message` at each call and fall back to 0 or an empty id when there is
 * none.
 */
#include "MessageModel.h"

qint64 MessageModel::status() const
{
    return message ? qint64(message->deliveryState()) : 0;
}

QString MessageModel::messageId() const
{
    return message ? message->messageId() : QString();
}
