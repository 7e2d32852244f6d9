#pragma once

#include "kit/messaging/CallManager.h"

#include <QString>

// Posted with the end-of-call record: a text message to the peer, read and delivered,
// under the userInfo key "message" (a kit::MessagePtr); it is not sent.
inline const QString kInsertCallMessageNotification = QStringLiteral("insertCallMessage");
inline const QString kCallMessageKey = QStringLiteral("message");

// The one record a call leaves in its conversation: the first insert() posts it, every
// later one (a status after a failure, a late end) finds it written.
class KTCallRecord {
public:
    explicit KTCallRecord(const QString& chatter) : m_chatter(chatter) {}

    // The record's text key for a call that ended for `reason` after `talkedSeconds`: a
    // call that was talked through is "call.over" whatever ended it.
    static const char* endedKey(kit::CallStatusChangedReason reason, int talkedSeconds);

    void insert(const QString& text);
    bool isWritten() const { return m_written; }

private:
    QString m_chatter;
    bool m_written = false;
};
