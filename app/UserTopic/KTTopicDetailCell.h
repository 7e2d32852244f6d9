#pragma once

#include "Post/KTMessageTableItem.h"
#include "Post/KTPostCell.h"

// One post in a topic's page: a full-width white card on a grey band. The page sizes its
// rows with the same rule (rowHeight).
class KTTopicDetailCell : public KTPostCellOf<KTPostCard::Shape::Topic> {
    Q_OBJECT
public:
    explicit KTTopicDetailCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                               QWidget* parent = nullptr);
};
