#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/MessageModel.h"
#include "kit/ui/Forward.h"
#include "kit/ui/View.h"

#include <QFont>

// What a message shows inside its row, on the speech-bubble background that points to
// its sender: right for one's own messages, left for the peer's. A bubble never acts on a
// tap; it tells it with a signal of its kind that carries its model.
class EMChatBaseBubbleView : public kit::View {
    Q_OBJECT
public:
    explicit EMChatBaseBubbleView(QWidget* parent = nullptr);

    MessageModelPtr model() const { return m_model; }
    // Stores the model and sets the background; subclasses then fill their content.
    virtual void setModel(const MessageModelPtr& model);

    kit::ImageView* backImageView() const { return m_backImageView; }

    // The tap on the whole bubble.
    virtual void bubbleViewPressed(kit::TapGestureRecognizer* recognizer);

    // The bubble height that the row height is made from, from the model alone.
    static double heightForBubbleWithObject(const MessageModelPtr& model);

    // The size the cell gives the bubble for the current model.
    virtual QSizeF sizeThatFits(const QSizeF& size) const;
    void sizeToFit();

signals:
    // A tap on a bubble whose kind asks for nothing.
    void bubbleTapped(const MessageModelPtr& model);

protected:
    bool isSender() const { return m_model && m_model->isSender; }
    // A label for a bubble's words on `parent`, in `font`, clear so the bubble shows through.
    static kit::Label* clearLabel(QWidget* parent, const QFont& font);

private:
    MessageModelPtr m_model;
    kit::ImageView* m_backImageView;
};
