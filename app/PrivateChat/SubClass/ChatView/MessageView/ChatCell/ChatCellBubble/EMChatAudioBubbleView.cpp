/*
 * Shows a voice message as a speaker picture, a duration and, for received messages, an unread
 * dot. Setting the model chooses the picture set for the message's direction and starts or stops
 * the animation; layout then places the parts from the right edge for a sent message and from the
 * left for a received one. A tap is only reported through a signal, and playback is left to
 * whoever receives it.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"

#include "Common/KTStyle.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {
constexpr double kAnimationSize = 25;
constexpr double kTimeWidth = 30;
constexpr double kTimeHeight = 15;
constexpr double kDotSize = 10;
// 10 + 25 + 10 from the right edge.
constexpr double kSenderAnimationInset = 45;
}  // namespace

EMChatAudioBubbleView::EMChatAudioBubbleView(QWidget* parent) : EMChatBaseBubbleView(parent)
{
    m_animationImageView = new kit::ImageView(QRectF(0, 0, kAnimationSize, kAnimationSize), this);
    m_animationImageView->setAnimationDuration(1);
    m_timeLabel = clearLabel(this, KTStyle::chatVoiceTimeFont());
    m_timeLabel->setFrame(QRectF(0, 0, kTimeWidth, kTimeHeight));
    m_timeLabel->setTextColor(KTStyle::chatGrey());
    m_timeLabel->setTextAlignment(kit::TextAlignment::Center);
    m_isReadView = new kit::ImageView(QRectF(0, 0, kDotSize, kDotSize), this);
    m_isReadView->setBackgroundColor(Qt::red);
    m_isReadView->setCornerRadius(kDotSize / 2);
    m_isReadView->setClipsToBounds(true);
    for (int i = 1; i <= 4; ++i) {
        m_senderAnimationImages << kit::Image::named(QStringLiteral("ease_chat_sender_audio_0%1").arg(i));
        m_recevierAnimationImages << kit::Image::named(QStringLiteral("ease_chat_receiver_audio_0%1").arg(i));
    }
}

void EMChatAudioBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatBaseBubbleView::setModel(model);
    if (!model)
        return;
    if (model->time != 0)
        m_timeLabel->setText(QStringLiteral("%1'").arg(model->time));
    if (model->isSender) {
        m_isReadView->setHidden(true);
        // The last picture of the set is the still one, shown while the animation is not running.
        m_animationImageView->setImage(m_senderAnimationImages.last());
        m_animationImageView->setAnimationImages(m_senderAnimationImages);
    } else {
        // The dot marks a received message that has not been played yet; sent messages never show
        // it.
        m_isReadView->setHidden(model->isPlayed);
        m_animationImageView->setImage(m_recevierAnimationImages.last());
        m_animationImageView->setAnimationImages(m_recevierAnimationImages);
    }
    // Comes after the picture set is chosen, so the animation starts with the pictures for this
    // message's direction.
    if (model->isPlaying)
        startAudioAnimation();
    else
        stopAudioAnimation();
}

QSizeF EMChatAudioBubbleView::sizeThatFits(const QSizeF&) const
{
    return {90, heightForBubbleWithObject(model())};
}

double EMChatAudioBubbleView::heightForBubbleWithObject(const MessageModelPtr&)
{
    // The model does not matter: the taller part, the 25-point picture, plus 20 gives 45 for every
    // voice message.
    return std::max(kAnimationSize, kTimeHeight) + 20;
}

void EMChatAudioBubbleView::layoutSubviews()
{
    const QRectF b = bounds();
    // Both parts are centred on one line: in a bubble 45 high the picture starts at 10 and the
    // shorter time label at 15.
    const double animationY = (b.height() - kAnimationSize) / 2;
    const double timeY = animationY + (kAnimationSize - kTimeHeight) / 2;
    if (isSender()) {
        // In a bubble 90 wide the picture spans 45 to 70 and the time 10 to 40, a gap of 5 between
        // them.
        const double x = b.width() - kSenderAnimationInset;
        m_animationImageView->setFrame(QRectF(x, animationY, kAnimationSize, kAnimationSize));
        m_timeLabel->setFrame(QRectF(x - 35, timeY, kTimeWidth, kTimeHeight));
    } else {
        m_animationImageView->setImage(m_recevierAnimationImages.last());
        const double x = 20;
        m_animationImageView->setFrame(QRectF(x, animationY, kAnimationSize, kAnimationSize));
        const double timeX = x + kAnimationSize + 15;
        m_timeLabel->setFrame(QRectF(timeX, timeY, kTimeWidth, kTimeHeight));
        // The dot straddles the top right corner of the time label's column: with the time at 60
        // to 90 it spans 85 to 95, and its upper half lies above the bubble's top edge.
        m_isReadView->setFrame(QRectF(timeX + kTimeWidth - 5, -5, kDotSize, kDotSize));
    }
}

void EMChatAudioBubbleView::bubbleViewPressed(kit::TapGestureRecognizer*)
{
    emit voiceTapped(model());
}

void EMChatAudioBubbleView::startAudioAnimation()
{
    m_animationImageView->startAnimating();
}

void EMChatAudioBubbleView::stopAudioAnimation()
{
    m_animationImageView->stopAnimating();
}
