#pragma once

#include "kit/messaging/Message.h"

#include <QString>

// The conversation's rows as the outbox sees them: the message a row lists, by id (the
// list's own object, which may not be the one the library answers with), a new message
// at the end, and a row drawn again. The message list in the app; a double in tests.
class KTChatRows {
public:
    virtual ~KTChatRows() = default;
    // Null when no row lists that id.
    virtual kit::MessagePtr listedMessage(const QString& messageId) const = 0;
    virtual void addMessage(const kit::MessagePtr& message) = 0;
    // Draws the rows again; with `rebuild`, the row of that id gets a fresh model first.
    virtual void redrawMessage(const QString& messageId, bool rebuild) = 0;
};
