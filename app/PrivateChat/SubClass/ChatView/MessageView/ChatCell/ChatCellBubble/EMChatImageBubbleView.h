#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatBaseBubbleView.h"

// A picture message, its longer side always 120 points.
class EMChatImageBubbleView : public EMChatBaseBubbleView {
    Q_OBJECT
public:
    explicit EMChatImageBubbleView(QWidget* parent = nullptr);

    kit::ImageView* imageView() const { return m_imageView; }

    void setModel(const MessageModelPtr& model) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;
    static double heightForBubbleWithObject(const MessageModelPtr& model);
    void layoutSubviews() override;
    void bubbleViewPressed(kit::TapGestureRecognizer* recognizer) override;

    // The picture's size as shown, from the model's picture size.
    static QSizeF shownSize(const MessageModelPtr& model);

signals:
    // The picture, also of a video bubble, which is a kind of image bubble.
    void imageTapped(const MessageModelPtr& model);

private:
    kit::ImageView* m_imageView;
};
