#pragma once

#include "ChatMessageFormatter.h"

#include <QString>

class KTViewController;

// What the conversation's objects (the message list, the outbox, the receipts, the
// playback and the input) ask of the screen that shows them. They hold it without
// ownership and live no longer than the screen: the screen owns each of them.
class KTChatScreenHost {
public:
    virtual ~KTChatScreenHost() = default;

    // The screen as a view controller: hints and waiting indicators show over it, and
    // other screens are pushed or presented from it.
    virtual KTViewController* chatController() = 0;
    // Who the rows name, read on the GUI thread.
    virtual ChatIdentity chatIdentity() const = 0;
    // False while something covers the conversation (a picker, the call screen, another
    // screen): nothing that comes then counts as read.
    virtual bool isChatInFront() const = 0;
    virtual void setChatInFront(bool inFront) = 0;
    // A short hint; over the input bar when `overInputBar` is set.
    virtual void chatHint(const QString& text, bool overInputBar = false) = 0;
    // A toast with the keyboard put away first.
    virtual void chatToast(const QString& text) = 0;
    // Puts the keyboard away.
    virtual void hideChatKeyboard() = 0;
    // Another screen opens over the conversation: coming back keeps the list where it was.
    virtual void keepChatScrollPosition() = 0;
};
