#pragma once

#include "Common/KTCoverRowCell.h"
#include "MessageBoard/KTSelectTopicItem.h"

// A row of the topic chooser: the topic's picture, its name with the post count at the
// right, its subtitle, and a line at the bottom.
class KTSelectTopicCell : public KTCoverRowCell {
    Q_OBJECT
public:
    explicit KTSelectTopicCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                               QWidget* parent = nullptr);

    const KTSelectTopicItemPtr& topicItem() const { return m_topicItem; }
    void setTopicItem(const KTSelectTopicItemPtr& item);

    kit::Label* postnum() const { return m_postnum; }
    kit::Label* subname() const { return m_subname; }

private:
    KTSelectTopicItemPtr m_topicItem;
    kit::Label* m_postnum;
    kit::Label* m_subname;
};
