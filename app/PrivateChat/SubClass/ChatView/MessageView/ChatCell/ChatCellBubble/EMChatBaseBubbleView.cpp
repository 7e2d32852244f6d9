/*
 * Gives the message bubbles their background picture and one tap recognizer that leads to a
 * virtual handler. The model has to be set before sizeToFit, because subclasses measure the stored
 * model in sizeThatFits. Overrides of setModel call this one first, since it stores what isSender
 * reads.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatBaseBubbleView.h"
#include "PrivateChat/SubClass/ChatView/KTChatViewResources.h"

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

EMChatBaseBubbleView::EMChatBaseBubbleView(QWidget* parent) : kit::View(parent)
{
    KTChatViewResources::load();
    setBackgroundColor(Qt::transparent);
    m_backImageView = new kit::ImageView(bounds(), this);
    m_backImageView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto* tap = new kit::TapGestureRecognizer;
    // bubbleViewPressed is virtual, so this single registration reaches a subclass's override.
    tap->addTarget(this, &EMChatBaseBubbleView::bubbleViewPressed);
    kit::addGestureRecognizer(this, tap);
}

void EMChatBaseBubbleView::setModel(const MessageModelPtr& model)
{
    // Stored first because isSender() reads m_model. A null model counts as received and gets the
    // left bubble.
    m_model = model;
    if (isSender())
        m_backImageView->setImage(kit::Image::named(QStringLiteral("bubbleright")).stretchableImage(15, 30));
    else
        m_backImageView->setImage(kit::Image::named(QStringLiteral("bubbleleft")).stretchableImage(30, 30));
}

kit::Label* EMChatBaseBubbleView::clearLabel(QWidget* parent, const QFont& font)
{
    auto* label = new kit::Label(parent);
    label->setFont(font);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

void EMChatBaseBubbleView::bubbleViewPressed(kit::TapGestureRecognizer*)
{
    emit bubbleTapped(m_model);
}

double EMChatBaseBubbleView::heightForBubbleWithObject(const MessageModelPtr&)
{
    return 30;
}

QSizeF EMChatBaseBubbleView::sizeThatFits(const QSizeF& size) const
{
    return size;
}

void EMChatBaseBubbleView::sizeToFit()
{
    // The origin is kept; the cell's layout sets it later.
    QRectF f = frame();
    f.setSize(sizeThatFits(f.size()));
    setFrame(f);
}
