/*
 * Builds, fills and places the row of a system account. The constructor creates the avatar, two
 * labels and a bottom line once under the content view; setDataForCell() changes their contents
 * and layoutSubviews() their frames.
 */
#include "PrivateChat/SubClass/KTContactsSystemCell.h"

#include "Common/KTPeopleResources.h"
#include "Common/KTStyle.h"
#include "PrivateChat/SubClass/KTConstactsSystemModel.h"
#include "PrivateChat/SubClass/KTFollowRowViews.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

KTContactsSystemCell::KTContactsSystemCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTBaseTableViewCell(style, reuseIdentifier, parent)
{
    KTPeopleResources::load();
    m_cavarImageView = new kit::ImageView(contentView());
    // Half of the 55 by 55 frame set in layoutSubviews(), which makes the avatar a circle; masking
    // clips the picture to it. Change the two sizes together.
    m_cavarImageView->setCornerRadius(27.5);
    m_cavarImageView->setMasksToBounds(true);
    m_titleLabel = new kit::Label(contentView());
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextColor(KTStyle::nameGrey());
    m_titleLabel->setFont(KTStyle::nameFont());
    m_signLabel = new kit::Label(contentView());
    m_signLabel->setObjectName(QStringLiteral("signLabel"));
    m_signLabel->setTextColor(KTStyle::detailGrey());
    m_signLabel->setFont(KTStyle::smallFont());
    m_bottomLineView = new kit::View(contentView());
    m_bottomLineView->setBackgroundColor(KTStyle::rowLineGrey());
}

void KTContactsSystemCell::setDataForCell(const KTBaseModelPtr& data)
{
    KTBaseTableViewCell::setDataForCell(data);
    const auto* account = dynamic_cast<const KTConstactsSystemModel*>(data.get());
    // A null record or one of another type leaves the texts and avatar as they were.
    if (!account)
        return;
    m_titleLabel->setText(account->nickName());
    m_signLabel->setText(account->signName());
    KTShowAvatar(m_cavarImageView, account->imagePath(), QStringLiteral("SystemMessage"));
}

void KTContactsSystemCell::layoutSubviews()
{
    KTBaseTableViewCell::layoutSubviews();
    const double w = KTStyle::W();
    m_cavarImageView->setFrame(QRectF(10, 15, 55, 55));
    // Starts 5 past the avatar's right edge at 65 and ends 103 short of the width: at a width of
    // 375 it is 202 wide and ends at 272.
    m_titleLabel->setFrame(QRectF(70, 15, w - 173, 30));
    m_signLabel->setFrame(QRectF(70, 45, w - 80, 20));
    // The line takes the last unit of the row's height: in a row 80 high it lies at 79.
    m_bottomLineView->setFrame(QRectF(0, contentView()->frame().height() - 1, w, 1));
}
