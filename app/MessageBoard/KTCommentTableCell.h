#pragma once

#include "MessageBoard/KTCommentTableItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

// One comment (or reply) under a post: avatar, name, like button, the whole text and the
// time. The cell only displays: the owner adds targets and tags to its buttons.
class KTCommentTableCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit KTCommentTableCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                QWidget* parent = nullptr);

    // The width the text wraps to: W - 2 × 7s - 3 × 8 - 35s.
    static double contentWidth();
    // The height of the text the cell shows, whole.
    static double contentHeight(const KTCommentTableItem& item);
    // The row's height: 8 + 35s + text height + 40 + 1.
    static double heightForCommentItem(const KTCommentTableItem& item);

    void setCommentItem(const KTCommentTableItemPtr& item);
    void setCellInfoWithCommentItem(const KTCommentTableItem& item, double contentHeight);
    const KTCommentTableItemPtr& commentItem() const { return m_commentItem; }

    kit::View* cellBg() const { return m_cellBg; }
    kit::View* topBg() const { return m_topBg; }
    kit::View* singleLine() const { return m_singleLine; }
    kit::Button* headImageButton() const { return m_headImageButton; }
    kit::Button* toNicknameButton() const { return m_toNicknameButton; }
    kit::Button* userName() const { return m_userName; }
    kit::Label* contentText() const { return m_contentText; }
    kit::Label* timeLabel() const { return m_timeLabel; }
    kit::Button* supportButton() const { return m_supportButton; }

private:
    kit::View* m_cellBg = nullptr;
    kit::View* m_topBg = nullptr;
    kit::View* m_singleLine = nullptr;
    kit::Button* m_headImageButton = nullptr;
    kit::Button* m_toNicknameButton = nullptr;
    kit::Button* m_userName = nullptr;
    kit::Label* m_contentText = nullptr;
    kit::Label* m_timeLabel = nullptr;
    kit::Button* m_supportButton = nullptr;
    KTCommentTableItemPtr m_commentItem;
};
