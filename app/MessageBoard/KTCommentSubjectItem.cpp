#include "MessageBoard/KTCommentSubjectItem.h"

std::shared_ptr<KTCommentSubjectItem> KTCommentSubjectItem::detailModelWithDict(const QJsonValue& dict)
{
    auto item = std::make_shared<KTCommentSubjectItem>();
    // The board's reading of every key, then what the post's own page does differently.
    static_cast<KTMessageTableItem&>(*item) = *KTMessageTableItem::detailModelWithDict(dict);
    item->setIsTop(false);
    item->setIosAdvertURL(QString(""));
    item->setIsShowTotalText(true);
    return item;
}
