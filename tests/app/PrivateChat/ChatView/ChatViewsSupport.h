/*
 * Lets a cell test see which taps come out of a cell and with which model. A test builds a model
 * with chatModel, gives it to a cell and connects the cell through listen; each tap then lands in
 * the recorder's one ordered event list. The test reads the kinds with names and the model behind
 * an event with modelIn.
 */
#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatLocationBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatVideoBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "PrivateChat/SubClass/ChatView/MessageView/MessageModel.h"
#include "kit/messaging/Message.h"
#include "kit/ui/View.h"

#include <QList>
#include <QPair>
#include <QUrl>
#include <QVariantMap>

namespace kt::test {

// Stands in for the conversation above the cells: keeps every tap that a cell it
// listens to tells, in order, by kind, with the model under "message" (and a link's URL
// under "url").
class EventRecorder : public kit::View {
    Q_OBJECT
public:
    explicit EventRecorder(const QRectF& frame = QRectF(0, 0, 320, 568)) : kit::View(frame) {}
    void listen(EMChatViewCell* cell)
    {
        auto record = [this](const QString& name) {
            // The name is captured by value because the inner handler runs long after record has
            // returned.
            return [this, name](const MessageModelPtr& model) { append(name, model); };
        };
        connect(cell, &EMChatViewBaseCell::avatarTapped, this, record(QStringLiteral("avatar")));
        connect(cell, &EMChatViewCell::resendTapped, this, record(QStringLiteral("resend")));
        EMChatBaseBubbleView* bubble = cell->bubbleView();
        // Without a bubble only the avatar and resend taps are connected.
        if (!bubble)
            return;
        connect(bubble, &EMChatBaseBubbleView::bubbleTapped, this, record(QStringLiteral("bubble")));
        if (auto* text = qobject_cast<EMChatTextBubbleView*>(bubble))
            connect(text, &EMChatTextBubbleView::linkTapped, this,
                    [this](const QUrl& url, const MessageModelPtr& model) {
                        append(QStringLiteral("link"), model, {{QStringLiteral("url"), url}});
                    });
        if (auto* voice = qobject_cast<EMChatAudioBubbleView*>(bubble))
            connect(voice, &EMChatAudioBubbleView::voiceTapped, this, record(QStringLiteral("voice")));
        // A video bubble passes this cast as well as the next one, so it can report "image" for
        // its picture and "video" for its play button.
        if (auto* image = qobject_cast<EMChatImageBubbleView*>(bubble))
            connect(image, &EMChatImageBubbleView::imageTapped, this, record(QStringLiteral("image")));
        if (auto* video = qobject_cast<EMChatVideoBubbleView*>(bubble))
            connect(video, &EMChatVideoBubbleView::videoTapped, this, record(QStringLiteral("video")));
        if (auto* location = qobject_cast<EMChatLocationBubbleView*>(bubble))
            connect(location, &EMChatLocationBubbleView::locationTapped, this,
                    record(QStringLiteral("location")));
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto& e : events)
            out << e.first;
        return out;
    }
    QList<QPair<QString, QVariantMap>> events;

private:
    void append(const QString& name, const MessageModelPtr& model, QVariantMap info = {})
    {
        // The model goes in last, so it would replace an entry of the same name in info.
        info.insert(QStringLiteral("message"), QVariant::fromValue(model));
        events.append({name, info});
    }
};

// A model of one kind as the conversation screen fills it, over a library message in the
// given delivery state.
inline MessageModelPtr chatModel(int type, bool own, qint64 messageType = 0,
                                 kit::MessageDeliveryState state = kit::MessageDeliveryState::Delivered)
{
    auto model = std::make_shared<MessageModel>();
    model->type = type;
    model->isSender = own;
    model->messageType = messageType;
    // The library message is a text with an empty body for each type. A test that needs content,
    // an address or a length sets it on the model.
    model->message = kit::Message::text(QStringLiteral("kt_bob"), QString());
    model->message->setDeliveryState(state);
    model->nickName = own ? QStringLiteral("我") : QStringLiteral("小明");
    return model;
}

inline MessageModel* modelIn(const QVariantMap& info)
{
    // The shared pointer made here is a temporary, so the result is valid only while the event or
    // another owner keeps the model. An event without a model gives null.
    return info.value(QStringLiteral("message")).value<MessageModelPtr>().get();
}

}  // namespace kt::test
