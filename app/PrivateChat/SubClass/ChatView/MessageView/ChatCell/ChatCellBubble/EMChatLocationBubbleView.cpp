/*
 * Shows a location message as one fixed preview picture with the model's address laid over it. The
 * height is constant, so the row height does not depend on the address, while the width follows
 * the measured address between two limits. layoutSubviews takes off the margins that sizeThatFits
 * added.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatLocationBubbleView.h"

#include "Common/KTStyle.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {
constexpr double kPictureSide = 95;
constexpr double kAddressMaxWidth = 130;
constexpr double kAddressHeight = 25;
}  // namespace

EMChatLocationBubbleView::EMChatLocationBubbleView(QWidget* parent) : EMChatBaseBubbleView(parent)
{
    m_locationImageView = new kit::ImageView(QRectF(0, 0, kPictureSide, kPictureSide), this);
    // The label is a child of the picture, so its frame is in the picture's coordinates and moves
    // with it.
    m_addressLabel = clearLabel(m_locationImageView, KTStyle::chatAddressFont());
    m_addressLabel->setTextColor(Qt::white);
    m_addressLabel->setNumberOfLines(0);
}

void EMChatLocationBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatBaseBubbleView::setModel(model);
    m_locationImageView->setImage(
        kit::Image::named(QStringLiteral("chat_location_preview")).stretchableImage(10, 10));
    m_addressLabel->setText(model ? model->address : QString());
}

QSizeF EMChatLocationBubbleView::sizeThatFits(const QSizeF&) const
{
    kit::TextLayoutOptions options;
    options.width = kAddressMaxWidth;
    options.maxHeight = kAddressHeight;
    options.lineBreakMode = kit::LineBreakMode::CharWrapping;
    const QSizeF measured =
        kit::TextLayout(model() ? model()->address : QString(), KTStyle::chatAddressFont(), options).size();
    // The picture's width stays between 95 and 130 before the margins are added: an address 60
    // wide gives 95 + 30 = 125, one 110 wide gives 140, and the widest gives 160.
    return {std::max(kPictureSide, std::min(measured.width(), kAddressMaxWidth)) + 30,
            heightForBubbleWithObject(model())};
}

double EMChatLocationBubbleView::heightForBubbleWithObject(const MessageModelPtr&)
{
    return kPictureSide + 20;
}

void EMChatLocationBubbleView::layoutSubviews()
{
    const QRectF b = bounds();
    m_locationImageView->setFrame(QRectF(isSender() ? 10 : 20, 10, b.width() - 30, b.height() - 20));
    // Read after the picture's new frame is set, because the address strip is placed from its
    // height and ends 5 points above the lower edge.
    const QRectF picture = m_locationImageView->bounds();
    m_addressLabel->setFrame(QRectF(5, picture.height() - 30, picture.width() - 10, kAddressHeight));
}

void EMChatLocationBubbleView::bubbleViewPressed(kit::TapGestureRecognizer*)
{
    emit locationTapped(model());
}
