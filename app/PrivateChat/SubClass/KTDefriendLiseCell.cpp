/*
 * Builds, fills and places the row of a blocked user, with the block time written out as a date.
 * The views are created once under the content view, refilled by setDataForCell() and placed by
 * layoutSubviews(). The time arrives as text and passes through setAddTime() before it reaches its
 * label.
 */
#include "PrivateChat/SubClass/KTDefriendLiseCell.h"

#include "Common/KTStyle.h"
#include "PrivateChat/BaseClass/KTPeopleTime.h"
#include "PrivateChat/SubClass/KTDefriendListModel.h"
#include "PrivateChat/SubClass/KTFollowRowViews.h"
#include "kit/core/Dates.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

KTDefriendLiseCell::KTDefriendLiseCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTBaseTableViewCell(style, reuseIdentifier, parent)
{
    m_bottomLineView = new kit::View(contentView());
    m_bottomLineView->setBackgroundColor(KTStyle::rowLineGrey());
    m_cavtarImageView = new kit::ImageView(contentView());
    // Half of the avatar's side of 55 in layoutSubviews(), so the clipped picture is a circle.
    m_cavtarImageView->setCornerRadius(27.5);
    m_cavtarImageView->setMasksToBounds(true);
    m_nickNameLabel = new kit::Label(contentView());
    m_nickNameLabel->setObjectName(QStringLiteral("nickNameLabel"));
    m_nickNameLabel->setTextColor(KTStyle::nameGrey());
    m_nickNameLabel->setFont(KTStyle::nameFont());
    m_defriendTimeLabel = new kit::Label(contentView());
    m_defriendTimeLabel->setObjectName(QStringLiteral("defriendTimeLabel"));
    m_defriendTimeLabel->setTextColor(KTStyle::detailGrey());
    m_defriendTimeLabel->setFont(KTStyle::captionFont());
}

// Sets nothing, despite its name: it converts the text to seconds and returns them formatted,
// without touching the cell.
QString KTDefriendLiseCell::setAddTime(const QString& time)
{
    return kit::Dates::format(double(KTPeopleTimeSeconds(time)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void KTDefriendLiseCell::setDataForCell(const KTBaseModelPtr& data)
{
    KTBaseTableViewCell::setDataForCell(data);
    const auto* user = dynamic_cast<const KTDefriendListModel*>(data.get());
    // A null record or one of another type keeps the earlier name, avatar and time.
    if (!user)
        return;
    m_nickNameLabel->setText(KTBaseModel::described(user->nickName()));
    KTShowAvatar(m_cavtarImageView, user->imagePath(), QStringLiteral("DefaultHeadImage"));
    m_defriendTimeLabel->setText(QStringLiteral("拉黑时间:  %1").arg(setAddTime(user->defriendTime())));
}

void KTDefriendLiseCell::layoutSubviews()
{
    KTBaseTableViewCell::layoutSubviews();
    const double w = KTStyle::W();
    m_cavtarImageView->setFrame(QRectF(10, 15, 55, 55));
    // The two lines meet without a gap: the name covers 25 to 45 and the time 45 to 65, beside an
    // avatar that covers 15 to 70.
    m_nickNameLabel->setFrame(QRectF(70, 25, w - 73, 20));
    m_defriendTimeLabel->setFrame(QRectF(70, 45, w - 73, 20));
    const double h = contentView()->frame().height();
    // The line spans the content view's own width, while the labels are measured from
    // KTStyle::W(). At the row height of 85 it lies at 84.
    m_bottomLineView->setFrame(QRectF(0, h - 1, contentView()->frame().width(), 1));
}
