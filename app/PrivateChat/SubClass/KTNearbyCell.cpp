/*
 * Builds a row once and refills it for each person it is reused for. The constructor creates and
 * styles the views, setDataForCell writes a record into them, and layoutSubviews places them from
 * the screen width. Since the views outlive a single record, each fill has to overwrite whatever
 * the last person left. A long press goes out through the delegate together with the row's index
 * path.
 */
#include "PrivateChat/SubClass/KTNearbyCell.h"

#include "Common/KTStyle.h"
#include "PrivateChat/BaseClass/KTPeopleTime.h"
#include "PrivateChat/SubClass/KTFollowRowViews.h"
#include "PrivateChat/SubClass/KTNearbyModel.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

KTNearbyCell::KTNearbyCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTBaseTableViewCell(style, reuseIdentifier, parent)
{
    m_cavtarImageView = new kit::ImageView;
    // Half of the 55-point side given in layoutSubviews, which makes the avatar round.
    m_cavtarImageView->setCornerRadius(27.5);
    m_cavtarImageView->setMasksToBounds(true);
    m_nickNameLabel = new kit::Label;
    m_nickNameLabel->setObjectName(QStringLiteral("nickNameLabel"));
    m_nickNameLabel->setTextColor(KTStyle::nameGrey());
    m_nickNameLabel->setFont(KTStyle::nameFont());
    m_sexLabel = new kit::Label;
    m_sexLabel->setObjectName(QStringLiteral("sexLabel"));
    m_sexLabel->setCornerRadius(3);
    m_sexLabel->setMasksToBounds(true);
    m_constellationLabel = new kit::Label;
    m_constellationLabel->setObjectName(QStringLiteral("constellationLabel"));
    m_constellationLabel->setBackgroundColor(KTStyle::green());
    m_constellationLabel->setCornerRadius(3);
    m_constellationLabel->setMasksToBounds(true);
    m_constellationLabel->setTextColor(kit::Color::whiteColor());
    m_constellationLabel->setFont(KTStyle::smallFont());
    m_constellationLabel->setTextAlignment(kit::TextAlignment::Center);
    m_signNameLabel = new kit::Label;
    m_signNameLabel->setObjectName(QStringLiteral("signNameLabel"));
    m_signNameLabel->setTextColor(KTStyle::detailGrey());
    m_signNameLabel->setFont(KTStyle::captionFont());
    m_distanceAndaddTimeLabel = new kit::Label;
    m_distanceAndaddTimeLabel->setObjectName(QStringLiteral("distanceAndaddTimeLabel"));
    m_distanceAndaddTimeLabel->setTextColor(KTStyle::detailGrey());
    m_distanceAndaddTimeLabel->setFont(KTStyle::smallFont());
    m_distanceAndaddTimeLabel->setTextAlignment(kit::TextAlignment::Right);
    // The icon and the age are children of the sex badge, so they move with it and their frames
    // count from its corner.
    m_sexImageView = new kit::ImageView(m_sexLabel);
    m_ageLabel = new kit::Label(m_sexLabel);
    m_ageLabel->setObjectName(QStringLiteral("ageLabel"));
    m_ageLabel->setFont(KTStyle::smallFont());
    m_ageLabel->setTextAlignment(kit::TextAlignment::Center);
    m_ageLabel->setTextColor(kit::Color::whiteColor());
    for (kit::View* view :
         {static_cast<kit::View*>(m_cavtarImageView), static_cast<kit::View*>(m_nickNameLabel),
          static_cast<kit::View*>(m_sexLabel), static_cast<kit::View*>(m_constellationLabel),
          static_cast<kit::View*>(m_signNameLabel), static_cast<kit::View*>(m_distanceAndaddTimeLabel)})
        contentView()->addSubview(view);
    m_bottomLineView = new kit::View(contentView());
    m_bottomLineView->setBackgroundColor(KTStyle::rowLineGrey());
    // The second callback uses the delegate and the index path without checking, so it relies on
    // the first having found both. They are read at press time, which lets them be set after
    // construction.
    addRowLongPress([this] { return m_delegate.get() && m_indexPath.has_value(); },
                    [this] { m_delegate->cellImageViewLongPressAtIndexPath(*m_indexPath); });
}

QString KTNearbyCell::setAddTime(const QJsonValue& time)
{
    return KTPeopleRelativeTime(time);
}

void KTNearbyCell::setDataForCell(const KTBaseModelPtr& data)
{
    KTBaseTableViewCell::setDataForCell(data);
    // Null data or a record of another type ends the fill here, and the row keeps the texts and
    // images it had.
    const auto* person = dynamic_cast<const KTNearbyModel*>(data.get());
    if (!person)
        return;
    QString name = person->nickName();
    // An empty name shows the user id from its fifteenth character on (nothing for a
    // shorter id).
    if (!name.isNull() && name.isEmpty())
        name = person->buddyUUID().mid(14);
    m_nickNameLabel->setText(name);
    m_signNameLabel->setText(person->signName());
    m_constellationLabel->setText(person->constellation());
    m_ageLabel->setText(QString::number(person->age()));
    // A sex outside 1 and 2 looks like "not given", so a reused row never keeps the
    // badge of the person it showed before.
    switch (person->sex()) {
        case 2:
            m_sexLabel->setBackgroundColor(KTStyle::pink());
            m_sexImageView->setImage(kit::Image::named(QStringLiteral("HotMessageFemale")));
            break;
        case 1:
            m_sexLabel->setBackgroundColor(KTStyle::blue());
            m_sexImageView->setImage(kit::Image::named(QStringLiteral("HotMessageMan")));
            break;
        default:
            m_sexLabel->setBackgroundColor(KTStyle::lightOrange());
            m_sexImageView->setImage(kit::Image::named(QStringLiteral("MessagePrivary")));
            break;
    }
    // Both texts go in with one arg call, so a percent mark followed by a digit inside the
    // distance text is not taken for a placeholder. The result reads as distance, bar, time.
    m_distanceAndaddTimeLabel->setText(
        QStringLiteral("%1|%2").arg(KTBaseModel::described(person->distance()), person->addtime()));
    KTShowAvatar(m_cavtarImageView, person->imagePath(), QStringLiteral("DefaultHeadImage"));
}

void KTNearbyCell::layoutSubviews()
{
    KTBaseTableViewCell::layoutSubviews();
    const double w = KTStyle::W();
    m_cavtarImageView->setFrame(QRectF(10, 15, 55, 55));
    // The text column starts at x 70, 5 points after the avatar's right edge at 65. Its three
    // lines, each 20 high, start at y 15, 35 and 55 and so end at 75.
    m_nickNameLabel->setFrame(QRectF(70, 15, w - 173, 20));
    m_sexLabel->setFrame(QRectF(70, 35, 40, 20));
    m_constellationLabel->setFrame(QRectF(120, 35, 50, 20));
    m_signNameLabel->setFrame(QRectF(70, 55, w - 75, 20));
    // Ends 10 points before the right edge: with a width of 375 it runs from x 245 to 365.
    m_distanceAndaddTimeLabel->setFrame(QRectF(w - 130, 20, 120, 20));
    // Within the 40 by 20 badge the icon covers x 4 to 16 and the age 20 to 37.
    m_sexImageView->setFrame(QRectF(4, 4, 12, 12));
    m_ageLabel->setFrame(QRectF(20, 3, 17, 14));
    m_bottomLineView->setFrame(
        QRectF(0, contentView()->frame().height() - 1, contentView()->frame().width(), 1));
}
