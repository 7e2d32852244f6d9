#pragma once

#include "kit/messaging/ChatError.h"
#include "kit/messaging/ChatGroup.h"
#include "kit/messaging/DelegateSet.h"
#include "kit/messaging/Message.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace kit {

enum class ConnectionState { Connected = 0, Disconnected = 1 };

// What the chat manager tells its delegates, always on the GUI thread. Every callback is
// optional. A delegate that is destroyed leaves every manager it was registered with.
class ChatManagerDelegate : public RegisteredDelegate {
public:
    // Messages
    virtual void didReceiveMessage(const MessagePtr&) {}
    virtual void didReceiveCmdMessage(const MessagePtr&) {}
    // What the server kept while the user was away comes as one batch after the log-in,
    // told in parts, in the order it came, so that a large batch never waits whole in
    // memory: willReceiveOfflineMessages once, then didReceiveOfflineMessages for each
    // part of stored messages, and didFinishedReceiveOfflineMessages with the last part
    // once the batch is over. Command messages of the batch come in parts of their own.
    virtual void willReceiveOfflineMessages() {}
    virtual void didReceiveOfflineMessages(const QList<MessagePtr>&) {}
    virtual void didFinishedReceiveOfflineMessages(const QList<MessagePtr>&) {}
    virtual void didFinishedReceiveOfflineCmdMessages(const QList<MessagePtr>&) {}
    virtual void didSendMessage(const MessagePtr&, const OptionalError&) {}
    // A sent message the service refused afterwards (e.g. 1014 for inappropriate content).
    virtual void didReceiveMessageRefused(const QString& /*messageId*/, const QString& /*chatter*/,
                                          const ChatError&)
    {
    }
    virtual void didReceiveHasReadResponse(const QString& /*messageId*/, const QString& /*from*/) {}
    virtual void didMessageAttachmentsStatusChanged(const MessagePtr&, const OptionalError&) {}
    virtual void didFetchingMessageAttachments(const MessagePtr&, double /*progress*/) {}

    // Conversations
    virtual void didUpdateConversationList(const QList<std::shared_ptr<class Conversation>>&) {}
    virtual void didUnreadMessagesCountChanged() {}

    // Contacts, groups and chat rooms
    virtual void didUpdateBlockedList(const QStringList& /*blockedUsernames*/) {}
    virtual void didUpdateGroupList(const QList<GroupPtr>& /*groups*/, const OptionalError&) {}
    virtual void didLeaveGroup(const GroupPtr&, GroupLeaveReason, const OptionalError&) {}
    virtual void groupDidUpdateInfo(const GroupPtr&, const OptionalError&) {}
    virtual void chatroomDidJoinUser(const ChatroomPtr&, const QString& /*username*/) {}
    virtual void chatroomDidLeaveUser(const ChatroomPtr&, const QString& /*username*/) {}
    virtual void beKickedOutFromChatroom(const ChatroomPtr&, ChatroomBeKickedReason) {}

    // Session
    virtual void willAutoLogin(const QJsonObject& /*loginInfo*/, const OptionalError&) {}
    virtual void didAutoLogin(const QJsonObject& /*loginInfo*/, const OptionalError&) {}
    virtual void didConnectionStateChanged(ConnectionState) {}
    virtual void didLoginFromOtherDevice() {}
    virtual void didRemovedFromServer() {}
    virtual void didServersChanged() {}
    virtual void didAppkeyChanged() {}
    virtual void willAutoReconnect() {}
    virtual void didAutoReconnectFinished(const OptionalError&) {}
};

}  // namespace kit
