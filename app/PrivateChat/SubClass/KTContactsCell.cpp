/*
 * Shows one followed person in a table row and passes a long press on it to the delegate. The
 * views in m_views are built on the content view once, refilled by setDataForCell() and placed by
 * layoutSubviews().
 */
#include "PrivateChat/SubClass/KTContactsCell.h"

#include "PrivateChat/SubClass/KTContactsModel.h"
#include "kit/ui/Label.h"

KTContactsCell::KTContactsCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTBaseTableViewCell(style, reuseIdentifier, parent), m_views(contentView())
{
    // The second callback dereferences both the delegate and the index path, so the first has to
    // answer true before it runs.
    addRowLongPress([this] { return m_delegate.get() && m_indexPath.has_value(); },
                    [this] { m_delegate->cellImageViewLongPressAtIndexPath(*m_indexPath); });
}

void KTContactsCell::setDataForCell(const KTBaseModelPtr& data)
{
    KTBaseTableViewCell::setDataForCell(data);
    const auto* person = dynamic_cast<const KTContactsModel*>(data.get());
    // A null record or one of another type leaves the views as they were.
    if (!person)
        return;
    m_views.titleLabel->setText(person->nickName());
    m_views.signLabel->setText(person->signName());
    m_views.showFollowStatus(person->followStatus());
    m_views.showAvatar(person->imagePath());
}

void KTContactsCell::layoutSubviews()
{
    KTBaseTableViewCell::layoutSubviews();
    m_views.layout(contentView()->frame().height());
}
