/*
 * Declares the row for a system account, which shows an avatar and two texts but, unlike a
 * followed person's row, has no follow badge and no delegate.
 */
#pragma once

#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"
#include "kit/ui/Forward.h"

// A system account's row of the following list: avatar, name and signature.
class KTContactsSystemCell : public KTBaseTableViewCell {
    Q_OBJECT
public:
    explicit KTContactsSystemCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                  QWidget* parent = nullptr);

    void setDataForCell(const KTBaseModelPtr& data) override;
    void layoutSubviews() override;
    static double cellHeightForModel(const KTBaseModel&) { return 80; }

    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::Label* signLabel() const { return m_signLabel; }
    kit::ImageView* cavarImageView() const { return m_cavarImageView; }

private:
    // Set once in the constructor with the content view as parent; filling and layout reuse these
    // same views.
    kit::ImageView* m_cavarImageView;
    kit::Label* m_titleLabel;
    kit::Label* m_signLabel;
    kit::View* m_bottomLineView;
};
