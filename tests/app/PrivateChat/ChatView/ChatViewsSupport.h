#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/MessageModel.h"
#include "kit/messaging/Message.h"
#include "kit/ui/View.h"

#include <QList>
#include <QPair>
#include <QVariantMap>

namespace kt::test {

// Stands in for the conversation screen above the cells: keeps every router event that
// reaches it, in order.
class EventRecorder : public kit::View {
    Q_OBJECT
public:
    explicit EventRecorder(const QRectF& frame = QRectF(0, 0, 320, 568)) : kit::View(frame) {}
    void routerEvent(const QString& name, const QVariantMap& userInfo) override
    {
        events.append({name, userInfo});
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto& e : events)
            out << e.first;
        return out;
    }
    QList<QPair<QString, QVariantMap>> events;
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
    model->message = kit::Message::text(QStringLiteral("kt_bob"), QString());
    model->message->setDeliveryState(state);
    model->nickName = own ? QStringLiteral("我") : QStringLiteral("小明");
    return model;
}

inline MessageModel* modelIn(const QVariantMap& info)
{
    return info.value(QStringLiteral("message")).value<MessageModelPtr>().get();
}

}  // namespace kt::test
