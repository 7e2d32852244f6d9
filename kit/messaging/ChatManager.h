#pragma once

#include "kit/messaging/ChatManagerDelegate.h"
#include "kit/messaging/Conversation.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace kit {

// How the service shows a push for a new message: 0 plain "new message" text,
// 1 a summary with the sender and the content.
struct PushNotificationOptions {
    int displayStyle = 0;
    QString nickname;
    bool noDisturbing = false;
};

// Where a delegate's callbacks run. Both are the GUI thread here: "none" means the
// library's default queue, which is the main one.
enum class DelegateQueue { Main, None };

using LoginCompletion = std::function<void(const QJsonObject& loginInfo, const OptionalError& error)>;
using ErrorCompletion = std::function<void(const OptionalError& error)>;
using MessageCompletion = std::function<void(const MessagePtr& message, const OptionalError& error)>;
using ChatroomCompletion = std::function<void(const ChatroomPtr& room, const OptionalError& error)>;
// The store of a messaging user (the library's per-user database).
using StoreProvider = std::function<std::shared_ptr<MessageStore>(const QString& username)>;

// The chat side of the messaging client library. Completions and delegate callbacks
// always arrive on the GUI thread on a later turn, never inside the call that asked;
// a completion given a context is dropped when the context is gone by then.
class ChatManager {
public:
    ChatManager() = default;
    ChatManager(const ChatManager&) = delete;
    ChatManager& operator=(const ChatManager&) = delete;
    virtual ~ChatManager() = default;

    // --- session ---
    // {"username": …} of the logged-in user; nothing when nobody is logged in.
    // Safe from any thread (the chat screen reads it on its formatting queue).
    virtual std::optional<QJsonObject> loginInfo() const = 0;
    virtual bool isLoggedIn() const = 0;
    virtual bool isConnected() const = 0;
    virtual bool isAutoLoginEnabled() const = 0;
    virtual void setIsAutoLoginEnabled(bool enabled) = 0;
    // Tolerates overlapping calls: each gets its own answer, in call order.
    virtual void asyncLogin(const QString& username, const QString& password, LoginCompletion completion,
                            QObject* context = nullptr) = 0;
    // Answers ChatError::NotLoggedIn (1002) when nobody is logged in.
    virtual void asyncLogoff(bool unbindDeviceToken, LoginCompletion completion,
                             QObject* context = nullptr) = 0;

    // --- local data ---
    virtual OptionalError importDataToNewDatabase() = 0;
    virtual OptionalError loadDataFromDatabase() = 0;
    virtual QList<ConversationPtr> loadAllConversationsFromDatabase(bool append2Chat) = 0;
    // The same list as summaries, or what changed in it since `mark` (one this gave
    // before; an empty one reads the whole list): a list on screen updates those rows.
    virtual ConversationChanges conversationChangesSince(const ConversationListMark& mark) = 0;
    virtual bool removeAllConversations(bool deleteMessages, bool append2Chat) = 0;
    virtual bool removeConversationByChatter(const QString& chatter, bool deleteMessages,
                                             bool append2Chat) = 0;
    virtual bool removeConversationsByChatters(const QStringList& chatters, bool deleteMessages,
                                               bool append2Chat) = 0;
    // The conversations in memory, in the order they were made.
    virtual QList<ConversationPtr> conversations() const = 0;
    // The conversation with `chatter`, made when missing.
    virtual ConversationPtr conversationForChatter(const QString& chatter, MessageType type) = 0;
    virtual bool insertMessageToDB(const MessagePtr& message, bool append2Chat) = 0;

    // --- push options, groups ---
    virtual PushNotificationOptions pushNotificationOptions() const = 0;
    virtual void updatePushOptions(const PushNotificationOptions& options, ErrorCompletion completion = {},
                                   QObject* context = nullptr) = 0;
    virtual QStringList ignoredGroupIds() const = 0;

    // --- sending ---
    // Starts sending and returns the message the later callbacks refer to (same id).
    virtual MessagePtr asyncSendMessage(const MessagePtr& message, std::function<void(double)> progress) = 0;
    virtual MessagePtr asyncResendMessage(const MessagePtr& message,
                                          std::function<void(double)> progress) = 0;
    virtual void sendReadAckForMessage(const MessagePtr& message) = 0;
    // Acknowledges messages shown together: the peer hears of the newest of each sender
    // only, as a read acknowledgement covers the messages before it.
    virtual void sendReadAckForMessages(const QList<MessagePtr>& messages)
    {
        for (const MessagePtr& message : messages)
            sendReadAckForMessage(message);
    }
    // Attachments are fetched into the library's own folder under generated names.
    virtual void asyncFetchMessage(const MessagePtr& message, MessageCompletion completion,
                                   QObject* context = nullptr) = 0;
    virtual void asyncFetchMessageThumbnail(const MessagePtr& message, MessageCompletion completion,
                                            QObject* context = nullptr) = 0;

    // --- chat rooms ---
    // Answers the room, or ChatError::ChatroomAlreadyJoined (1041) with the room when the
    // user is in it already.
    virtual void asyncJoinChatroom(const QString& chatroomId, ChatroomCompletion completion,
                                   QObject* context = nullptr) = 0;
    virtual void asyncLeaveChatroom(const QString& chatroomId, ChatroomCompletion completion,
                                    QObject* context = nullptr) = 0;

    // --- the local store ---
    // The store the conversations and messages live in now: the store of the last user who
    // logged in, from registration on; a log-in switches to that user's store.
    std::shared_ptr<MessageStore> store() const;
    // Puts another store in place; conversation objects of the old one are dropped.
    void setStore(std::shared_ptr<MessageStore> store);
    // How a log-in finds its user's store; without one the current store stays.
    void setStoreProvider(StoreProvider provider) { m_storeProvider = std::move(provider); }

    // --- device token (bound by the library's launch handlers) ---
    virtual void bindDeviceToken(const QByteArray& token) { m_deviceToken = token; }
    QByteArray deviceToken() const { return m_deviceToken; }

    // Whether the contact list is fetched after each log-in.
    bool isAutoFetchBuddyList() const { return m_autoFetchBuddyList; }
    void setIsAutoFetchBuddyList(bool enabled) { m_autoFetchBuddyList = enabled; }

    // --- delegates ---
    // Adding a registered delegate again keeps one registration.
    void addDelegate(ChatManagerDelegate* delegate, DelegateQueue queue = DelegateQueue::Main);
    void removeDelegate(ChatManagerDelegate* delegate);
    bool hasDelegate(ChatManagerDelegate* delegate) const { return m_delegates.contains(delegate); }
    int delegateCount() const { return m_delegates.size(); }

protected:
    // Switches to the store of `username` through the provider (a log-in calls it).
    void openStoreOfUser(const QString& username);
    // Called after the store changed, on the thread that changed it.
    virtual void storeChanged() {}

    // Calls fn on each delegate registered now and still registered when it runs,
    // on a later turn of the GUI thread, in registration order.
    void notifyDelegates(std::function<void(ChatManagerDelegate*)> fn);
    // The object delayed work is bound to; gone with the manager.
    QObject* callbackContext() { return &m_context; }

    QByteArray m_deviceToken;

private:
    mutable QMutex m_storeLock;
    std::shared_ptr<MessageStore> m_store;
    StoreProvider m_storeProvider;
    DelegateSet<ChatManagerDelegate> m_delegates;
    bool m_autoFetchBuddyList = false;
    QObject m_context;
};

}  // namespace kit
