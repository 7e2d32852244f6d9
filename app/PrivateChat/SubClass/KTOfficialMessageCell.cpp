/*
 * Draws one official message as a date line above a rounded card with a title and, when the
 * message has them, a picture, a text and a link row. cardFor is the one place that measures:
 * rowHeight uses it to size the row before a cell exists, and setMessageModel uses it to place the
 * views, so a change to the measures must be made there and matched in the frames. The views are
 * made once per cell; frames, texts and visibility are set anew for each message.
 */
#include "PrivateChat/SubClass/KTOfficialMessageCell.h"

#include "Common/KTLoginResources.h"
#include "Common/KTPeopleResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Post/KTPostLayout.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

using KTPostLayout::kImageOptions;

// The card's inner width.
double innerWidth()
{
    // Both margins count twice: the card's distance from the screen edges and the content's
    // distance from the card edges.
    return KTStyle::W() - 2 * KTOfficialMessageCell::kLeftAndRightSpace -
           2 * KTOfficialMessageCell::kCellBGLeftAndRightSpace;
}

QFont textFont()
{
    return KTStyle::officialTextFont();
}

}  // namespace

// Adds up the card from top to bottom, without the date line above it. Parts that are missing keep
// height 0, so the frames built from the result collapse without special cases.
KTOfficialMessageCell::Card KTOfficialMessageCell::cardFor(const KTOfficialMessageModel& message)
{
    Card card;
    card.height = kTitleHeight;
    if (!message.imgUrlEmpty()) {
        // The picture has a fixed 3:1 shape whatever the real image is: an inner width of 300
        // gives a height of 100. The row height is therefore known before the image has loaded.
        card.pictureHeight = innerWidth() / 3;
        card.pictureGap = kImageAndContentSpaceHeight;
        card.height += card.pictureHeight + card.pictureGap;
    }
    if (!message.contentEmpty())
        card.textHeight = KTUtility::textHeightString(message.messageContent(), textFont(), innerWidth(),
                                                      false, 75 * kit::Screen::s());
    // This gap is added even when there is no text, so that the title or picture never touches the
    // card's end or the link row.
    card.height += card.textHeight + kImageAndContentSpaceHeight;
    // The link row is as high as the date line, and the extra 1 is the thin line above it.
    if (message.directType() != 0)
        card.height += kDateAndLookAtOnceHeight + 1;
    return card;
}

double KTOfficialMessageCell::rowHeight(const KTOfficialMessageModel& message)
{
    return kDateAndLookAtOnceHeight + cardFor(message).height;
}

KTOfficialMessageCell::KTOfficialMessageCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(kit::Color::clear());
    initSubViews();
}

// Creates the views without frames or data, since sizes depend on the message. All but the date
// are children of contentBG, so their frames count from the card's corner and the rounded corners
// clip them.
void KTOfficialMessageCell::initSubViews()
{
    KTPeopleResources::load();
    KTLoginResources::load();
    dateTime = new kit::Label(this);
    dateTime->setObjectName(QStringLiteral("dateTime"));
    dateTime->setFont(KTStyle::officialTextFont());
    dateTime->setTextColor(kit::Color::lightGray());
    dateTime->setBackgroundColor(kit::Color::clear());
    dateTime->setTextAlignment(kit::TextAlignment::Center);

    contentBG = new kit::View(this);
    contentBG->setObjectName(QStringLiteral("contentBG"));
    contentBG->setBackgroundColor(kit::Color::whiteColor());
    contentBG->setCornerRadius(10);
    contentBG->setMasksToBounds(true);
    contentBG->setBorderWidth(0.5);
    contentBG->setBorderColor(kit::Color::lightGray());

    title = new kit::Label(contentBG);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(KTStyle::officialTitleFont());
    title->setBackgroundColor(kit::Color::clear());
    title->setTextAlignment(kit::TextAlignment::Left);

    image = new kit::ImageView(contentBG);
    image->setObjectName(QStringLiteral("image"));
    image->setContentMode(kit::ContentMode::ScaleAspectFill);
    // Filling the frame at the image's own proportions makes one side overflow; clipping cuts it
    // off at the frame.
    image->setMasksToBounds(true);

    content = new kit::Label(contentBG);
    content->setObjectName(QStringLiteral("content"));
    content->setFont(textFont());
    content->setTextColor(kit::Color::lightGray());
    // No fixed number of lines: the frame height from cardFor sets the limit, and text that does
    // not fit ends in an ellipsis.
    content->setNumberOfLines(0);
    content->setLineBreakMode(kit::LineBreakMode::TruncatingTail);
    content->setTextAlignment(kit::TextAlignment::Left);

    middleLine = new kit::View(contentBG);
    middleLine->setObjectName(QStringLiteral("middleLine"));
    middleLine->setBackgroundColor(kit::Color::groupTableViewBackground());

    lookAtOnce = new kit::Label(contentBG);
    lookAtOnce->setObjectName(QStringLiteral("lookAtOnce"));
    lookAtOnce->setFont(KTStyle::officialTextFont());
    lookAtOnce->setTextColor(kit::Color::darkGray());
    lookAtOnce->setBackgroundColor(kit::Color::clear());
    lookAtOnce->setTextAlignment(kit::TextAlignment::Left);

    arrowImage = new kit::ImageView(contentBG);
    arrowImage->setObjectName(QStringLiteral("arrowImage"));
    arrowImage->setContentMode(kit::ContentMode::Right);
    arrowImage->setMasksToBounds(true);
}

// With null only the pointer is stored, and the views keep their last state. Otherwise everything
// is set, because a reused cell still carries the previous message.
void KTOfficialMessageCell::setMessageModel(const KTOfficialMessageModelPtr& message)
{
    m_messageModel = message;
    if (!message)
        return;
    const double w = KTStyle::W();
    const double iw = innerWidth();
    const Card card = cardFor(*message);

    dateTime->setFrame(QRectF(0, 0, w, kDateAndLookAtOnceHeight));
    dateTime->setText(message->addTime());

    // Set in both directions each time; a reused cell could otherwise keep a part hidden that this
    // message needs.
    image->setHidden(message->imgUrlEmpty());
    content->setHidden(message->contentEmpty());
    const bool links = message->directType() != 0;
    middleLine->setHidden(!links);
    lookAtOnce->setHidden(!links);
    arrowImage->setHidden(!links);

    contentBG->setFrame(
        QRectF(kLeftAndRightSpace, kDateAndLookAtOnceHeight, w - 2 * kLeftAndRightSpace, card.height));
    title->setFrame(QRectF(kCellBGLeftAndRightSpace, 0, iw, kTitleHeight));
    title->setText(message->title());
    image->setFrame(QRectF(kCellBGLeftAndRightSpace, kTitleHeight, iw, card.pictureHeight));
    // Asked for at twice the inner width, also when the picture is hidden.
    kit::WebCache::setImageWithURL(image, QUrl(kit::ImageLoader::sizedURL(message->imgUrl(), 2 * iw)),
                                   kit::Image::named(QStringLiteral("LoadingDefault")), kImageOptions);
    content->setFrame(QRectF(kCellBGLeftAndRightSpace, kTitleHeight + card.pictureHeight + card.pictureGap,
                             iw, card.textHeight));
    content->setText(message->messageContent());
    if (links) {
        // With both a picture and a text there are two gaps above the line, one after each. With
        // only one of them, or neither, there is a single gap.
        const double extra =
            !message->imgUrlEmpty() && !message->contentEmpty() ? kImageAndContentSpaceHeight : 0;
        const double y =
            kTitleHeight + card.pictureHeight + card.textHeight + kImageAndContentSpaceHeight + extra;
        middleLine->setFrame(QRectF(kCellBGLeftAndRightSpace, y, iw, 1));
        lookAtOnce->setFrame(
            QRectF(kCellBGLeftAndRightSpace, y + 1, iw - kArrowImageWidth, kDateAndLookAtOnceHeight));
        lookAtOnce->setText(QStringLiteral("立即查看"));
        // The arrow's right edge falls on the inner edge of the card. The label beside it is
        // shorter by the arrow's width, so the two do not overlap.
        arrowImage->setFrame(QRectF(iw + kCellBGLeftAndRightSpace - kArrowImageWidth, y + 1, kArrowImageWidth,
                                    kDateAndLookAtOnceHeight));
        arrowImage->setImage(kit::Image::named(QStringLiteral("EditMyInfoRightArrow")));
    }
}
