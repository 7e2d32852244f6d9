/*
 * Declares the fan's row, whose contents live in one shared set of follow-row views that is built
 * with the cell and reused for later records.
 */
#pragma once

#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"
#include "PrivateChat/SubClass/KTFollowRowViews.h"

// A fan's row: avatar, name, signature and the follow badge; not selectable.
class KTFansListCell : public KTBaseTableViewCell {
    Q_OBJECT
public:
    explicit KTFansListCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                            QWidget* parent = nullptr);

    void setDataForCell(const KTBaseModelPtr& data) override;
    void layoutSubviews() override;
    // Fixed at 80 whatever the model holds.
    static double cellHeightForModel(const KTBaseModel&) { return 80; }

    const KTFollowRowViews& views() const { return m_views; }

private:
    KTFollowRowViews m_views;
};
