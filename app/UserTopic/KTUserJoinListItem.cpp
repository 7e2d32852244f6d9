/*
 * Turns one participant record of the server's answer into a row item, all fields as text.
 */
#include "UserTopic/KTUserJoinListItem.h"

#include "kit/core/Value.h"

#include <QJsonObject>

std::shared_ptr<KTUserJoinListItem> KTUserJoinListItem::detailModelWithDict(const QJsonValue& dict)
{
    // A value that is not an object gives an empty one here, so each field reads as a missing key
    // does.
    const QJsonObject d = dict.toObject();
    auto text = [&d](const char* key) { return kit::describe(d.value(QLatin1String(key))); };
    auto item = std::make_shared<KTUserJoinListItem>();
    item->headerUrl = text("avatar");
    item->nameText = text("nickname");
    item->attention = text("isattention");
    item->age = text("age");
    item->sex = text("sex");
    item->userID = text("userid");
    item->attentionStatus = text("isattention");
    return item;
}
