#pragma once

#include "MessageBoard/KTUserReleaseItem.h"
#include "Post/KTPostCell.h"
#include "kit/ui/Forward.h"

// Named once, as moc reads a base's template arguments only up to the first comma.
using KTUserReleasePostCell = KTPostCellOf<KTPostCard::Shape::Release, KTUserReleaseItem>;

// One post of a user's posts page: the card without its author row, under the post's date
// (large day, small month).
class KTUserReleaseTableCell : public KTUserReleasePostCell {
    Q_OBJECT
public:
    explicit KTUserReleaseTableCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                    QWidget* parent = nullptr);

    // The post, under its date.
    void setMessageItem(const KTUserReleaseItemPtr& item);

    kit::Label* dateLabel() const { return m_dateLabel; }
    kit::View* spaceBetweenCell() const { return card()->spaceBetweenCell(); }

private:
    kit::Label* m_dateLabel;
};
