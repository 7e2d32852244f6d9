#pragma once

#include <QString>
#include <optional>

// Errors of the messaging library. Callers compare codes, so the numbers are fixed.
namespace kit {

struct ChatError {
    enum Code {
        InvalidParameter = 1001,
        NotLoggedIn = 1002,  // also the answer to logging off twice
        AuthenticationFailure = 1003,
        AlreadyLoggedIn = 1004,
        ServerNotReachable = 1005,
        MessageNotFound = 1006,
        AttachmentNotFound = 1007,
        MessageRejected = 1008,  // the service refused a sent message (no such account, not allowed)
        MessageContainsInappropriateContent = 1014,
        ChatroomAlreadyJoined = 1041,
    };
    int code = 0;
    QString description;
};

using OptionalError = std::optional<ChatError>;

}  // namespace kit
