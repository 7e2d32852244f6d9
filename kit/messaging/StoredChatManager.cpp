/*
 * Keeps conversations and messages in the current MessageStore and tells the delegates what
 * changed. A received message passes withinLimits(), then the store, and is announced only if it
 * was stored, either at once or after the ReceivedWriter has written it. Outgoing messages are
 * handed to startSend(), attachments to downloadAttachment(), whose result is written to the
 * store. Each chatter has one shared Conversation object until it is removed or storeChanged()
 * drops them all; m_conversationLock guards that map, and m_userLock the login state.
 */
#include "kit/messaging/StoredChatManager.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/messaging/MessageLimits.h"
#include "kit/messaging/ReceivedWriter.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>

namespace kit {

// Clock::now() times 1000, rounded down: 12.3456 gives 12345.
qint64 StoredChatManager::nowMs()
{
    return qint64(std::floor(Clock::now() * 1000.0));
}

// Forgets the Conversation objects, each of which was made on the store current at the time; the
// next list makes new ones on the present store. Whoever still holds an old object keeps it alive.
void StoredChatManager::storeChanged()
{
    QMutexLocker lock(&m_conversationLock);
    m_conversationObjects.clear();
}

QString StoredChatManager::currentUser() const
{
    QMutexLocker lock(&m_userLock);
    return m_user.value_or(QString());
}

// Both change under one lock, so isConnected() never pairs the new user with the old connection
// state.
void StoredChatManager::setUser(const std::optional<QString>& user, bool connected)
{
    QMutexLocker lock(&m_userLock);
    m_user = user;
    m_connected = connected;
}

bool StoredChatManager::isLoggedIn() const
{
    QMutexLocker lock(&m_userLock);
    return m_user.has_value();
}

bool StoredChatManager::isConnected() const
{
    QMutexLocker lock(&m_userLock);
    return m_user.has_value() && m_connected;
}

void StoredChatManager::later(QObject* context, std::function<void()> fn)
{
    // The guard is made now but asked only when the call runs, so a context that ends in between
    // gets no call.
    onNextTurn(callbackContext(), [guard = ContextGuard(context), fn = std::move(fn)] {
        if (guard.alive())
            fn();
    });
}

std::optional<QJsonObject> StoredChatManager::loginInfo() const
{
    QMutexLocker lock(&m_userLock);
    if (!m_user)
        return std::nullopt;
    return infoFor(*m_user);
}

QList<ConversationPtr> StoredChatManager::loadAllConversationsFromDatabase(bool append2Chat)
{
    // One read of the store gives every row's latest message and unread count; the
    // conversations keep them until the store changes.
    const auto current = store();
    // Read before the summaries: a change between the two leaves them marked with the older
    // generation. The other way round, old summaries would carry the new generation and pass for
    // current.
    const quint64 generation = current->generation();
    const QList<ConversationPtr> list = primed(current, current->conversationSummaries(), generation);
    if (append2Chat)
        notifyDelegates([list](ChatManagerDelegate* d) { d->didUpdateConversationList(list); });
    return list;
}

ConversationChanges StoredChatManager::conversationChangesSince(const ConversationListMark& mark)
{
    const auto current = store();
    const quint64 generation = current->generation();
    ConversationChanges changes = current->conversationChangesSince(mark);
    const QList<ConversationPtr> objects = primed(current, changes.changed, generation);
    // A conversation is of its object's type, as loadAllConversationsFromDatabase() gives it.
    // (The list is the store's own until a summary differs.)
    for (qsizetype i = 0; i < objects.size(); ++i)
        if (const MessageType type = objects[i]->conversationType();
            changes.changed.at(i).conversationType != type)
            changes.changed[i].conversationType = type;
    return changes;
}

QList<ConversationPtr> StoredChatManager::primed(const std::shared_ptr<MessageStore>& current,
                                                 const QList<ConversationSummary>& summaries,
                                                 quint64 generation)
{
    QList<ConversationPtr> list;
    list.reserve(summaries.size());
    QMutexLocker lock(&m_conversationLock);
    for (const ConversationSummary& summary : summaries) {
        // A new chatter gets a null entry here, and the reference lets the next lines fill it in
        // place. An object already there is reused, not made anew with the summary's type.
        ConversationPtr& conv = m_conversationObjects[summary.chatter];
        if (!conv)
            conv = std::make_shared<Conversation>(current, summary.chatter, summary.conversationType);
        conv->prime(summary, generation);
        list << conv;
    }
    return list;
}

bool StoredChatManager::removeAllConversations(bool deleteMessages, bool append2Chat)
{
    store()->removeAllConversations(deleteMessages);
    // The objects go after the store has dropped its conversations, so one made in the meantime
    // does not stay behind.
    storeChanged();
    if (append2Chat)
        notifyDelegates([](ChatManagerDelegate* d) { d->didUpdateConversationList({}); });
    return true;
}

bool StoredChatManager::removeConversationByChatter(const QString& chatter, bool deleteMessages,
                                                    bool append2Chat)
{
    return removeConversationsByChatters({chatter}, deleteMessages, append2Chat);
}

bool StoredChatManager::removeConversationsByChatters(const QStringList& chatters, bool deleteMessages,
                                                      bool append2Chat)
{
    bool removed = false;
    for (const QString& chatter : chatters) {
        // The store call stands before the "or", so it runs for every chatter; the other way
        // round, the first success would skip the rest. One removed out of two still gives true.
        removed = store()->removeConversation(chatter, deleteMessages) || removed;
        QMutexLocker lock(&m_conversationLock);
        m_conversationObjects.remove(chatter);
    }
    if (removed && append2Chat) {
        const auto list = conversations();
        notifyDelegates([list](ChatManagerDelegate* d) { d->didUpdateConversationList(list); });
    }
    return removed;
}

QList<ConversationPtr> StoredChatManager::conversations() const
{
    const auto current = store();
    QList<ConversationPtr> out;
    const auto records = current->conversations();
    QMutexLocker lock(&m_conversationLock);
    for (const ConversationRecord& record : records) {
        ConversationPtr& conv = m_conversationObjects[record.chatter];
        if (!conv)
            conv = std::make_shared<Conversation>(current, record.chatter, record.conversationType);
        out << conv;
    }
    return out;
}

ConversationPtr StoredChatManager::conversationForChatter(const QString& chatter, MessageType type)
{
    const auto current = store();
    // The store has its record before the object is handed out. The type counts only for a new
    // object: one already known for the chatter is returned as it is.
    current->ensureConversation({chatter, type});
    QMutexLocker lock(&m_conversationLock);
    ConversationPtr& conv = m_conversationObjects[chatter];
    if (!conv)
        conv = std::make_shared<Conversation>(current, chatter, type);
    return conv;
}

bool StoredChatManager::insertMessageToDB(const MessagePtr& message, bool append2Chat)
{
    if (!message || !store()->insertMessage(message))
        return false;
    if (append2Chat) {
        const auto list = conversations();
        notifyDelegates([list](ChatManagerDelegate* d) { d->didUpdateConversationList(list); });
    }
    return true;
}

StoredChatManager::StoredChatManager() = default;

StoredChatManager::~StoredChatManager() = default;

bool StoredChatManager::withinLimits(const MessagePtr& message)
{
    // A message that came without a time gets the present one before the check. The message must
    // not be null.
    if (!message->timestamp())
        message->setTimestamp(nowMs());
    if (const OptionalError tooBig = MessageLimits::check(*message)) {
        KT_LOG(QStringLiteral("messaging: dropped a received message: ") + tooBig->description);
        return false;
    }
    return true;
}

bool StoredChatManager::stored(MessageStore::Received outcome)
{
    switch (outcome) {
        case MessageStore::Received::Stored:
            return true;
        case MessageStore::Received::IdTaken:
            // A received message never takes the place of a stored one, whoever sent that.
            KT_LOG(QStringLiteral("messaging: dropped a received message whose id is already stored"));
            return false;
        case MessageStore::Received::Failed:
        case MessageStore::Received::Locked:
            break;
    }
    KT_LOG(
        QStringLiteral("messaging: error: a received message was lost: the message store failed to "
                       "write it"));
    return false;
}

bool StoredChatManager::keepIncoming(const MessagePtr& message)
{
    // The check comes first, so a message over the limits never reaches the store. An empty answer
    // list counts as Failed through the default of value().
    return withinLimits(message) &&
           stored(store()->insertReceivedMessages({message}).value(0, MessageStore::Received::Failed));
}

void StoredChatManager::keepIncomingLater(const MessagePtr& message, std::function<void()> kept)
{
    // A message over the limits ends here: neither kept nor incomingWritten() is called for it.
    if (!withinLimits(message))
        return;
    // Made with the first message, so the methods below take a null m_received as nothing waiting.
    // Its callback tells in one go what announceKeptTogether() gathered.
    if (!m_received)
        m_received = std::make_unique<ReceivedWriter>([this] { announceKeptSoFar(); });
    // store() is asked now, not when the write happens. Only a stored message calls kept, but
    // incomingWritten() follows each outcome, failures included.
    m_received->add(store(), message, [this, kept = std::move(kept)](MessageStore::Received outcome) {
        if (stored(outcome))
            kept();
        incomingWritten();
    });
}

int StoredChatManager::incomingWaiting() const
{
    return m_received ? m_received->waiting() : 0;
}

void StoredChatManager::whenIncomingKept(std::function<void()> fn)
{
    // Without a writer nothing can be waiting, so fn runs at once, before this returns.
    if (m_received)
        m_received->whenWritten(std::move(fn));
    else
        fn();
}

void StoredChatManager::waitForReceivedWrites()
{
    if (m_received)
        m_received->flush();
}

MessagePtr StoredChatManager::asyncSendMessage(const MessagePtr& message,
                                               std::function<void(double)> progress)
{
    if (!message)
        return nullptr;
    // A new send gets the present time, over any the message had; asyncResendMessage() leaves it,
    // so a resent message keeps its place in time.
    message->setTimestamp(nowMs());
    startSend(message, std::move(progress));
    return message;
}

MessagePtr StoredChatManager::asyncResendMessage(const MessagePtr& message,
                                                 std::function<void(double)> progress)
{
    if (!message)
        return nullptr;
    startSend(message, std::move(progress));
    return message;
}

void StoredChatManager::failLeftSending()
{
    // Marks every message the store lists as delivering and cannot tell one whose send is still
    // under way, so it belongs before new sends begin.
    for (const MessagePtr& m : store()->messagesDelivering()) {
        m->setDeliveryState(MessageDeliveryState::Failed);
        store()->updateMessage(m);
    }
}

void StoredChatManager::beginOutgoing(Message& message) const
{
    // Changes the object only; writing it is left to the caller. A message that failed goes back
    // to Delivering here, and the user's own messages are read from the start.
    message.setFrom(currentUser());
    message.setIsRead(true);
    message.setDeliveryState(MessageDeliveryState::Delivering);
}

void StoredChatManager::asyncFetchMessage(const MessagePtr& message, MessageCompletion completion,
                                          QObject* context)
{
    fetch(message, false, std::move(completion), context);
}

void StoredChatManager::asyncFetchMessageThumbnail(const MessagePtr& message, MessageCompletion completion,
                                                   QObject* context)
{
    fetch(message, true, std::move(completion), context);
}

void StoredChatManager::fetch(const MessagePtr& message, bool thumbnail, MessageCompletion completion,
                              QObject* context)
{
    const MessageBodyPtr body = message ? message->firstBody() : nullptr;
    // With no body there is nothing to download: completion gets the error through later(), and
    // neither the store nor the delegates are touched.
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
    const ContextGuard guard(context);
    // The callback holds copies of the message and body pointers, so both last through the
    // download. Path and status are set, then the store is written, and only then do completion
    // and the delegates hear, so they find the store up to date. A context that is gone skips
    // completion alone.
    downloadAttachment(thumbnail ? body->thumbnailRemotePath() : body->remotePath(),
                       [=, this](const QString& path, const OptionalError& failure) {
                           if (!failure)
                               thumbnail ? body->setThumbnailLocalPath(path) : body->setLocalPath(path);
                           setStatus(failure ? DownloadStatus::Failed : DownloadStatus::Succeeded);
                           store()->updateMessage(message);
                           if (completion && guard.alive())
                               completion(message, failure);
                           // Success tells the delegates twice, as fetched and as a status change;
                           // a failure only as the latter.
                           if (!failure)
                               notifyDelegates([message](ChatManagerDelegate* d) {
                                   d->didFetchingMessageAttachments(message, 1.0);
                               });
                           notifyDelegates([message, failure](ChatManagerDelegate* d) {
                               d->didMessageAttachmentsStatusChanged(message, failure);
                           });
                       });
}

void StoredChatManager::announceReceived(const MessagePtr& message)
{
    if (keepIncoming(message))
        announceKept(message);
}

void StoredChatManager::announceKept(const MessagePtr& message)
{
    notifyDelegates([message](ChatManagerDelegate* d) { d->didReceiveMessage(message); });
    notifyDelegates([](ChatManagerDelegate* d) { d->didUnreadMessagesCountChanged(); });
}

void StoredChatManager::announceKeptTogether(const MessagePtr& message)
{
    // Only gathers: the delegates hear of it at the next announceKeptSoFar(), from the writer's
    // callback or before an offline part.
    m_keptUntold << message;
}

void StoredChatManager::announceKeptSoFar()
{
    if (m_keptUntold.isEmpty())
        return;
    // The list is taken out before any delegate runs, so a message gathered during the calls
    // starts a new batch and none is told twice. Three messages give a delegate three
    // didReceiveMessage() calls and one count change.
    notifyDelegates([this, messages = std::exchange(m_keptUntold, {})](ChatManagerDelegate* d) {
        for (const MessagePtr& m : messages) {
            // A delegate that one of the messages sent away hears no more of them.
            if (!hasDelegate(d))
                return;
            d->didReceiveMessage(m);
        }
        if (hasDelegate(d))
            d->didUnreadMessagesCountChanged();
    });
}

void StoredChatManager::announceOffline(const QList<MessagePtr>& offline)
{
    QList<MessagePtr> messages;
    // Messages that were too big, already stored or not written are left out; with none left, the
    // delegates hear nothing.
    for (const MessagePtr& m : offline)
        if (keepIncoming(m))
            messages << m;
    announceKeptOffline(messages);
}

void StoredChatManager::announceKeptOffline(const QList<MessagePtr>& messages)
{
    if (!messages.isEmpty())
        announceOfflinePart(messages, true, true);
}

// Of three parts, the first has only the first flag set, the second neither, the third only the
// last. An empty part still brings the opening or closing call, and
// didFinishedReceiveOfflineMessages() gets the last part only, not all of them.
void StoredChatManager::announceOfflinePart(const QList<MessagePtr>& part, bool first, bool last)
{
    announceKeptSoFar();  // what came before is told before
    notifyDelegates([part, first, last](ChatManagerDelegate* d) {
        if (first)
            d->willReceiveOfflineMessages();
        if (!part.isEmpty())
            d->didReceiveOfflineMessages(part);
        if (last)
            d->didFinishedReceiveOfflineMessages(part);
        d->didUnreadMessagesCountChanged();
    });
}

void StoredChatManager::sendReadAckForMessages(const QList<MessagePtr>& messages)
{
    QList<MessagePtr> acked;
    // The newest of each sender, in the order given.
    QHash<QString, MessagePtr> newest;
    // Every message but a null one is marked, but markers go only to Chat senders, one each: for
    // A1, B1, A2 the later A2 replaces A1, so they go out for A2 and B1. applyReadAck() reads an
    // incoming one in the same way, as covering older messages too.
    for (const MessagePtr& message : messages) {
        if (!message)
            continue;
        message->setIsReadAcked(true);
        acked << message;
        if (message->messageType() == MessageType::Chat && !message->from().isEmpty())
            newest[message->from()] = message;
    }
    if (acked.isEmpty())
        return;
    store()->writeReadAcked(acked);
    for (const MessagePtr& message : std::as_const(newest))
        sendDisplayedMarker(message);
}

// With own messages 1 (acknowledged), 2 and 3, a peer's 4 and own 5, an acknowledgement of 5
// covers 5, 3 and 2 and stops at 1; the delegates hear 2, 3, 5.
void StoredChatManager::applyReadAck(const QString& messageId, const QString& from)
{
    const MessagePtr m = store()->message(messageId);
    const QString own = currentUser();
    if (!m || !readAckApplies(*m, own, from)) {
        KT_LOG(
            QStringLiteral("messaging: dropped a read acknowledgement that is not for one of the "
                           "user's own messages to its sender"));
        return;
    }
    // A peer acknowledges only the newest of what it showed together: the user's messages
    // before it count as read too, back to the first one acknowledged already. A bounded
    // look back: older ones had acknowledgements of their own.
    constexpr int kPage = 100;
    constexpr int kPagesBack = 5;
    QList<MessagePtr> covered;
    if (!m->isReadAcked())
        covered << m;
    // Messages of the same millisecond stand before or after it in the store's order.
    qint64 before = m->timestamp() + 1;
    bool passed = false;
    bool reached = false;
    // At most 5 pages of 100, so 500 messages are looked at. A page is oldest first, hence the
    // walk from its end.
    for (int page = 0; page < kPagesBack && !reached && before > 0; ++page) {
        const QList<MessagePtr> older = store()->messagesBefore(m->conversationChatter(), before, kPage);
        for (auto it = older.crbegin(); it != older.crend() && !reached; ++it) {
            // Until the acknowledged message itself is met, the others are later ones of its
            // millisecond and are not covered.
            if (!passed) {
                passed = (*it)->messageId() == messageId;
                continue;
            }
            // A message this sender cannot acknowledge, such as one of its own, is stepped over
            // and does not end the walk.
            if (!readAckApplies(**it, own, from))
                continue;
            reached = (*it)->isReadAcked();
            if (!reached)
                covered << *it;
        }
        if (older.size() < kPage)
            break;
        before = older.first()->timestamp();
    }
    QStringList ids;
    for (const MessagePtr& message : std::as_const(covered)) {
        message->setIsReadAcked(true);
        ids << message->messageId();
    }
    // A repeated acknowledgement may cover nothing: then there is no write, but the delegates
    // still hear its id.
    if (!covered.isEmpty())
        store()->writeReadAcked(covered);
    // Oldest first, the acknowledged one last.
    if (ids.isEmpty())
        ids << messageId;
    std::reverse(ids.begin(), ids.end());
    notifyDelegates([this, ids, from](ChatManagerDelegate* d) {
        // Asked before each id, since an earlier call may have removed the delegate.
        for (const QString& id : ids)
            if (hasDelegate(d))
                d->didReceiveHasReadResponse(id, from);
    });
}

}  // namespace kit
