#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatImageBubbleView.h"
#include "kit/ui/Forward.h"

// A video message: the image bubble of its thumbnail with a play button in the middle.
class EMChatVideoBubbleView : public EMChatImageBubbleView {
    Q_OBJECT
public:
    explicit EMChatVideoBubbleView(QWidget* parent = nullptr);

    kit::Button* videoPlayButton() const { return m_videoPlayButton; }
    void layoutSubviews() override;
    void playVideoAction(kit::Button* sender);

signals:
    // The play button; the picture tells imageTapped.
    void videoTapped(const MessageModelPtr& model);

private:
    kit::Button* m_videoPlayButton;
};
