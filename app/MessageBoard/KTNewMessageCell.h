#pragma once

#include "MessageBoard/KTNewMessageItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

// One new-comment notice: the commenter's avatar and nickname, the comment and its time,
// and at the right the commented post's picture or, when it has none, its text.
class KTNewMessageCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit KTNewMessageCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                              QWidget* parent = nullptr);

    // The texts' width W - 125 s - 10, the comment's height (at most 35 s) and the row's.
    static double textWidth();
    static double commentHeight(const KTNewMessageItem& item);
    static double rowHeight(const KTNewMessageItem& item);

    const KTNewMessageItemPtr& messageItem() const { return m_messageItem; }
    void setMessageItem(const KTNewMessageItemPtr& item);

    kit::View* cellBG() const { return m_cellBG; }
    kit::ImageView* headerImage() const { return m_headerImage; }
    kit::Label* nickNameLabel() const { return m_nickNameLabel; }
    kit::ImageView* contentImage() const { return m_contentImage; }
    kit::Label* contentLabel() const { return m_contentLabel; }
    kit::Label* commentLabel() const { return m_commentLabel; }
    kit::Label* timeLabel() const { return m_timeLabel; }
    kit::View* bottomLine() const { return m_bottomLine; }

private:
    KTNewMessageItemPtr m_messageItem;
    kit::View* m_cellBG = nullptr;
    kit::ImageView* m_headerImage = nullptr;
    kit::Label* m_nickNameLabel = nullptr;
    kit::ImageView* m_contentImage = nullptr;
    kit::Label* m_commentLabel = nullptr;
    kit::Label* m_contentLabel = nullptr;
    kit::Label* m_timeLabel = nullptr;
    kit::View* m_bottomLine = nullptr;
};
