#pragma once

#include "MessageModel.h"

#include <QJsonObject>

// Builds message models from the library's messages, on the GUI thread or on the chat
// screen's formatting queue: it reads only the message, the library's log-in record and
// the session, and writes only the new model and, for a voice message that has no
// extension yet, that message's extension.
class MessageModelManager {
public:
    static MessageModelPtr modelWithMessage(const kit::MessagePtr& message);
    // Whether an extension marks its voice message played: "isPlayed" true, or a non-zero
    // number as other clients may write it; a missing entry is NO.
    static bool isPlayedInExt(const QJsonObject& ext);
};
