#pragma once

#include "kit/messaging/ChatManager.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <memory>

namespace kit {

// What every chat manager does the same way over the local store: the log-in record,
// the conversation objects, and keeping and announcing received messages. The
// in-process service and the XMPP client differ only in how they reach peers.
class StoredChatManager : public ChatManager {
public:
    StoredChatManager();
    ~StoredChatManager() override;

    std::optional<QJsonObject> loginInfo() const override;
    bool isLoggedIn() const override;
    bool isConnected() const override;

    QList<ConversationPtr> loadAllConversationsFromDatabase(bool append2Chat) override;
    ConversationChanges conversationChangesSince(const ConversationListMark& mark) override;
    bool removeAllConversations(bool deleteMessages, bool append2Chat) override;
    bool removeConversationByChatter(const QString& chatter, bool deleteMessages, bool append2Chat) override;
    bool removeConversationsByChatters(const QStringList& chatters, bool deleteMessages,
                                       bool append2Chat) override;
    QList<ConversationPtr> conversations() const override;
    ConversationPtr conversationForChatter(const QString& chatter, MessageType type) override;
    bool insertMessageToDB(const MessagePtr& message, bool append2Chat) override;

    // Attachments are fetched into the library's own folder under generated names.
    void asyncFetchMessage(const MessagePtr& message, MessageCompletion completion,
                           QObject* context = nullptr) override;
    void asyncFetchMessageThumbnail(const MessagePtr& message, MessageCompletion completion,
                                    QObject* context = nullptr) override;

    MessagePtr asyncSendMessage(const MessagePtr& message, std::function<void(double)> progress) override;
    MessagePtr asyncResendMessage(const MessagePtr& message, std::function<void(double)> progress) override;

    // Flags the messages read-acknowledged, writes them in one change and tells each
    // sender once, of the newest of theirs. Safe from the chat screen's queue.
    void sendReadAckForMessage(const MessagePtr& message) override { sendReadAckForMessages({message}); }
    void sendReadAckForMessages(const QList<MessagePtr>& messages) override;

    // Blocks until the received messages handed to the store are written and reported,
    // unless the store is locked by another process (tests).
    void waitForReceivedWrites();

    // Remembers whether a caller gave a context, and whether that context still lives.
    class ContextGuard {
    public:
        explicit ContextGuard(QObject* context) : m_given(context != nullptr), m_context(context) {}
        bool alive() const { return !m_given || m_context; }

    private:
        bool m_given;
        QPointer<QObject> m_context;
    };

protected:
    static qint64 nowMs();
    static QJsonObject infoFor(const QString& user)
    {
        return QJsonObject{{QStringLiteral("username"), user}};
    }
    static ChatError error(ChatError::Code code, const char* text)
    {
        return {code, QString::fromLatin1(text)};
    }

    void storeChanged() override;
    // Fetches a remote attachment into the library's folder; done(path or failure) later.
    using Downloaded = std::function<void(const QString& path, const OptionalError& failure)>;
    virtual void downloadAttachment(const QString& remote, Downloaded done) = 0;
    // Fetches the body's file (or thumbnail), keeps its path and download state, and
    // tells the completion and the delegates.
    void fetch(const MessagePtr& message, bool thumbnail, MessageCompletion completion, QObject* context);
    // Sends a message (a resend keeps its id and time).
    virtual void startSend(const MessagePtr& message, std::function<void(double)> progress) = 0;
    // The sender is whoever is logged in, whatever the message says; one's own messages
    // are read, and delivering from now on.
    void beginOutgoing(Message& message) const;
    // Runs fn on a later turn; skipped when a given context is gone by then.
    void later(QObject* context, std::function<void()> fn);
    QString currentUser() const;
    void setUser(const std::optional<QString>& user, bool connected);
    // Sends the store holds "sending" from a process that ended before they were answered
    // are failed (a service that cannot take them up), so the user can resend them.
    void failLeftSending();

    // Stores a received message; false when it was dropped (over a limit, its id stored
    // already, whoever sent that one, or the store failed to write it; each logged).
    bool keepIncoming(const MessagePtr& message);
    // The same off the GUI thread, in one transaction with the messages that come
    // meanwhile: kept() runs on the GUI thread once the message is stored, never when it
    // was dropped.
    void keepIncomingLater(const MessagePtr& message, std::function<void()> kept);
    // Runs fn on the GUI thread once every received message handed over before is
    // written (at once when none waits, or all wait for a locked store).
    void whenIncomingKept(std::function<void()> fn);
    // Received messages handed to keepIncomingLater and not written yet.
    int incomingWaiting() const;
    // Runs on the GUI thread each time one of them is written (or dropped), after kept().
    virtual void incomingWritten() {}
    // Stores a received message and tells the delegates of it.
    void announceReceived(const MessagePtr& message);
    // Tells the delegates of a received message kept already.
    void announceKept(const MessagePtr& message);
    // The same for a message keepIncomingLater() kept: told with the others handed over
    // with it, in one event, and the unread count changed once for them all.
    void announceKeptTogether(const MessagePtr& message);
    // Stores a batch that waited on the server and tells the delegates of it once.
    void announceOffline(const QList<MessagePtr>& offline);
    // The same for a batch kept already, message by message as it came.
    void announceKeptOffline(const QList<MessagePtr>& messages);
    // Tells the delegates of one part of an offline batch kept already, in the order the
    // parts came: the first part begins the batch, the last one ends it.
    void announceOfflinePart(const QList<MessagePtr>& part, bool first, bool last);
    // Tells the sender of a one-to-one message that it was read (and every message of
    // theirs before it). Any thread.
    virtual void sendDisplayedMarker(const MessagePtr&) {}
    // A read acknowledgement of `messageId` from `from`: applied only to the user's own
    // one-to-one message in the conversation with `from`, dropped otherwise. It covers the
    // user's earlier messages to `from` too, back to one acknowledged already.
    void applyReadAck(const QString& messageId, const QString& from);

private:
    // The conversation objects of these summaries (made where missing), which keep their
    // latest message and unread count until the store changes.
    QList<ConversationPtr> primed(const std::shared_ptr<MessageStore>& current,
                                  const QList<ConversationSummary>& summaries, quint64 generation);
    // Over a limit, a received message never reaches the store (logged).
    static bool withinLimits(const MessagePtr& message);
    // Logs what dropped a received message; true when it was stored.
    static bool stored(MessageStore::Received outcome);

    // Tells the delegates of the messages announceKeptTogether() collected.
    void announceKeptSoFar();

    std::unique_ptr<class ReceivedWriter> m_received;  // made at the first message that comes
    QList<MessagePtr> m_keptUntold;
    mutable QMutex m_conversationLock;
    mutable QHash<QString, ConversationPtr> m_conversationObjects;
    // The log-in record is read from the chat screen's queue too.
    mutable QMutex m_userLock;
    std::optional<QString> m_user;
    bool m_connected = false;
};

}  // namespace kit
