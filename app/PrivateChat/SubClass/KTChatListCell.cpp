#include "PrivateChat/SubClass/KTChatListCell.h"

#include "Common/KTStyle.h"
#include "PrivateChat/BaseClass/KTPeopleTime.h"
#include "PrivateChat/Common/NSDate+Category.h"
#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "PrivateChat/SubClass/KTChatListModel.h"
#include "PrivateChat/SubClass/KTFollowRowViews.h"
#include "kit/core/Value.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {

// The draft mark "[草稿]" is four characters; a shorter text is coloured whole.
constexpr int kDraftMarkLength = 4;

}  // namespace

KTChatListCell::KTChatListCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTBaseTableViewCell(style, reuseIdentifier, parent)
{
    kit::View* content = contentView();
    cavarImageView = new kit::ImageView(content);
    cavarImageView->setObjectName(QStringLiteral("cavarImageView"));
    cavarImageView->setCornerRadius(25);
    cavarImageView->setMasksToBounds(true);

    titleLabel = new kit::Label(content);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFont(KTStyle::nameFont());

    detailMsgLabel = new kit::Label(content);
    detailMsgLabel->setObjectName(QStringLiteral("detailMsgLabel"));
    detailMsgLabel->setFont(KTStyle::smallFont());
    detailMsgLabel->setTextColor(KTStyle::detailGrey());

    timeLabel = new kit::Label(content);
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    timeLabel->setFont(KTStyle::chatListTimeFont());
    timeLabel->setTextColor(KTStyle::detailGrey());

    unreadCountLabel = new kit::Label(content);
    unreadCountLabel->setObjectName(QStringLiteral("unreadCountLabel"));
    unreadCountLabel->setFont(KTStyle::chatListBadgeFont());
    unreadCountLabel->setTextColor(kit::Color::whiteColor());
    unreadCountLabel->setTextAlignment(kit::TextAlignment::Center);
    unreadCountLabel->setCornerRadius(10);
    unreadCountLabel->setMasksToBounds(true);
    unreadCountLabel->setBackgroundColor(kit::Color::systemRed());

    const KTFollowBadge badge = KTFollowBadge::build(content, 8);
    followLabel = badge.label;
    followImageView = badge.image;
    detailFollow = badge.detail;

    bottomLineView = new kit::View(content);
    bottomLineView->setObjectName(QStringLiteral("bottomLineView"));
    bottomLineView->setBackgroundColor(KTStyle::rowLineGrey());
}

void KTChatListCell::layoutSubviews()
{
    KTBaseTableViewCell::layoutSubviews();
    const double w = KTStyle::W();
    const QRectF avatar(10, 15, 50, 50);
    cavarImageView->setFrame(avatar);
    unreadCountLabel->setFrame(QRectF(avatar.x() + 3 + 50 - 20, avatar.y() - 3, 20, 20));
    const QRectF name(avatar.x() + 50 + 10, avatar.y(), w - 140, 20);
    titleLabel->setFrame(name);
    const QRectF message(name.x(), name.y() + 20 + 3, w - 80, 18);
    detailMsgLabel->setFrame(message);
    timeLabel->setFrame(QRectF(message.x(), message.y() + 20 - 2, 100, 18));
    KTFollowBadge{followLabel, followImageView, detailFollow}.layout(
        QRectF(w - 60 - 10, avatar.y() - 7, 60, 25));
    const QRectF bounds = contentView()->frame();
    bottomLineView->setFrame(QRectF(0, bounds.height() - 1, bounds.width(), 1));
}

void KTChatListCell::setDataForCell(const KTBaseModelPtr& data)
{
    KTBaseTableViewCell::setDataForCell(data);
    const auto* row = dynamic_cast<const KTChatListModel*>(data.get());
    if (!row)
        return;
    titleLabel->setText(row->nickName());

    if (KTChatMemento::drafts().contains(row->imcloudid())) {
        kit::AttributedText text(row->detailMsg());
        text.addColor(0, kDraftMarkLength, kit::Color::systemRed());
        detailMsgLabel->setAttributedText(text);
    } else {
        detailMsgLabel->setText(row->detailMsg());
    }

    timeLabel->setText(NSDateCategory::formattedTimeFromTimeInterval(kit::integerValue(row->time())));

    KTFollowBadge{followLabel, followImageView, detailFollow}.show(row->followStatus());

    const qint64 unread = row->unreadCount();
    unreadCountLabel->setHidden(unread <= 0);
    if (unread > 0) {
        unreadCountLabel->setFont(KTStyle::unreadBadgeFont(unread));
        unreadCountLabel->setText(unread >= 100 ? QStringLiteral("99+") : QString::number(unread));
    }

    KTShowAvatar(cavarImageView, row->imagePath(), QStringLiteral("DefaultHeadImage"));
}

void KTChatListCell::setSelected(bool selected, bool animated)
{
    KTBaseTableViewCell::setSelected(selected, animated);
    keepBadgeRed();
}

void KTChatListCell::setHighlighted(bool highlighted, bool animated)
{
    KTBaseTableViewCell::setHighlighted(highlighted, animated);
    keepBadgeRed();
}

void KTChatListCell::keepBadgeRed()
{
    if (!unreadCountLabel->isHidden())
        unreadCountLabel->setBackgroundColor(kit::Color::systemRed());
}

QString KTChatListCell::setAddTime(const QString& addTime)
{
    return KTPeopleRelativeTime(QJsonValue(addTime));
}
