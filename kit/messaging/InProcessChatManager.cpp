/*
 * Plays both the app's side and the service's side of a chat connection inside one process.
 * Requests such as log-ins, sends and room joins note what was asked, then work out their answer
 * on a later turn and hand it to a completion or to the delegates. The service-side methods go the
 * other way: they change the local state first and then tell the delegates what happened. Messages
 * live in the store of the base class, while accounts and the automatic log-in flag are JSON files
 * in the data folder. Only the acknowledgement lists are guarded by a lock; the other state here
 * has none.
 */
#include "kit/messaging/InProcessChatManager.h"

#include "kit/core/Clock.h"
#include "kit/core/Crypto.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/messaging/AttachmentFiles.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "kit/messaging/MessageLimits.h"
#include "kit/messaging/Messaging.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <cmath>

namespace kit {

InProcessChatManager::InProcessChatManager(std::shared_ptr<MessageStore> store)
{
    // Without a store from the caller, messages are kept in memory only.
    setStore(store ? std::move(store) : std::make_shared<MemoryMessageStore>());
    m_dataFolder = Messaging::defaultDataFolder();
}

QString InProcessChatManager::attachmentFolder() const
{
    // The store is asked on each call, so a change of store or data folder takes effect with the
    // next file written.
    const QString own = store()->attachmentFolder();
    return own.isEmpty() ? m_dataFolder + QStringLiteral("/attachments") : own;
}

void InProcessChatManager::asyncLogin(const QString& username, const QString& password,
                                      LoginCompletion completion, QObject* context)
{
    ++m_loginCalls;
    // Each call is answered on its own turn, in call order; the state each answer reads
    // is the one left by the calls before it, so overlapping log-ins never interleave.
    const ContextGuard guard(context);
    // The work runs on callbackContext() and not on the caller's context, so the log-in still
    // takes effect when the caller has gone; guard then drops only the completion.
    onNextTurn(callbackContext(), [=, this] {
        OptionalError failure;
        const bool loggedIn = isLoggedIn();
        if (username.isEmpty() || password.isEmpty())
            failure = error(ChatError::InvalidParameter, "username or password is empty");
        else if (loggedIn && currentUser() != username)
            failure = error(ChatError::AlreadyLoggedIn, "another user is logged in");
        else if (!loggedIn && !checkAccount(username, password))
            failure = error(ChatError::AuthenticationFailure, "username or password is wrong");
        // A repeated log-in by the current user succeeds without opening the store again. For a
        // new session the user is set last, once the store has been opened and failLeftSending has
        // run.
        if (!failure && !loggedIn) {
            openStoreOfUser(username);
            failLeftSending();
            setUser(username, true);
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
        // The configured error is read when the turn comes, not when log-off is called, and it
        // takes precedence over the "not logged in" check.
        OptionalError failure = m_logoffError;
        if (!failure && !isLoggedIn())
            failure = error(ChatError::NotLoggedIn, "not logged in");
        // The session ends on this side whatever the service answers; the device token is
        // unbound only when the service took the log-off ("not logged in": its session is
        // gone as well).
        setUser(std::nullopt, false);
        // With unbindDeviceToken set and, say, a network error configured, the user is logged out
        // here but the token stays bound.
        if (unbindDeviceToken && (!failure || failure->code == ChatError::NotLoggedIn))
            m_tokenBound = false;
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

void InProcessChatManager::updatePushOptions(const PushNotificationOptions& options,
                                             ErrorCompletion completion, QObject* context)
{
    ++m_pushUpdates;
    // The options apply at once; only the completion waits for a later turn.
    m_pushOptions = options;
    if (completion)
        later(context, [completion] { completion(std::nullopt); });
}

// Prepares a message, stores it and schedules its outcome. finishSend settles the delivery state,
// either from a turn scheduled here or, with automatic completion off, when it is called from
// outside.
void InProcessChatManager::startSend(const MessagePtr& message, std::function<void(double)> progress)
{
    beginOutgoing(*message);
    OptionalError failure;
    // Pictures are written before the limits are checked. After the first failure the remaining
    // bodies are skipped, and so is the limit check, so the first error is the one reported.
    for (const MessageBodyPtr& body : message->messageBodies())
        if (!failure)
            failure = AttachmentFiles::writePendingImage(*body, attachmentFolder());
    if (!failure)
        failure = MessageLimits::check(*message);
    // The message is stored and recorded even when it has already failed, because finishSend
    // updates it in the store and the user should find it there as failed.
    store()->insertMessage(message);
    m_sent << message;
    if (failure) {
        // Over a limit (or a picture that could not be written): fails without going out.
        later(nullptr, [this, message, failure] { finishSend(message, failure); });
        return;
    }
    // This comes after the failure branch, so a message over a limit fails by itself even when
    // automatic completion is off.
    if (!m_autoCompleteSends)
        return;
    // The outcome is fixed now and captured below; a later setSendError or log-off does not alter
    // a send already under way. Being logged out replaces the configured error.
    failure = m_sendError;
    if (!isLoggedIn())
        failure = error(ChatError::NotLoggedIn, "not logged in");
    later(nullptr, [this, message, progress, failure] {
        // Progress is reported once, as complete, and only for a send that succeeds.
        if (progress && !failure)
            progress(1.0);
        finishSend(message, failure);
    });
}

// Sets the final state on the message and saves it before the delegates are told, so they find the
// settled state in the store as well.
void InProcessChatManager::finishSend(const MessagePtr& message, const OptionalError& error)
{
    message->setDeliveryState(error ? MessageDeliveryState::Failed : MessageDeliveryState::Delivered);
    store()->updateMessage(message);
    notifyDelegates([message, error](ChatManagerDelegate* d) { d->didSendMessage(message, error); });
}

void InProcessChatManager::sendReadAckForMessages(const QList<MessagePtr>& messages)
{
    {
        // The lock is released before the base method runs: sendDisplayedMarker takes the same
        // non-recursive mutex and would deadlock if it were reached from there with the lock held.
        QMutexLocker lock(&m_ackLock);
        for (const MessagePtr& message : messages)
            if (message)
                m_readAcks << message->messageId();
    }
    StoredChatManager::sendReadAckForMessages(messages);
}

void InProcessChatManager::sendDisplayedMarker(const MessagePtr& message)
{
    QMutexLocker lock(&m_ackLock);
    m_markers << message->messageId();
}

QStringList InProcessChatManager::displayedMarkersSent() const
{
    QMutexLocker lock(&m_ackLock);
    return m_markers;
}

QStringList InProcessChatManager::readAcksSent() const
{
    QMutexLocker lock(&m_ackLock);
    return m_readAcks;
}

// Calls done exactly once, with either a local path or an error. The lookup happens on the later
// turn, so a file added with addRemoteFile right after the request is still found.
void InProcessChatManager::downloadAttachment(const QString& remote, Downloaded done)
{
    later(nullptr, [=, this] {
        const auto found = m_remoteFiles.constFind(remote);
        const QString path = attachmentFolder() + QLatin1Char('/') + AttachmentFiles::generatedName(remote);
        if (remote.isEmpty() || found == m_remoteFiles.constEnd())
            done(QString(), error(ChatError::AttachmentNotFound, "attachment not found"));
        else if (!Files::writeAtomic(path, *found))
            done(QString(), error(ChatError::AttachmentNotFound, "attachment could not be stored"));
        else
            done(path, std::nullopt);
    });
}

void InProcessChatManager::bindDeviceToken(const QByteArray& token)
{
    ChatManager::bindDeviceToken(token);
    // Binding an empty token counts as unbinding.
    m_tokenBound = !token.isEmpty();
}

void InProcessChatManager::addAccount(const QString& username, const QString& password)
{
    m_accounts.insert(username, password);
}

void InProcessChatManager::setDataFolder(const QString& folder)
{
    // The folder must be set first, since autoLoginFile() builds its path from it. Content that is
    // not valid JSON, or has no "enabled" entry, turns the flag off, whatever it was for the
    // previous folder.
    m_dataFolder = folder;
    const QJsonObject record = QJsonDocument::fromJson(Files::read(autoLoginFile())).object();
    m_autoLogin = record.value(QStringLiteral("enabled")).toBool();
}

void InProcessChatManager::setIsAutoLoginEnabled(bool enabled)
{
    // An unchanged value is skipped only when the file exists, so setting false in a fresh folder
    // still writes a record.
    if (m_autoLogin == enabled && QFileInfo::exists(autoLoginFile()))
        return;
    m_autoLogin = enabled;
    Files::writeAtomic(autoLoginFile(),
                       QJsonDocument(QJsonObject{{QStringLiteral("enabled"), enabled}}).toJson());
}

namespace {

// Stored digests are compared with the output of this function, so changing either number would
// make the accounts already on disk fail to log in.
QByteArray passwordDigest(const QString& password, const QByteArray& salt)
{
    return Crypto::pbkdf2Sha256(password.toUtf8(), salt, 10000, 32);
}

}  // namespace

// Accounts from addAccount are looked up first and decide alone. Only other names reach the file,
// and only with open registration: a known name has its digest compared, an unknown one is
// registered.
bool InProcessChatManager::checkAccount(const QString& username, const QString& password)
{
    if (m_accounts.contains(username))
        return m_accounts.value(username) == password;
    if (!m_openRegistration)
        return false;
    QJsonObject accounts = QJsonDocument::fromJson(Files::read(accountsFile())).object();
    const QJsonObject account = accounts.value(username).toObject();
    if (!account.isEmpty()) {
        const QByteArray salt =
            QByteArray::fromBase64(account.value(QStringLiteral("salt")).toString().toLatin1());
        const QByteArray digest =
            QByteArray::fromBase64(account.value(QStringLiteral("digest")).toString().toLatin1());
        // A record without a readable salt is refused, not registered anew.
        return !salt.isEmpty() && passwordDigest(password, salt) == digest;
    }
    QByteArray salt(16, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: 16 / 4 = 4 words fill the whole salt, which was
    // left uninitialised. The size must stay a multiple of four.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    accounts.insert(username, QJsonObject{{QStringLiteral("salt"), QString::fromLatin1(salt.toBase64())},
                                          {QStringLiteral("digest"),
                                           QString::fromLatin1(passwordDigest(password, salt).toBase64())}});
    // An account exists only once it is on disk. If the write fails the log-in is refused, and
    // asyncLogin reports it as an authentication failure.
    if (!Files::writeAtomic(accountsFile(), QJsonDocument(accounts).toJson())) {
        KT_WARN(QStringLiteral("messaging: the embedded service cannot keep its accounts"));
        return false;
    }
    KT_LOG(QStringLiteral("messaging: the embedded service registered a new account"));
    return true;
}

MessagePtr InProcessChatManager::incoming(const QString& from, const QString& to, const MessageBodyPtr& body,
                                          const std::optional<QJsonObject>& ext, MessageType type)
{
    // Only the recipient and body are passed to create, so the sender, conversation and state are
    // set below. A chat from "ann" to "bob" lands in conversation "ann"; a group message from
    // "ann" to "g1" lands in "g1" with "ann" as the group sender.
    MessagePtr message = Message::create(to, {body});
    message->setFrom(from);
    message->setMessageType(type);
    // One-to-one messages belong to the sender's conversation, group ones to the group's.
    message->setConversationChatter(type == MessageType::Chat ? from : to);
    if (type != MessageType::Chat)
        message->setGroupSenderName(from);
    // This tests for presence, not content: an empty object that was passed in is still set.
    if (ext)
        message->setExt(*ext);
    message->setIsRead(false);
    message->setDeliveryState(MessageDeliveryState::Delivered);
    return message;
}

void InProcessChatManager::receiveMessage(const MessagePtr& message)
{
    announceReceived(message);
}

// Command messages go straight to the delegates and are not put in the store here.
void InProcessChatManager::receiveCmdMessage(const MessagePtr& message)
{
    notifyDelegates([message](ChatManagerDelegate* d) { d->didReceiveCmdMessage(message); });
}

void InProcessChatManager::receiveOfflineMessages(const QList<MessagePtr>& offline)
{
    announceOffline(offline);
}

void InProcessChatManager::receiveOfflineCmdMessages(const QList<MessagePtr>& messages)
{
    notifyDelegates(
        [messages](ChatManagerDelegate* d) { d->didFinishedReceiveOfflineCmdMessages(messages); });
}

// Delegates are told even when the id is not in the store; the conversation name is then empty.
void InProcessChatManager::refuseMessage(const QString& messageId, const ChatError& error)
{
    QString chatter;
    if (const MessagePtr m = store()->message(messageId)) {
        m->setDeliveryState(MessageDeliveryState::Failed);
        store()->updateMessage(m);
        chatter = m->conversationChatter();
    }
    notifyDelegates([messageId, chatter, error](ChatManagerDelegate* d) {
        d->didReceiveMessageRefused(messageId, chatter, error);
    });
}

void InProcessChatManager::receiveReadAck(const QString& messageId, const QString& from)
{
    applyReadAck(messageId, from);
}

void InProcessChatManager::changeConnectionState(ConnectionState state)
{
    // The current user is handed back unchanged, so losing the connection does not log anyone out.
    setUser(isLoggedIn() ? std::optional<QString>(currentUser()) : std::nullopt,
            state == ConnectionState::Connected);
    notifyDelegates([state](ChatManagerDelegate* d) { d->didConnectionStateChanged(state); });
}

void InProcessChatManager::loginFromOtherDevice()
{
    // The user is cleared before the delegates are told, so they already find the session ended.
    // removeFromServer keeps the same order.
    setUser(std::nullopt, false);
    notifyDelegates([](ChatManagerDelegate* d) { d->didLoginFromOtherDevice(); });
}

void InProcessChatManager::removeFromServer()
{
    setUser(std::nullopt, false);
    notifyDelegates([](ChatManagerDelegate* d) { d->didRemovedFromServer(); });
}

// No password is checked; the caller decides the outcome. On failure the current user and store
// are left as they are, and both notifications carry the error with an empty info object.
void InProcessChatManager::autoLogin(const QString& username, const OptionalError& failure)
{
    if (!failure) {
        openStoreOfUser(username);
        failLeftSending();
        setUser(username, true);
    }
    const QJsonObject info = failure ? QJsonObject() : infoFor(username);
    notifyDelegates([info, failure](ChatManagerDelegate* d) { d->willAutoLogin(info, failure); });
    notifyDelegates([info, failure](ChatManagerDelegate* d) { d->didAutoLogin(info, failure); });
}

void InProcessChatManager::autoReconnect(const OptionalError& failure)
{
    if (!failure && isLoggedIn())
        setUser(currentUser(), true);
    notifyDelegates([](ChatManagerDelegate* d) { d->willAutoReconnect(); });
    // Both notifications go out even on failure, but only this one carries the error.
    notifyDelegates([failure](ChatManagerDelegate* d) { d->didAutoReconnectFinished(failure); });
}

ChatroomPtr InProcessChatManager::room(const QString& chatroomId) const
{
    if (const ChatroomPtr joined = m_joinedRooms.value(chatroomId))
        return joined;
    // A room that has not been joined gets a fresh object on each call, which is not kept; only
    // joining makes it lasting.
    return std::make_shared<Chatroom>(chatroomId, m_roomSubjects.value(chatroomId));
}

void InProcessChatManager::asyncJoinChatroom(const QString& chatroomId, ChatroomCompletion completion,
                                             QObject* context)
{
    later(context, [=, this] {
        OptionalError failure;
        if (chatroomId.isEmpty())
            failure = error(ChatError::InvalidParameter, "no chat room id");
        else if (!isLoggedIn())
            failure = error(ChatError::NotLoggedIn, "not logged in");
        else if (m_joinedRooms.contains(chatroomId))
            failure = error(ChatError::ChatroomAlreadyJoined, "already in this chat room");
        // The object is looked up before it is inserted, so the completion receives the same room
        // that is kept as joined.
        const ChatroomPtr joined = room(chatroomId);
        if (!failure)
            m_joinedRooms.insert(chatroomId, joined);
        // Joining a room twice is the one failure that still hands over the room, along with the
        // error; the others give null.
        if (completion)
            completion(failure && failure->code != ChatError::ChatroomAlreadyJoined ? nullptr : joined,
                       failure);
    });
}

void InProcessChatManager::asyncLeaveChatroom(const QString& chatroomId, ChatroomCompletion completion,
                                              QObject* context)
{
    later(context, [=, this] {
        // Taking the room out is also the membership test: a second leave finds null and reports
        // InvalidParameter.
        const ChatroomPtr left = m_joinedRooms.take(chatroomId);
        const OptionalError failure =
            left ? OptionalError() : error(ChatError::InvalidParameter, "not in this chat room");
        if (completion)
            completion(left, failure);
    });
}

// This method and the three group methods after it keep nothing; they copy their arguments into
// the notification, so the caller's own objects may go away.
void InProcessChatManager::updateBlockedList(const QStringList& usernames)
{
    notifyDelegates([usernames](ChatManagerDelegate* d) { d->didUpdateBlockedList(usernames); });
}

void InProcessChatManager::updateGroupList(const QList<GroupPtr>& groups, const OptionalError& failure)
{
    notifyDelegates([groups, failure](ChatManagerDelegate* d) { d->didUpdateGroupList(groups, failure); });
}

void InProcessChatManager::leaveGroup(const GroupPtr& group, GroupLeaveReason reason,
                                      const OptionalError& failure)
{
    notifyDelegates([=](ChatManagerDelegate* d) { d->didLeaveGroup(group, reason, failure); });
}

void InProcessChatManager::updateGroupInfo(const GroupPtr& group, const OptionalError& failure)
{
    notifyDelegates([=](ChatManagerDelegate* d) { d->groupDidUpdateInfo(group, failure); });
}

void InProcessChatManager::chatroomUserJoined(const QString& chatroomId, const QString& username)
{
    const ChatroomPtr r = room(chatroomId);
    notifyDelegates([=](ChatManagerDelegate* d) { d->chatroomDidJoinUser(r, username); });
}

void InProcessChatManager::chatroomUserLeft(const QString& chatroomId, const QString& username)
{
    const ChatroomPtr r = room(chatroomId);
    notifyDelegates([=](ChatManagerDelegate* d) { d->chatroomDidLeaveUser(r, username); });
}

void InProcessChatManager::kickFromChatroom(const QString& chatroomId, ChatroomBeKickedReason reason)
{
    // The room is fetched before it is removed, so delegates get the joined object; afterwards
    // room() would build a new one.
    const ChatroomPtr r = room(chatroomId);
    m_joinedRooms.remove(chatroomId);
    notifyDelegates([=](ChatManagerDelegate* d) { d->beKickedOutFromChatroom(r, reason); });
}

}  // namespace kit
