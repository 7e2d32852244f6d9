#include "PrivateChat/SubClass/Call/KTCallRecord.h"

#include "kit/core/NotificationCenter.h"
#include "kit/messaging/Message.h"

const char* KTCallRecord::endedKey(kit::CallStatusChangedReason reason, int talkedSeconds)
{
    if (talkedSeconds > 0)
        return "call.over";
    switch (reason) {
        case kit::CallStatusChangedReason::Hangup:
            return "call.cancel";
        case kit::CallStatusChangedReason::Reject:
            return "call.rejected";
        case kit::CallStatusChangedReason::Busy:
            return "call.in";
        default:
            return "call.over";
    }
}

void KTCallRecord::insert(const QString& text)
{
    if (m_written)
        return;
    m_written = true;
    kit::MessagePtr message = kit::Message::text(m_chatter, text);
    message->setIsRead(true);
    message->setDeliveryState(kit::MessageDeliveryState::Delivered);
    kit::NotificationCenter::defaultCenter().post(kInsertCallMessageNotification, nullptr,
                                                  {{kCallMessageKey, QVariant::fromValue(message)}});
}
