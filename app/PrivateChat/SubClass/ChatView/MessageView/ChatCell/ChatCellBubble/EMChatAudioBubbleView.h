#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatBaseBubbleView.h"
#include "kit/ui/Forward.h"
#include "kit/ui/Image.h"

// A voice message: its seconds, a speaker that animates while it plays, and a red dot
// on a received one not played yet.
class EMChatAudioBubbleView : public EMChatBaseBubbleView {
    Q_OBJECT
public:
    explicit EMChatAudioBubbleView(QWidget* parent = nullptr);

    void setModel(const MessageModelPtr& model) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;
    static double heightForBubbleWithObject(const MessageModelPtr& model);
    void layoutSubviews() override;
    void bubbleViewPressed(kit::TapGestureRecognizer* recognizer) override;

    void startAudioAnimation();
    void stopAudioAnimation();

    kit::ImageView* animationImageView() const { return m_animationImageView; }
    kit::Label* timeLabel() const { return m_timeLabel; }
    kit::ImageView* isReadView() const { return m_isReadView; }

signals:
    void voiceTapped(const MessageModelPtr& model);

private:
    kit::ImageView* m_animationImageView;
    kit::Label* m_timeLabel;
    kit::ImageView* m_isReadView;
    QList<kit::Image> m_senderAnimationImages;
    QList<kit::Image> m_recevierAnimationImages;
};
