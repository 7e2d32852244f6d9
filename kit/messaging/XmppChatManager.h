#pragma once

#include "kit/core/Clock.h"
#include "kit/messaging/StoredChatManager.h"
#include "kit/messaging/XmppReadMarkers.h"
#include "kit/messaging/XmppSessionStart.h"
#include "kit/messaging/XmppStanza.h"
#include "kit/messaging/XmppTransport.h"

#include <QHash>
#include <QQueue>
#include <memory>

namespace kit {

// Where the XMPP service is.
struct XmppSettings {
    QString host;
    quint16 port = 5222;
    QString domain;
    // The one resource every session of an account binds: a log-in elsewhere ends this one.
    QString resource = QStringLiteral("kthotspot");
    // Host of the attachment addresses peers may send (the upload service); the server's
    // host when empty.
    QString attachmentHost;
    // The upload service's address; "upload.<domain>" when empty.
    QString uploadJid;
};

// The chat manager over XMPP. Its state (log-in, delivery states, the offline batch,
// reconnection) lives on the GUI thread over a transport; timing runs on the kit clock.
class XmppChatManager : public StoredChatManager {
public:
    // Reconnection backs off: the waits between attempts double from the first step up to
    // the last, each drawn between half and the whole of its step, so clients that lost one
    // server together do not all come back at once.
    static constexpr double firstReconnectInterval = 1;
    static constexpr double maxReconnectInterval = 60;
    // Only a session that stayed up this long starts the back-off over when it is lost: a
    // server that ends every stream soon after log-in is not tried again every second.
    static constexpr double steadySession = 60;
    // A silent link: a ping after this long, and the link counted lost when its answer
    // has not come within keepaliveTimeout.
    static constexpr double keepaliveInterval = 60;
    static constexpr double keepaliveTimeout = 45;
    // Received messages waiting for the store past which the link is read no more, until
    // half of them are written: a flood faster than the store waits on the link, not in
    // memory.
    static constexpr int maxReceivedUnstored = 1000;
    // The offline batch (messages, and commands apart) is told in parts of at most this
    // many, as they are stored (XmppSessionStart says what the batch holds).
    static constexpr int offlinePart = XmppSessionStart::batchPart;
    // A message sent while the link is down stays "sending" and goes out once the session
    // is back; it fails when it has not gone out this long after it was sent.
    static constexpr double maxWaitForLink = 600;
    XmppChatManager(const XmppSettings& settings, std::unique_ptr<XmppTransport> transport,
                    const QString& dataFolder, std::shared_ptr<MessageStore> store = nullptr);
    ~XmppChatManager() override;

    // Logs in with the kept record when automatic log-in is on (the library calls it at
    // registration).
    void start();

    bool isAutoLoginEnabled() const override { return m_autoLogin; }
    void setIsAutoLoginEnabled(bool enabled) override;
    void asyncLogin(const QString& username, const QString& password, LoginCompletion completion,
                    QObject* context = nullptr) override;
    void asyncLogoff(bool unbindDeviceToken, LoginCompletion completion, QObject* context = nullptr) override;

    OptionalError importDataToNewDatabase() override { return std::nullopt; }
    OptionalError loadDataFromDatabase() override { return std::nullopt; }

    PushNotificationOptions pushNotificationOptions() const override { return m_pushOptions; }
    void updatePushOptions(const PushNotificationOptions& options, ErrorCompletion completion = {},
                           QObject* context = nullptr) override;
    QStringList ignoredGroupIds() const override { return {}; }

    void asyncJoinChatroom(const QString& chatroomId, ChatroomCompletion completion,
                           QObject* context = nullptr) override;
    void asyncLeaveChatroom(const QString& chatroomId, ChatroomCompletion completion,
                            QObject* context = nullptr) override;

    // Logged in, the link gone, and the next attempt waiting on the clock.
    bool isReconnectPending() const { return m_phase == Phase::WaitingToReconnect; }
    // The network came back or the app came to the front: what failed before may work
    // now, so an attempt waiting on the clock is made at once and the back-off starts over.
    void retryNow();

    bool isDeviceTokenBound() const { return m_tokenBound; }
    void bindDeviceToken(const QByteArray& token) override;

    // The key the automatic log-in's password is kept under in the credential store.
    static QString autoLoginCredentialKey() { return QStringLiteral("kit.messaging.autologin"); }

private:
    enum class Phase { Offline, Connecting, Online, WaitingToReconnect, Reconnecting };
    struct Request {
        bool logoff = false;
        QString username;
        QString password;
        bool unbind = false;
        LoginCompletion completion;
        ContextGuard guard;
    };
    struct Outgoing {
        MessagePtr message;
        std::function<void(double)> progress;
        quint64 order = 0;        // messages go out in the order they were sent
        bool mayBeTaken = false;  // went out on a link lost before the server confirmed it
    };
    struct PendingIq {
        QString to;  // the one address that may answer
        std::function<void(const XmlElement&, bool)> answered;
    };

    void pump();
    void answer(const Request& request, const QJsonObject& info, const OptionalError& failure);
    void logoffNow(const Request& request);
    XmppAccount account(const QString& username, const QString& password) const;
    void onConnected();
    void onResumed();
    void onSessionReady();
    void onClosed(XmppCloseReason reason);
    void onStanza(const QString& xml);
    void onChatMessage(const MessagePtr& message, const QString& archiveId, bool archived);
    void onArchived(const XmppStanza::Incoming& in);
    void onTooLarge(const QString& opening);
    void takeUpLeftSending();
    void markDisplayed(const QString& peer, const QString& id, qint64 time);
    void updateMarkers();
    void incomingWritten() override { holdReadingWhileUnstored(); }
    void holdReadingWhileUnstored();
    void onIqResult(const QString& id, bool error);
    void onMessageError(const QString& id, const QString& from, int code);
    void beginSession();
    void endSession();
    void scheduleReconnect();
    void reconnectNow();
    void lose();
    void forgetSession();
    void failAwaiting(const ChatError& failure);

    void startSend(const MessagePtr& message, std::function<void(double)> progress) override;
    void dispatch(const Outgoing& outgoing);
    void transmit(const Outgoing& outgoing);
    void queue(Outgoing outgoing);
    void requeueAwaiting();
    void sendQueued();
    void failUnsent(const QString& messageId);
    void sendIq(const QString& id, const QString& to, const QString& xml,
                std::function<void(const XmlElement&, bool)> answered);
    QString attachmentFolder() const;
    void downloadAttachment(const QString& remote, Downloaded done) override;
    void sendDisplayedMarker(const MessagePtr& message) override;
    void fetchAtOnce(const MessagePtr& message);
    void finishSend(const MessagePtr& message, const std::function<void(double)>& progress,
                    const OptionalError& failure);
    QString sendPing();
    void armKeepalive();

    QString autoLoginFile() const;
    void keepAutoLoginRecord();
    QString pushOptionsFile() const;
    QString archivePositionFile(const QString& user) const;

    XmppSettings m_settings;
    std::unique_ptr<XmppTransport> m_transport;
    QString m_dataFolder;
    XmppStanza::ReadContext m_readContext;

    Phase m_phase = Phase::Offline;
    bool m_streamUp = false;  // the transport's session is up (maybe not ready yet)
    bool m_readingHeld = false;
    QQueue<Request> m_requests;
    QString m_attemptUser;
    QString m_attemptPassword;
    QString m_password;

    std::unique_ptr<class XmppAttachments> m_attachments;
    QHash<QString, PendingIq> m_iqCallbacks;
    QHash<QString, Outgoing> m_awaiting;        // sent, not yet confirmed by the server
    QHash<QString, QStringList> m_confirmedBy;  // ping id → messages it confirms
    QList<Outgoing> m_queued;                   // waiting for the session, in order
    quint64 m_sendOrder = 0;
    QString m_resumePing;               // a session taken up is ready with its answer
    QString m_batchPing;                // the offline messages have all come with its answer
    quint64 m_session = 0;              // counts sessions begun and ended
    std::unique_ptr<XmppSessionStart> m_start;
    std::unique_ptr<XmppReadMarkers> m_markers;
    QString m_keepalivePing;
    Scheduler::Id m_keepaliveTimer = 0;
    Scheduler::Id m_keepaliveDeadline = 0;
    Scheduler::Id m_reconnectTimer = 0;
    Scheduler::Id m_steadyTimer = 0;  // the session has been up long enough
    double m_reconnectInterval = firstReconnectInterval;
    bool m_refusedOnce = false;  // the last reconnection attempt met a refused password

    // Files going up before their message goes out, under the attempt that started them.
    QHash<QString, std::pair<quint64, Outgoing>> m_uploading;
    quint64 m_sendAttempts = 0;

    bool m_autoLogin = false;
    bool m_tokenBound = false;
    PushNotificationOptions m_pushOptions;
};

}  // namespace kit
