/*
 * Presents a message's address on a picture and reports a tap on it with the model. setModel has
 * to come before sizing, which measures the stored model's address, and layoutSubviews then
 * divides the resulting bounds.
 */
#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatBaseBubbleView.h"
#include "kit/ui/Forward.h"

// A shared location: a small map picture with the address over its lower edge.
class EMChatLocationBubbleView : public EMChatBaseBubbleView {
    Q_OBJECT
public:
    explicit EMChatLocationBubbleView(QWidget* parent = nullptr);

    kit::ImageView* locationImageView() const { return m_locationImageView; }
    kit::Label* addressLabel() const { return m_addressLabel; }

    void setModel(const MessageModelPtr& model) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;
    // Hides the base's static function instead of overriding it, so a caller must name this class.
    static double heightForBubbleWithObject(const MessageModelPtr& model);
    void layoutSubviews() override;
    void bubbleViewPressed(kit::TapGestureRecognizer* recognizer) override;

signals:
    void locationTapped(const MessageModelPtr& model);

private:
    kit::ImageView* m_locationImageView;
    kit::Label* m_addressLabel;
};
