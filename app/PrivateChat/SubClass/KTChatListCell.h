#pragma once

#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"
#include "kit/ui/Forward.h"

// A conversation's row: the round avatar with the unread badge on its corner, the peer's
// name, the last message (or the unsent draft, its mark in red), the time and, when the
// user follows the peer, the follow mark.
class KTChatListCell : public KTBaseTableViewCell {
    Q_OBJECT
public:
    explicit KTChatListCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                            QWidget* parent = nullptr);

    void setDataForCell(const KTBaseModelPtr& data) override;
    void layoutSubviews() override;
    // Keep the badge red whatever the row's selection does to its subviews.
    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;

    // Every row of the list and of its search results.
    static double tableView_heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) { return 80; }
    static double cellHeightForModel(const KTBaseModel&) { return 70; }
    // The people lists' relative time for a stamp in seconds.
    static QString setAddTime(const QString& addTime);

    kit::Label* followLabel = nullptr;
    kit::View* bottomLineView = nullptr;
    kit::ImageView* cavarImageView = nullptr;
    kit::Label* titleLabel = nullptr;
    kit::Label* detailMsgLabel = nullptr;
    kit::Label* timeLabel = nullptr;
    kit::Label* unreadCountLabel = nullptr;
    kit::Label* detailFollow = nullptr;
    kit::ImageView* followImageView = nullptr;

private:
    void keepBadgeRed();
};
