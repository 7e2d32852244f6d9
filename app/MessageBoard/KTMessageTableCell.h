#pragma once

#include "Post/KTMessageTableItem.h"
#include "Post/KTPostCell.h"
#include "kit/ui/Forward.h"

#include <QUrl>

using KTMessageTableCellMetrics = KTPostCard::Metrics;

// One post of the board (and the post at the top of its own page) as a white card with
// rounded corners in a grey row; a record with a promotion link is a banner instead: the
// card's first photo alone, over the text.
class KTMessageTableCell : public KTPostCellOf<KTPostCard::Shape::Board> {
    Q_OBJECT
public:
    explicit KTMessageTableCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                QWidget* parent = nullptr);

    static QUrl templateURL(const KTMessageTableItem& item) { return KTPostCard::templateURL(item); }

    // The post, and the banner's picture when it is a promotion row.
    void setMessageItem(const KTMessageTableItemPtr& item);
    kit::ImageView* advert() const { return m_advert; }

private:
    kit::ImageView* m_advert;
};
