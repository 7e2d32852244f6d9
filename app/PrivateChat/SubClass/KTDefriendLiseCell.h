#pragma once

#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"
#include "kit/ui/Forward.h"

// A blocked user's row: avatar, name and when the block was set.
class KTDefriendLiseCell : public KTBaseTableViewCell {
    Q_OBJECT
public:
    explicit KTDefriendLiseCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                QWidget* parent = nullptr);

    void setDataForCell(const KTBaseModelPtr& data) override;
    void layoutSubviews() override;
    static double cellHeightForModel(const KTBaseModel&) { return 85; }
    // The block time (Unix seconds, the leading integer of a text) on the 24-hour clock.
    static QString setAddTime(const QString& time);

    kit::Label* nickNameLabel() const { return m_nickNameLabel; }
    kit::Label* defriendTimeLabel() const { return m_defriendTimeLabel; }

private:
    kit::ImageView* m_cavtarImageView;
    kit::Label* m_nickNameLabel;
    kit::Label* m_defriendTimeLabel;
    kit::View* m_bottomLineView;
};
