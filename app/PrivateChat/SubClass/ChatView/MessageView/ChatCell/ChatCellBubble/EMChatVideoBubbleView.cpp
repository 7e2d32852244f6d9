/*
 * Lays a play button over the image bubble, which gives two tap paths: the button emits
 * videoTapped, while the picture keeps the inherited imageTapped.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatVideoBubbleView.h"

#include "kit/ui/Button.h"

EMChatVideoBubbleView::EMChatVideoBubbleView(QWidget* parent) : EMChatImageBubbleView(parent)
{
    m_videoPlayButton = kit::Button::buttonWithType(kit::Button::Custom, this);
    m_videoPlayButton->setBackgroundImage(kit::Image::named(QStringLiteral("chat_video_play.png")));
    m_videoPlayButton->addTarget(this, &EMChatVideoBubbleView::playVideoAction,
                                 kit::ControlEventTouchUpInside);
}

void EMChatVideoBubbleView::layoutSubviews()
{
    EMChatImageBubbleView::layoutSubviews();
    const QRectF b = bounds();
    // Centred on the whole bubble; the picture's own middle lies 5 points to one side because its
    // margins differ.
    m_videoPlayButton->setFrame(QRectF(b.width() / 2 - 25, b.height() / 2 - 25, 50, 50));
}

void EMChatVideoBubbleView::playVideoAction(kit::Button*)
{
    emit videoTapped(model());
}
