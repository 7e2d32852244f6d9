#pragma once

#include "MessageBoard/KTUserReleaseItem.h"
#include "Post/KTPostCell.h"
#include "kit/ui/Forward.h"

using KTUserReleaseCellMetrics = KTPostCard::Metrics;

// One post of a user's posts page: the card without its author row, under the post's date
// (large day, small month).
class KTUserReleaseTableCell : public KTPostCellOf<KTPostCard::Shape::Release> {
    Q_OBJECT
public:
    explicit KTUserReleaseTableCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                    QWidget* parent = nullptr);

    void setMessageItem(const KTUserReleaseItemPtr& item);
    const KTUserReleaseItemPtr& messageItem() const { return m_messageItem; }

    kit::Label* dateLabel() const { return m_dateLabel; }
    kit::View* spaceBetweenCell() const { return card()->spaceBetweenCell(); }

private:
    kit::Label* m_dateLabel;
    KTUserReleaseItemPtr m_messageItem;
};
