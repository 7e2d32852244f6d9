#pragma once

#include "Post/KTMessageTableItem.h"
#include "Post/KTPostCell.h"

using KTTopicDetailCellMetrics = KTPostCard::Metrics;

// One post in a topic's page: a full-width white card on a grey band. The page sizes its
// rows with the same rule (rowHeight).
class KTTopicDetailCell : public KTPostCellOf<KTPostCard::Shape::Topic> {
    Q_OBJECT
public:
    explicit KTTopicDetailCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                               QWidget* parent = nullptr);

    void setMessageItem(const KTMessageTableItemPtr& item);
    const KTMessageTableItemPtr& messageItem() const { return card()->post(); }
};
