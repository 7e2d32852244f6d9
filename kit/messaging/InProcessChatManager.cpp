#include "kit/messaging/InProcessChatManager.h"

#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "kit/messaging/Messaging.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <cmath>

namespace kit {

namespace {

QJsonObject infoFor(const QString& user)
{
    return QJsonObject{{QStringLiteral("username"), user}};
}

ChatError error(ChatError::Code code, const char* text)
{
    return {code, QString::fromLatin1(text)};
}

// Remembers whether a caller gave a context, and whether that context still lives.
class ContextGuard {
public:
    explicit ContextGuard(QObject* context) : m_given(context != nullptr), m_context(context) {}
    bool alive() const { return !m_given || m_context; }

private:
    bool m_given;
    QPointer<QObject> m_context;
};

qint64 nowMs()
{
    return qint64(std::floor(Clock::now() * 1000.0));
}

// A generated file name for a fetched attachment. Only a short plain suffix of the
// remote name survives, so nothing a peer sends can steer where the file lands.
QString attachmentName(const QString& remotePath)
{
    const QString suffix = QFileInfo(QUrl(remotePath).path()).suffix();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    return plain.match(suffix).hasMatch() ? name + QLatin1Char('.') + suffix.toLower() : name;
}

}  // namespace

InProcessChatManager::InProcessChatManager(std::shared_ptr<MessageStore> store)
    : m_store(store ? std::move(store) : std::make_shared<MemoryMessageStore>())
{
    m_dataFolder = Messaging::defaultDataFolder();
}

void InProcessChatManager::later(QObject* context, std::function<void()> fn)
{
    onNextTurn(callbackContext(), [guard = ContextGuard(context), fn = std::move(fn)] {
        if (guard.alive())
            fn();
    });
}

std::optional<QJsonObject> InProcessChatManager::loginInfo() const
{
    if (!m_user)
        return std::nullopt;
    return infoFor(*m_user);
}

void InProcessChatManager::asyncLogin(const QString& username, const QString& password,
                                      LoginCompletion completion, QObject* context)
{
    ++m_loginCalls;
    // Each call is answered on its own turn, in call order; the state each answer reads
    // is the one left by the calls before it, so overlapping log-ins never interleave.
    const ContextGuard guard(context);
    onNextTurn(callbackContext(), [=, this] {
        OptionalError failure;
        if (username.isEmpty() || password.isEmpty())
            failure = error(ChatError::InvalidParameter, "username or password is empty");
        else if (m_user && *m_user != username)
            failure = error(ChatError::AlreadyLoggedIn, "another user is logged in");
        else if (!m_user && m_accounts.value(username) != password)
            failure = error(ChatError::AuthenticationFailure, "username or password is wrong");
        if (!failure && !m_user) {
            m_user = username;
            m_connected = true;
            if (isAutoFetchBuddyList())
                KT_LOG(QStringLiteral("messaging: contact list fetched"));
        }
        const QJsonObject info = failure ? QJsonObject() : infoFor(username);
        if (completion && guard.alive())
            completion(info, failure);
    });
}

void InProcessChatManager::asyncLogoff(bool unbindDeviceToken, LoginCompletion completion, QObject* context)
{
    m_logoffCalls << unbindDeviceToken;
    const ContextGuard guard(context);
    onNextTurn(callbackContext(), [=, this] {
        OptionalError failure = m_logoffError;
        if (!failure && !m_user)
            failure = error(ChatError::NotLoggedIn, "not logged in");
        // "Not logged in" from the service means its session is gone as well.
        if (!failure || failure->code == ChatError::NotLoggedIn) {
            m_user.reset();
            m_connected = false;
            if (unbindDeviceToken)
                m_tokenBound = false;
        }
        if (completion && guard.alive())
            completion(QJsonObject(), failure);
    });
}

OptionalError InProcessChatManager::importDataToNewDatabase()
{
    ++m_databaseImports;
    return std::nullopt;
}

OptionalError InProcessChatManager::loadDataFromDatabase()
{
    ++m_databaseLoads;
    return std::nullopt;
}

QList<ConversationPtr> InProcessChatManager::loadAllConversationsFromDatabase(bool append2Chat)
{
    const auto list = conversations();
    if (append2Chat)
        notifyDelegates([list](ChatManagerDelegate* d) { d->didUpdateConversationList(list); });
    return list;
}

bool InProcessChatManager::removeAllConversations(bool deleteMessages, bool append2Chat)
{
    m_store->removeAllConversations(deleteMessages);
    m_conversationObjects.clear();
    if (append2Chat)
        notifyDelegates([](ChatManagerDelegate* d) { d->didUpdateConversationList({}); });
    return true;
}

bool InProcessChatManager::removeConversationByChatter(const QString& chatter, bool deleteMessages,
                                                       bool append2Chat)
{
    return removeConversationsByChatters({chatter}, deleteMessages, append2Chat);
}

bool InProcessChatManager::removeConversationsByChatters(const QStringList& chatters, bool deleteMessages,
                                                         bool append2Chat)
{
    bool removed = false;
    for (const QString& chatter : chatters) {
        removed = m_store->removeConversation(chatter, deleteMessages) || removed;
        m_conversationObjects.remove(chatter);
    }
    if (removed && append2Chat) {
        const auto list = conversations();
        notifyDelegates([list](ChatManagerDelegate* d) { d->didUpdateConversationList(list); });
    }
    return removed;
}

QList<ConversationPtr> InProcessChatManager::conversations() const
{
    QList<ConversationPtr> out;
    for (const ConversationRecord& record : m_store->conversations()) {
        ConversationPtr& conv = m_conversationObjects[record.chatter];
        if (!conv)
            conv = std::make_shared<Conversation>(m_store, record.chatter, record.conversationType);
        out << conv;
    }
    return out;
}

ConversationPtr InProcessChatManager::conversationForChatter(const QString& chatter, MessageType type)
{
    m_store->ensureConversation({chatter, type});
    ConversationPtr& conv = m_conversationObjects[chatter];
    if (!conv)
        conv = std::make_shared<Conversation>(m_store, chatter, type);
    return conv;
}

bool InProcessChatManager::insertMessageToDB(const MessagePtr& message, bool append2Chat)
{
    if (!message)
        return false;
    m_store->insertMessage(message);
    if (append2Chat) {
        const auto list = conversations();
        notifyDelegates([list](ChatManagerDelegate* d) { d->didUpdateConversationList(list); });
    }
    return true;
}

void InProcessChatManager::updatePushOptions(const PushNotificationOptions& options,
                                             ErrorCompletion completion, QObject* context)
{
    ++m_pushUpdates;
    m_pushOptions = options;
    if (completion)
        later(context, [completion] { completion(std::nullopt); });
}

MessagePtr InProcessChatManager::asyncSendMessage(const MessagePtr& message,
                                                  std::function<void(double)> progress)
{
    if (!message)
        return nullptr;
    message->setTimestamp(nowMs());
    startSend(message, std::move(progress));
    return message;
}

MessagePtr InProcessChatManager::asyncResendMessage(const MessagePtr& message,
                                                    std::function<void(double)> progress)
{
    if (!message)
        return nullptr;
    startSend(message, std::move(progress));
    return message;
}

void InProcessChatManager::startSend(const MessagePtr& message, std::function<void(double)> progress)
{
    // The sender is whoever the service has logged in, whatever the message says.
    message->setFrom(currentUser());
    message->setIsRead(true);
    message->setDeliveryState(MessageDeliveryState::Delivering);
    m_store->insertMessage(message);
    m_sent << message;
    if (!m_autoCompleteSends)
        return;
    OptionalError failure = m_sendError;
    if (!m_user)
        failure = error(ChatError::NotLoggedIn, "not logged in");
    later(nullptr, [this, message, progress, failure] {
        if (progress && !failure)
            progress(1.0);
        finishSend(message, failure);
    });
}

void InProcessChatManager::finishSend(const MessagePtr& message, const OptionalError& error)
{
    message->setDeliveryState(error ? MessageDeliveryState::Failed : MessageDeliveryState::Delivered);
    notifyDelegates([message, error](ChatManagerDelegate* d) { d->didSendMessage(message, error); });
}

void InProcessChatManager::sendReadAckForMessage(const MessagePtr& message)
{
    if (!message)
        return;
    message->setIsReadAcked(true);
    QMutexLocker lock(&m_ackLock);
    m_readAcks << message->messageId();
}

QStringList InProcessChatManager::readAcksSent() const
{
    QMutexLocker lock(&m_ackLock);
    return m_readAcks;
}

void InProcessChatManager::asyncFetchMessage(const MessagePtr& message, MessageCompletion completion,
                                             QObject* context)
{
    fetch(message, false, std::move(completion), context);
}

void InProcessChatManager::asyncFetchMessageThumbnail(const MessagePtr& message, MessageCompletion completion,
                                                      QObject* context)
{
    fetch(message, true, std::move(completion), context);
}

void InProcessChatManager::fetch(const MessagePtr& message, bool thumbnail, MessageCompletion completion,
                                 QObject* context)
{
    const MessageBodyPtr body = message ? message->firstBody() : nullptr;
    if (!body) {
        if (completion)
            later(context, [message, completion] {
                completion(message, error(ChatError::MessageNotFound, "no attachment"));
            });
        return;
    }
    const auto setStatus = [body, thumbnail](DownloadStatus s) {
        thumbnail ? body->setThumbnailDownloadStatus(s) : body->setAttachmentDownloadStatus(s);
    };
    setStatus(DownloadStatus::Downloading);
    const QString remote = thumbnail ? body->thumbnailRemotePath() : body->remotePath();
    const ContextGuard guard(context);
    later(nullptr, [=, this] {
        OptionalError failure;
        const auto found = m_remoteFiles.constFind(remote);
        const QString path = m_dataFolder + QStringLiteral("/attachments/") + attachmentName(remote);
        if (remote.isEmpty() || found == m_remoteFiles.constEnd())
            failure = error(ChatError::AttachmentNotFound, "attachment not found");
        else if (!Files::writeAtomic(path, *found))
            failure = error(ChatError::AttachmentNotFound, "attachment could not be stored");
        else
            thumbnail ? body->setThumbnailLocalPath(path) : body->setLocalPath(path);
        setStatus(failure ? DownloadStatus::Failed : DownloadStatus::Succeeded);
        if (completion && guard.alive())
            completion(message, failure);
        notifyDelegates([message, failure](ChatManagerDelegate* d) {
            d->didMessageAttachmentsStatusChanged(message, failure);
        });
    });
}

void InProcessChatManager::bindDeviceToken(const QByteArray& token)
{
    ChatManager::bindDeviceToken(token);
    m_tokenBound = !token.isEmpty();
}

void InProcessChatManager::addAccount(const QString& username, const QString& password)
{
    m_accounts.insert(username, password);
}

MessagePtr InProcessChatManager::incoming(const QString& from, const QString& to, const MessageBodyPtr& body,
                                          const QJsonObject& ext, MessageType type)
{
    MessagePtr message = Message::create(to, {body});
    message->setFrom(from);
    message->setMessageType(type);
    // One-to-one messages belong to the sender's conversation, group ones to the group's.
    message->setConversationChatter(type == MessageType::Chat ? from : to);
    if (type != MessageType::Chat)
        message->setGroupSenderName(from);
    message->setExt(ext);
    message->setIsRead(false);
    message->setDeliveryState(MessageDeliveryState::Delivered);
    return message;
}

void InProcessChatManager::keepIncoming(const MessagePtr& message)
{
    if (!message->timestamp())
        message->setTimestamp(nowMs());
    m_store->insertMessage(message);
}

void InProcessChatManager::receiveMessage(const MessagePtr& message)
{
    keepIncoming(message);
    notifyDelegates([message](ChatManagerDelegate* d) { d->didReceiveMessage(message); });
    notifyDelegates([](ChatManagerDelegate* d) { d->didUnreadMessagesCountChanged(); });
}

void InProcessChatManager::receiveCmdMessage(const MessagePtr& message)
{
    notifyDelegates([message](ChatManagerDelegate* d) { d->didReceiveCmdMessage(message); });
}

void InProcessChatManager::receiveOfflineMessages(const QList<MessagePtr>& messages)
{
    for (const MessagePtr& m : messages)
        keepIncoming(m);
    notifyDelegates([messages](ChatManagerDelegate* d) {
        d->willReceiveOfflineMessages();
        d->didReceiveOfflineMessages(messages);
        d->didFinishedReceiveOfflineMessages(messages);
        d->didUnreadMessagesCountChanged();
    });
}

void InProcessChatManager::receiveOfflineCmdMessages(const QList<MessagePtr>& messages)
{
    notifyDelegates(
        [messages](ChatManagerDelegate* d) { d->didFinishedReceiveOfflineCmdMessages(messages); });
}

void InProcessChatManager::refuseMessage(const QString& messageId, const ChatError& error)
{
    QString chatter;
    if (const MessagePtr m = m_store->message(messageId)) {
        m->setDeliveryState(MessageDeliveryState::Failed);
        chatter = m->conversationChatter();
    }
    notifyDelegates([messageId, chatter, error](ChatManagerDelegate* d) {
        d->didReceiveMessageRefused(messageId, chatter, error);
    });
}

void InProcessChatManager::receiveReadAck(const QString& messageId)
{
    const MessagePtr m = m_store->message(messageId);
    if (m)
        m->setIsReadAcked(true);
    const QString from = m ? m->to() : QString();
    notifyDelegates(
        [messageId, from](ChatManagerDelegate* d) { d->didReceiveHasReadResponse(messageId, from); });
}

void InProcessChatManager::changeConnectionState(ConnectionState state)
{
    m_connected = state == ConnectionState::Connected;
    notifyDelegates([state](ChatManagerDelegate* d) { d->didConnectionStateChanged(state); });
}

void InProcessChatManager::loginFromOtherDevice()
{
    m_user.reset();
    m_connected = false;
    notifyDelegates([](ChatManagerDelegate* d) { d->didLoginFromOtherDevice(); });
}

void InProcessChatManager::removeFromServer()
{
    m_user.reset();
    m_connected = false;
    notifyDelegates([](ChatManagerDelegate* d) { d->didRemovedFromServer(); });
}

void InProcessChatManager::autoLogin(const QString& username, const OptionalError& failure)
{
    if (!failure) {
        m_user = username;
        m_connected = true;
    }
    const QJsonObject info = failure ? QJsonObject() : infoFor(username);
    notifyDelegates([info, failure](ChatManagerDelegate* d) { d->willAutoLogin(info, failure); });
    notifyDelegates([info, failure](ChatManagerDelegate* d) { d->didAutoLogin(info, failure); });
}

void InProcessChatManager::autoReconnect(const OptionalError& failure)
{
    if (!failure)
        m_connected = true;
    notifyDelegates([](ChatManagerDelegate* d) { d->willAutoReconnect(); });
    notifyDelegates([failure](ChatManagerDelegate* d) { d->didAutoReconnectFinished(failure); });
}

}  // namespace kit
