#pragma once

#include "Common/KTCoverRowCell.h"
#include "UserTopic/KTTopicListItem.h"

// A topic as a list row: cover, name with its "HOT" or "NEW" badge, post count, view
// count and time. The topics tab and the followed-topics list show it.
class KTTopicListCell : public KTCoverRowCell {
    Q_OBJECT
public:
    explicit KTTopicListCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                             QWidget* parent = nullptr);

    const KTTopicListItemPtr& listItem() const { return m_listItem; }
    void setListItem(const KTTopicListItemPtr& item);

    kit::Label* postnum() const { return m_postnum; }
    kit::Label* looknum() const { return m_looknum; }
    kit::Label* addtime() const { return m_addtime; }
    kit::Label* state() const { return m_state; }

private:
    KTTopicListItemPtr m_listItem;
    kit::Label* m_state = nullptr;
    kit::Label* m_postnum = nullptr;
    kit::Label* m_looknum = nullptr;
    kit::Label* m_addtime = nullptr;
};
