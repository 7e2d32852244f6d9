#pragma once

#include "UserTopic/KTUserJoinListItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableViewCell.h"

// A participant as a row: avatar, nickname, sex-and-age badge and the follow button,
// which shows while the user does not follow them. The list wires the button.
class KTUserJoinCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kKTUserJoinCellImageButtonTagStart = 8000;

    explicit KTUserJoinCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                            QWidget* parent = nullptr);

    // 40s + 21: the row, its last point the line.
    static double rowHeight();

    const KTUserJoinListItemPtr& listItem() const { return m_listItem; }
    void setListItem(const KTUserJoinListItemPtr& item);

    kit::Button* attention() const { return m_attention; }
    kit::ImageView* headerImage() const { return m_headerImage; }
    kit::Label* nickName() const { return m_nickName; }
    kit::Button* sexAndAge() const { return m_sexAndAge; }

private:
    void initSubViews();

    KTUserJoinListItemPtr m_listItem;
    kit::Button* m_attention = nullptr;
    kit::ImageView* m_headerImage = nullptr;
    kit::Label* m_nickName = nullptr;
    kit::Button* m_sexAndAge = nullptr;
};
