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
#include "kit/ui/Screen.h"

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
    timeLabel->setFont(kit::Screen::font(9, 10));
    timeLabel->setTextColor(KTStyle::detailGrey());

    unreadCountLabel = new kit::Label(content);
    unreadCountLabel->setObjectName(QStringLiteral("unreadCountLabel"));
    unreadCountLabel->setFont(kit::Screen::font(10, 11));
    unreadCountLabel->setTextColor(kit::Color::whiteColor());
    unreadCountLabel->setTextAlignment(kit::TextAlignment::Center);
    unreadCountLabel->setCornerRadius(10);
    unreadCountLabel->setMasksToBounds(true);
    unreadCountLabel->setBackgroundColor(kit::Color::systemRed());

    followLabel = new kit::Label(content);
    followLabel->setObjectName(QStringLiteral("followLabel"));
    followLabel->setBackgroundColor(kit::Color::whiteColor());
    followLabel->setCornerRadius(8);
    followLabel->setMasksToBounds(true);
    followLabel->setBorderWidth(1);
    followLabel->setBorderColor(KTStyle::detailGrey());
    followImageView = new kit::ImageView(followLabel);
    followImageView->setObjectName(QStringLiteral("followImageView"));
    detailFollow = new kit::Label(followLabel);
    detailFollow->setObjectName(QStringLiteral("detailFollow"));
    detailFollow->setFont(KTStyle::smallFont());
    detailFollow->setTextColor(KTStyle::detailGrey());
    detailFollow->setText(QStringLiteral("关注"));
    detailFollow->setTextAlignment(kit::TextAlignment::Center);

    bottomLineView = new kit::View(content);
    bottomLineView->setObjectName(QStringLiteral("bottomLineView"));
    bottomLineView->setBackgroundColor(KTStyle::rowLineGrey());
}

void KTChatListCell::layoutSubviews()
{
    KTBaseTableViewCell::layoutSubviews();
    const double w = KTScreenWidth();
    const QRectF avatar(10, 15, 50, 50);
    cavarImageView->setFrame(avatar);
    unreadCountLabel->setFrame(QRectF(avatar.x() + 3 + 50 - 20, avatar.y() - 3, 20, 20));
    const QRectF name(avatar.x() + 50 + 10, avatar.y(), w - 140, 20);
    titleLabel->setFrame(name);
    const QRectF message(name.x(), name.y() + 20 + 3, w - 80, 18);
    detailMsgLabel->setFrame(message);
    timeLabel->setFrame(QRectF(message.x(), message.y() + 20 - 2, 100, 18));
    followLabel->setFrame(QRectF(w - 60 - 10, avatar.y() - 7, 60, 25));
    followImageView->setFrame(QRectF(8, 8, 10, 10));
    detailFollow->setFrame(QRectF(18, 5, 40, 16));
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

    const int follow = row->followStatus();
    followLabel->setHidden(follow != 1 && follow != 3);
    if (follow == 1 || follow == 3)
        followImageView->setImage(
            kit::Image::named(follow == 3 ? QStringLiteral("huguan") : QStringLiteral("OK")));

    const qint64 unread = row->unreadCount();
    unreadCountLabel->setHidden(unread <= 0);
    if (unread > 0) {
        const double size = unread == 9 || unread >= 99 ? 10 : unread < 9 ? 13 : 12;
        unreadCountLabel->setFont(kit::Font::systemFontOfSize(size));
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
