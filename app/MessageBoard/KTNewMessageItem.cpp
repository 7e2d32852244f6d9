/*
 * Turns one JSON notice into a shared item, passing each value through kit::describe so that
 * numbers and missing keys alike arrive as text.
 */
#include "MessageBoard/KTNewMessageItem.h"

#include "Post/KTMessageTableItem.h"
#include "kit/core/Value.h"

#include <QJsonObject>

std::shared_ptr<KTNewMessageItem> KTNewMessageItem::detailModelWithDict(const QJsonValue& dict)
{
    const QJsonObject d = dict.toObject();
    const auto text = [&d](const char* key) { return kit::describe(d.value(QLatin1String(key))); };
    auto item = std::make_shared<KTNewMessageItem>();
    item->setHeaderUrl(text("avatar"));
    item->setNickName(text("nickname"));
    item->setPostID(text("postid"));
    item->setContentUrl(text("imgurl"));
    item->setContentText(text("postcontent"));
    item->setCommentText(text("content"));
    item->setAddTime(text("addtime"));
    item->setUserId(text("userid"));
    return item;
}

void KTNewMessageItem::setAddTime(const QString& unixTimeText)
{
    // Stores the formatted date, not the text passed in, so what addTime() returns must not be fed
    // back into this setter.
    m_addTime = KTMessageTableItem::absoluteTime(unixTimeText);
}
