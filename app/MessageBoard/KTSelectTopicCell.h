#pragma once

#include "MessageBoard/KTSelectTopicItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

// A row of the topic chooser: the topic's picture, its name with the post count at the
// right, its subtitle, and a line at the bottom.
class KTSelectTopicCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kSpaceBetweenLeftAndImage = 10;
    static constexpr int kSpaceBetweenTopAndImage = 10;
    static constexpr int kPostNumWidth = 45;

    explicit KTSelectTopicCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                               QWidget* parent = nullptr);

    // The row's height, 70s + 1, and the picture's side in it.
    static double rowHeight();
    static double imageSide();

    const KTSelectTopicItemPtr& topicItem() const { return m_topicItem; }
    void setTopicItem(const KTSelectTopicItemPtr& item);

    kit::ImageView* imgtopic() const { return m_imgtopic; }
    kit::Label* name() const { return m_name; }
    kit::Label* postnum() const { return m_postnum; }
    kit::Label* subname() const { return m_subname; }
    kit::View* bottomLine() const { return m_bottomLine; }

private:
    KTSelectTopicItemPtr m_topicItem;
    kit::ImageView* m_imgtopic;
    kit::Label* m_name;
    kit::Label* m_postnum;
    kit::Label* m_subname;
    kit::View* m_bottomLine;
};
