#include "UserTopic/KTTopicDetailCell.h"

#include "UserTopic/KTTopicResources.h"

KTTopicDetailCell::KTTopicDetailCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTPostCellOf(style, reuseIdentifier, parent)
{
    KTTopicResources::load();
}

void KTTopicDetailCell::setMessageItem(const KTMessageTableItemPtr& item)
{
    card()->setPost(item, item ? measure(*item) : Metrics{});
}
