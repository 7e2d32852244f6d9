#pragma once

#include "UserTopic/KTTopicListItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

// A topic as a list row: cover, name with its "HOT" or "NEW" badge, post count, view
// count and time. The topics tab and the followed-topics list show it.
class KTTopicListCell : public kit::TableViewCell {
    Q_OBJECT
public:
    // In points, never scaled.
    static constexpr double kSpaceBetweenLeftAndImage = 10;
    static constexpr double kSpaceBetweenTopAndImage = 10;
    static constexpr double kStateWidth = 30;

    explicit KTTopicListCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                             QWidget* parent = nullptr);

    // The row height every list gives it: 70 × W / 320 + 1, the separator line its last point.
    static double rowHeight();
    // The cover's side: the row height less the two margins and the line.
    static double coverSide();

    const KTTopicListItemPtr& listItem() const { return m_listItem; }
    void setListItem(const KTTopicListItemPtr& item);

    kit::ImageView* imgtopic() const { return m_imgtopic; }
    kit::Label* name() const { return m_name; }
    kit::Label* postnum() const { return m_postnum; }
    kit::Label* looknum() const { return m_looknum; }
    kit::Label* addtime() const { return m_addtime; }
    kit::Label* state() const { return m_state; }
    kit::View* bottomLine() const { return m_bottomLine; }

private:
    void initSubViews();

    KTTopicListItemPtr m_listItem;
    kit::ImageView* m_imgtopic = nullptr;
    kit::Label* m_name = nullptr;
    kit::Label* m_state = nullptr;
    kit::Label* m_postnum = nullptr;
    kit::Label* m_looknum = nullptr;
    kit::Label* m_addtime = nullptr;
    kit::View* m_bottomLine = nullptr;
};
