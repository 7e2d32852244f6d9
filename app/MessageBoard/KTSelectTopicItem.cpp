/*
 * Turns one entry of the topic reply into a shared item. Each lookup yields undefined if dict is
 * not an object, so the caller still gets an item and never null.
 */
#include "MessageBoard/KTSelectTopicItem.h"

#include "kit/core/Value.h"

std::shared_ptr<KTSelectTopicItem> KTSelectTopicItem::detailModelWithDict(const QJsonValue& dict)
{
    auto item = std::make_shared<KTSelectTopicItem>();
    item->imgtopic = kit::describe(dict[QStringLiteral("imgtopic")]);
    item->name = kit::describe(dict[QStringLiteral("name")]);
    item->postnum = kit::describe(dict[QStringLiteral("postnum")]);
    item->show_template = kit::describe(dict[QStringLiteral("show_template")]);
    item->topic_id = kit::describe(dict[QStringLiteral("topic_id")]);
    item->subname = kit::describe(dict[QStringLiteral("subname")]);
    return item;
}
