/*
 * Shows one fan in a table row through the same group of views as a followed person's row, without
 * the long press. Filling and layout are passed on to m_views.
 */
#include "PrivateChat/SubClass/KTFansListCell.h"

#include "PrivateChat/SubClass/KTFansListModel.h"
#include "kit/ui/Label.h"

KTFansListCell::KTFansListCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTBaseTableViewCell(style, reuseIdentifier, parent), m_views(contentView())
{
    setSelectionStyle(SelectionStyleNone);
}

void KTFansListCell::setDataForCell(const KTBaseModelPtr& data)
{
    KTBaseTableViewCell::setDataForCell(data);
    const auto* fan = dynamic_cast<const KTFansListModel*>(data.get());
    // A null record or one of another type leaves the row as it was.
    if (!fan)
        return;
    m_views.titleLabel->setText(KTBaseModel::described(fan->nickName()));
    m_views.signLabel->setText(KTBaseModel::described(fan->signName()));
    m_views.showFollowStatus(fan->followStatus());
    m_views.showAvatar(fan->imagePath());
}

void KTFansListCell::layoutSubviews()
{
    KTBaseTableViewCell::layoutSubviews();
    m_views.layout(contentView()->frame().height());
}
