#pragma once

#include "kit/messaging/ChatError.h"
#include "kit/messaging/Message.h"

// What one message may carry. The same limits hold on sending (a send over a limit fails
// with ChatError::InvalidParameter) and on receiving (a message over a limit is dropped),
// except a received text, which is cut to fit rather than lost.
namespace kit {

struct MessageLimits {
    static constexpr int maxTextLength = 4096;                      // UTF-16 units of one text
    static constexpr int maxExtBytes = 8 * 1024;                    // the ext as compact JSON
    static constexpr qint64 maxAttachmentBytes = 10 * 1024 * 1024;  // one attachment file

    // Nothing when the message keeps to the limits; else 1001 saying which one it broke.
    // Attachment files are measured on disk when they are there, else by their stated size.
    // The ext nests no deeper than kMaxJsonDepth, as every stored value.
    static OptionalError check(const Message& message);

    // A received text as it is kept: one past maxTextLength is cut (never inside a
    // surrogate pair) and ends with "…", so the reader sees something came and was longer.
    static QString receivedText(const QString& text);
};

}  // namespace kit
