#include "kit/messaging/XmppChatManager.h"

#include "kit/core/CredentialStore.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/messaging/AttachmentFiles.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "kit/messaging/MessageLimits.h"
#include "kit/messaging/XmppAttachments.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMetaObject>
#include <QRandomGenerator>
#include <algorithm>

namespace kit {

namespace {

// A text that could not go out within XmppChatManager::maxWaitForLink.
ChatError unsentInTime()
{
    return {ChatError::ServerNotReachable, QStringLiteral("the messaging server was out of reach")};
}

}  // namespace

XmppChatManager::XmppChatManager(const XmppSettings& settings, std::unique_ptr<XmppTransport> transport,
                                 const QString& dataFolder, std::shared_ptr<MessageStore> store)
    : m_settings(settings), m_transport(std::move(transport)), m_dataFolder(dataFolder)
{
    setStore(store ? std::move(store) : std::make_shared<MemoryMessageStore>());
    m_readContext.domain = m_settings.domain;
    m_readContext.attachmentHost =
        m_settings.attachmentHost.isEmpty() ? m_settings.host : m_settings.attachmentHost;
    QObject::connect(m_transport.get(), &XmppTransport::connected, callbackContext(),
                     [this] { onConnected(); });
    QObject::connect(m_transport.get(), &XmppTransport::resumed, callbackContext(), [this] { onResumed(); });
    QObject::connect(m_transport.get(), &XmppTransport::closed, callbackContext(),
                     [this](XmppCloseReason reason) { onClosed(reason); });
    QObject::connect(m_transport.get(), &XmppTransport::stanzaReceived, callbackContext(),
                     [this](const QString& xml) { onStanza(xml); });
    QObject::connect(m_transport.get(), &XmppTransport::stanzaTooLarge, callbackContext(),
                     [this](const QString& opening) { onTooLarge(opening); });
    const QJsonObject record = QJsonDocument::fromJson(Files::read(autoLoginFile())).object();
    m_autoLogin = record.value(QStringLiteral("enabled")).toBool();
    const QString uploadJid =
        m_settings.uploadJid.isEmpty() ? QStringLiteral("upload.") + m_settings.domain : m_settings.uploadJid;
    m_attachments = std::make_unique<XmppAttachments>(
        [this](const QString& id, const QString& to, const QString& xml,
               std::function<void(const XmlElement&, bool)> answered) {
            sendIq(id, to, xml, std::move(answered));
        },
        uploadJid, m_readContext.attachmentHost);
    XmppSessionStart::Host host;
    host.context = callbackContext();
    host.ask = [this](const QString& id, const QString& xml, std::function<void(const XmlElement&, bool)> answered) {
        sendIq(id, m_settings.domain, xml, std::move(answered));
    };
    host.whenKept = [this](std::function<void()> fn) { whenIncomingKept(std::move(fn)); };
    host.tellPart = [this](const QList<MessagePtr>& part, bool first, bool last) {
        announceOfflinePart(part, first, last);
    };
    host.tellCommands = [this](const QList<MessagePtr>& commands) {
        notifyDelegates([commands](ChatManagerDelegate* d) { d->didFinishedReceiveOfflineCmdMessages(commands); });
    };
    host.caughtUp = [this] { updateMarkers(); };
    host.newestFrom = [this](const QString& peer, qint64 before) {
        // The peer's newest among the conversation's latest few (the user's own between).
        const QList<MessagePtr> recent = this->store()->messagesBefore(peer, before, 50);
        for (auto m = recent.crbegin(); m != recent.crend(); ++m)
            if ((*m)->from() == peer)
                return (*m)->timestamp();
        return qint64(0);
    };
    m_start = std::make_unique<XmppSessionStart>(std::move(host));
    m_markers = std::make_unique<XmppReadMarkers>([this](const QString& peer, const QString& id) {
        m_transport->send(XmppStanza::displayed(id, XmppAddress::bareJid(peer, m_settings.domain)));
    });
}

XmppChatManager::~XmppChatManager()
{
    cancelAfter(m_reconnectTimer);
    cancelAfter(m_steadyTimer);
    cancelAfter(m_keepaliveTimer);
    cancelAfter(m_keepaliveDeadline);
    m_start.reset();
    m_transport->disconnect();
    m_transport->close();
}

XmppAccount XmppChatManager::account(const QString& username, const QString& password) const
{
    return {XmppAddress::bareJid(username, m_settings.domain) + QLatin1Char('/') + m_settings.resource,
            password, m_settings.host, m_settings.port};
}

// --- log-in and log-off -------------------------------------------------------

void XmppChatManager::asyncLogin(const QString& username, const QString& password, LoginCompletion completion,
                                 QObject* context)
{
    m_requests.enqueue({false, username, password, false, std::move(completion), ContextGuard(context)});
    pump();
}

void XmppChatManager::asyncLogoff(bool unbindDeviceToken, LoginCompletion completion, QObject* context)
{
    m_requests.enqueue({true, {}, {}, unbindDeviceToken, std::move(completion), ContextGuard(context)});
    pump();
}

void XmppChatManager::answer(const Request& request, const QJsonObject& info, const OptionalError& failure)
{
    if (!request.completion)
        return;
    // Always on a later turn, in the order the calls were made.
    later(nullptr, [request, info, failure] {
        if (request.guard.alive())
            request.completion(info, failure);
    });
}

// Answers the calls in order. A log-in waits while a connection attempt is under way, so
// overlapping log-ins of one user share that attempt.
void XmppChatManager::pump()
{
    while (!m_requests.isEmpty() && m_phase != Phase::Connecting) {
        const Request request = m_requests.dequeue();
        if (request.logoff) {
            logoffNow(request);
        } else if (request.username.isEmpty() || request.password.isEmpty()) {
            answer(request, {}, error(ChatError::InvalidParameter, "username or password is empty"));
        } else if (isLoggedIn()) {
            if (currentUser() == request.username)
                answer(request, infoFor(request.username), std::nullopt);
            else
                answer(request, {}, error(ChatError::AlreadyLoggedIn, "another user is logged in"));
        } else {
            m_requests.prepend(request);
            m_phase = Phase::Connecting;
            m_attemptUser = request.username;
            m_attemptPassword = request.password;
            Log::addSecret(request.password);
            m_transport->open(account(request.username, request.password));
        }
    }
}

void XmppChatManager::logoffNow(const Request& request)
{
    if (!isLoggedIn()) {
        answer(request, {}, error(ChatError::NotLoggedIn, "not logged in"));
        return;
    }
    m_transport->close();
    m_streamUp = false;
    failAwaiting(error(ChatError::NotLoggedIn, "logged off before the server took the message"));
    forgetSession();
    if (request.unbind)
        m_tokenBound = false;
    answer(request, {}, std::nullopt);
}

// Nothing of the session stays: no user, no password, no timers.
void XmppChatManager::forgetSession()
{
    endSession();
    cancelAfter(m_reconnectTimer);
    m_reconnectTimer = 0;
    m_reconnectInterval = firstReconnectInterval;
    m_refusedOnce = false;
    m_phase = Phase::Offline;
    setUser(std::nullopt, false);
    // The password stays registered with the log's redaction: the app may hold it too.
    m_password.clear();
    m_attemptPassword.clear();
    m_start->closeUser();
    m_markers->forget();
}

// The stream is up: the session begins, and counts as up once the server has answered
// the ping sent after the initial presence (the user is then available to peers, and the
// offline messages have come).
void XmppChatManager::onConnected()
{
    if (m_phase == Phase::Connecting) {
        m_password = m_attemptPassword;
        openStoreOfUser(m_attemptUser);
        m_readContext.ownUser = m_attemptUser;
        m_start->openUser(archivePositionFile(m_attemptUser));
        takeUpLeftSending();
    } else if (m_phase == Phase::Reconnecting) {
        // A new session: what went out on the lost link unconfirmed may or may not have
        // reached the server, and goes out again with its id (a peer keeps one message of
        // an id).
        requeueAwaiting();
    } else {
        return;
    }
    m_streamUp = true;
    beginSession();
}

// The server took up the lost session: what it had not handled of the lost link went out
// again, and what it sent us meanwhile comes now. The session is ready once the server has
// answered a ping: the messages still unconfirmed then lost their way (libstrophe does not
// keep what it wrote after the link broke) and go out again. A catch-up the lost link cut
// short goes on.
void XmppChatManager::onResumed()
{
    if (m_phase != Phase::Reconnecting) {
        onConnected();
        return;
    }
    m_streamUp = true;
    ++m_session;
    m_readingHeld = false;
    holdReadingWhileUnstored();
    m_resumePing = sendPing();
    armKeepalive();
    m_start->resume();
}

void XmppChatManager::onSessionReady()
{
    cancelAfter(m_steadyTimer);
    m_steadyTimer = after(callbackContext(), steadySession, [this] {
        m_steadyTimer = 0;
        m_reconnectInterval = firstReconnectInterval;
    });
    if (m_phase == Phase::Connecting) {
        setUser(m_attemptUser, true);
        m_phase = Phase::Online;
        keepAutoLoginRecord();
        sendQueued();
        updateMarkers();
        pump();
        return;
    }
    if (m_phase != Phase::Reconnecting)
        return;
    m_phase = Phase::Online;
    setUser(currentUser(), true);
    m_refusedOnce = false;
    notifyDelegates([](ChatManagerDelegate* d) { d->didAutoReconnectFinished(std::nullopt); });
    notifyDelegates([](ChatManagerDelegate* d) { d->didConnectionStateChanged(ConnectionState::Connected); });
    sendQueued();
    updateMarkers();
}

void XmppChatManager::onClosed(XmppCloseReason reason)
{
    m_streamUp = false;
    switch (m_phase) {
        case Phase::Connecting: {
            m_phase = Phase::Offline;
            const OptionalError failure =
                reason == XmppCloseReason::AuthenticationFailed
                    ? error(ChatError::AuthenticationFailure, "username or password is wrong")
                    : error(ChatError::ServerNotReachable, "the messaging server cannot be reached");
            // Every waiting call of the same user and password shares the answer.
            while (!m_requests.isEmpty() && !m_requests.head().logoff &&
                   m_requests.head().username == m_attemptUser &&
                   m_requests.head().password == m_attemptPassword)
                answer(m_requests.dequeue(), {}, failure);
            m_attemptPassword.clear();
            pump();
            break;
        }
        case Phase::Online:
            endSession();
            if (reason == XmppCloseReason::Conflict) {
                failAwaiting(error(ChatError::ServerNotReachable, "logged in on another device"));
                forgetSession();
                notifyDelegates([](ChatManagerDelegate* d) {
                    d->didConnectionStateChanged(ConnectionState::Disconnected);
                });
                notifyDelegates([](ChatManagerDelegate* d) { d->didLoginFromOtherDevice(); });
                break;
            }
            lose();
            break;
        case Phase::Reconnecting: {
            endSession();
            const bool refused = reason == XmppCloseReason::AuthenticationFailed;
            // The account was removed, or its password changed, on the server. A refusal
            // is believed when the next attempt meets it again: a server still starting
            // up can refuse a good password once.
            if (refused && m_refusedOnce) {
                const ChatError failure = error(ChatError::AuthenticationFailure, "password refused");
                failAwaiting(failure);
                forgetSession();
                notifyDelegates([failure](ChatManagerDelegate* d) { d->didAutoReconnectFinished(failure); });
                notifyDelegates([](ChatManagerDelegate* d) { d->didRemovedFromServer(); });
                break;
            }
            m_refusedOnce = refused;
            m_phase = Phase::WaitingToReconnect;
            const ChatError failure =
                refused ? error(ChatError::AuthenticationFailure, "password refused")
                        : error(ChatError::ServerNotReachable, "the messaging server cannot be reached");
            notifyDelegates([failure](ChatManagerDelegate* d) { d->didAutoReconnectFinished(failure); });
            scheduleReconnect();
            break;
        }
        case Phase::Offline:
        case Phase::WaitingToReconnect:
            break;
    }
}

// The link is gone while the user stays logged in: reconnect by ourselves.
void XmppChatManager::lose()
{
    // Uploads wait for the session with the rest (their slot requests end with the link).
    for (const auto& u : std::exchange(m_uploading, {}))
        queue(u.second);
    endSession();
    setUser(currentUser(), false);
    m_phase = Phase::WaitingToReconnect;
    // What the lost session never confirmed stays "sending": a session that takes it up
    // tells what the server handled, a new one sends it again.
    notifyDelegates(
        [](ChatManagerDelegate* d) { d->didConnectionStateChanged(ConnectionState::Disconnected); });
    scheduleReconnect();
}

void XmppChatManager::scheduleReconnect()
{
    cancelAfter(m_reconnectTimer);
    const double wait = m_reconnectInterval * (1 - QRandomGenerator::global()->generateDouble() / 2);
    m_reconnectInterval = std::min(m_reconnectInterval * 2, maxReconnectInterval);
    m_reconnectTimer = after(callbackContext(), wait, [this] {
        m_reconnectTimer = 0;
        reconnectNow();
    });
}

void XmppChatManager::retryNow()
{
    if (m_phase != Phase::WaitingToReconnect)
        return;
    cancelAfter(m_reconnectTimer);
    m_reconnectTimer = 0;
    m_reconnectInterval = firstReconnectInterval;
    reconnectNow();
}

void XmppChatManager::reconnectNow()
{
    if (m_phase != Phase::WaitingToReconnect)
        return;
    m_phase = Phase::Reconnecting;
    notifyDelegates([](ChatManagerDelegate* d) { d->willAutoReconnect(); });
    m_transport->reopen(account(currentUser(), m_password));
}

// A new session: the initial presence at once, then a ping whose answer comes after every
// offline message the server kept; beside them the catch-up with the archive
// (XmppSessionStart).
void XmppChatManager::beginSession()
{
    ++m_session;
    m_readingHeld = false;
    holdReadingWhileUnstored();
    armKeepalive();
    m_transport->send(XmppStanza::presence());
    m_batchPing = sendPing();
    m_start->begin();
}

void XmppChatManager::endSession()
{
    m_start->end();
    m_markers->setMayTell(false);
    // Requests the session will never answer fail now (an upload waiting for its slot).
    const auto unanswered = std::exchange(m_iqCallbacks, {});
    for (const PendingIq& pending : unanswered)
        pending.answered(XmlElement(), true);
    ++m_session;
    m_batchPing.clear();
    m_resumePing.clear();
    m_keepalivePing.clear();
    cancelAfter(m_steadyTimer);
    cancelAfter(m_keepaliveTimer);
    cancelAfter(m_keepaliveDeadline);
    m_steadyTimer = m_keepaliveTimer = m_keepaliveDeadline = 0;
}

QString XmppChatManager::sendPing()
{
    const QString id = XmppStanza::requestId(QLatin1Char('p'));
    m_transport->send(XmppStanza::ping(id, m_settings.domain));
    return id;
}

void XmppChatManager::armKeepalive()
{
    cancelAfter(m_keepaliveTimer);
    m_keepaliveTimer = after(callbackContext(), keepaliveInterval, [this] {
        m_keepaliveTimer = 0;
        if (!m_streamUp)
            return;
        m_keepalivePing = sendPing();
        m_keepaliveDeadline = after(callbackContext(), keepaliveTimeout, [this] {
            m_keepaliveDeadline = 0;
            if (!m_streamUp || m_keepalivePing.isEmpty())
                return;
            // The answer may wait on the link behind what we hold back ourselves.
            if (m_readingHeld) {
                armKeepalive();
                return;
            }
            KT_LOG(QStringLiteral("messaging: the server did not answer a ping; reconnecting"));
            // Without a closing stream, so that the server keeps the session to take up.
            m_transport->drop();
            onClosed(XmppCloseReason::Lost);
        });
    });
}

void XmppChatManager::failAwaiting(const ChatError& failure)
{
    requeueAwaiting();
    // An upload may never end once the link is gone.
    for (const auto& u : std::exchange(m_uploading, {}))
        queue(u.second);
    for (const Outgoing& o : std::exchange(m_queued, {}))
        finishSend(o.message, nullptr, failure);
}

// --- received stanzas -----------------------------------------------------------

void XmppChatManager::onStanza(const QString& xml)
{
    if (!m_streamUp)
        return;
    const auto stanza = XmlElement::parse(xml);
    if (!stanza) {
        KT_LOG(QStringLiteral("messaging: dropped a stanza that is not well-formed XML"));
        KT_LOG_PRIVATE(QStringLiteral("messaging: dropped: ") + xml.left(2000));
        return;
    }
    m_readContext.offlineBatch = !m_batchPing.isEmpty();
    m_readContext.nowMs = nowMs();
    const XmppStanza::Incoming in = XmppStanza::read(*stanza, m_readContext);
    switch (in.kind) {
        case XmppStanza::Incoming::Dropped:
            if (stanza->name == QLatin1String("message")) {
                KT_LOG(QStringLiteral("messaging: dropped a message: ") + in.reason);
                KT_LOG_PRIVATE(QStringLiteral("messaging: dropped: ") + xml.left(2000));
            }
            break;
        case XmppStanza::Incoming::ChatMessage:
            onChatMessage(in.message, in.archiveId, false);
            break;
        case XmppStanza::Incoming::Archived:
            onArchived(in);
            break;
        case XmppStanza::Incoming::Displayed:
            applyReadAck(in.id, in.from);
            break;
        case XmppStanza::Incoming::MessageError:
            onMessageError(in.id, in.from, in.errorCode);
            break;
        case XmppStanza::Incoming::IqResult:
        case XmppStanza::Incoming::IqError: {
            // Only the address a request went to answers it (pings go to the server).
            const auto pending = m_iqCallbacks.constFind(in.id);
            const QString to = pending == m_iqCallbacks.cend() ? m_settings.domain : pending->to;
            if (!XmppStanza::answersFrom(in.from, to, m_readContext)) {
                KT_LOG(QStringLiteral("messaging: dropped an answer from another address than asked"));
                break;
            }
            if (const PendingIq request = m_iqCallbacks.take(in.id); request.answered)
                request.answered(*stanza, in.kind == XmppStanza::Incoming::IqError);
            onIqResult(in.id, false);
            break;
        }
        case XmppStanza::Incoming::Ping:
            m_transport->send(XmppStanza::pong(in.id, in.from));
            break;
    }
}

// The link passed over a stanza too large to read. An archive result of the catch-up counts
// as read: the page goes on past it, so no later session asks for it again.
void XmppChatManager::onTooLarge(const QString& opening)
{
    const auto stanza = XmlElement::parse(opening);
    const XmlElement* result =
        stanza ? stanza->child(QStringLiteral("result"), QString::fromLatin1(XmppStanza::archiveNamespace)) : nullptr;
    if (result && XmppStanza::fromServer(stanza->attribute(QStringLiteral("from")), m_readContext) &&
        m_start->passedOver(result->attribute(QStringLiteral("queryid"))))
        KT_LOG(QStringLiteral("messaging: passed over an archived message too large to read (archive id %1)")
                    .arg(result->attribute(QStringLiteral("id")).left(64)));
    else
        KT_LOG(QStringLiteral("messaging: passed over a stanza too large to read"));
}

void XmppChatManager::onArchived(const XmppStanza::Incoming& in)
{
    if (m_start->takeArchived(in))
        onChatMessage(in.message, in.archiveId, true);
}

void XmppChatManager::onChatMessage(const MessagePtr& message, const QString& archiveId, bool archived)
{
    if (message->firstBody()->messageBodyType() == MessageBodyType::Command) {
        if (!m_start->batchCommand(message))
            notifyDelegates([message](ChatManagerDelegate* d) { d->didReceiveCmdMessage(message); });
        return;
    }
    if (!archived) {
        // Only offline messages carry the server's time.
        if (message->timestamp() && m_start->leaveToArchive(message, archiveId))
            return;
        if (message->timestamp())
            m_start->placeOffline(message);
        else
            message->setTimestamp(nowMs());
        m_start->received(message);
    }
    // Written off the GUI thread together with what comes meanwhile; told once stored.
    keepIncomingLater(message, [this, message, archiveId, archived, session = m_session] {
        fetchAtOnce(message);
        if (session != m_session || !m_start->stored(message, archiveId, archived))
            announceKeptTogether(message);
    });
    holdReadingWhileUnstored();
}

void XmppChatManager::holdReadingWhileUnstored()
{
    const int waiting = incomingWaiting();
    const bool hold = m_readingHeld ? waiting > maxReceivedUnstored / 2 : waiting >= maxReceivedUnstored;
    if (hold == m_readingHeld || !m_streamUp)
        return;
    m_readingHeld = hold;
    m_transport->holdReading(hold);
}

void XmppChatManager::onIqResult(const QString& id, bool)
{
    if (id == m_resumePing) {
        m_resumePing.clear();
        requeueAwaiting();
        onSessionReady();
    }
    if (id == m_batchPing) {
        m_batchPing.clear();
        // The offline messages are in once what came before the answer is stored.
        whenIncomingKept([this, session = m_session] {
            if (session != m_session)
                return;
            m_start->presenceSettled();
            onSessionReady();
        });
    }
    if (id == m_keepalivePing) {
        m_keepalivePing.clear();
        cancelAfter(m_keepaliveDeadline);
        m_keepaliveDeadline = 0;
        armKeepalive();
    }
    // The server handles stanzas in order: an answer to a ping sent after a message means
    // the message was taken, and an error for it would have come first.
    for (const QString& messageId : m_confirmedBy.take(id)) {
        const auto it = m_awaiting.find(messageId);
        if (it == m_awaiting.end())
            continue;
        const Outgoing o = it.value();
        m_awaiting.erase(it);
        finishSend(o.message, o.progress, std::nullopt);
    }
}

void XmppChatManager::onMessageError(const QString& id, const QString& from, int code)
{
    const ChatError refused{code, code == ChatError::MessageContainsInappropriateContent
                                      ? QStringLiteral("the message was refused for its content")
                                      : QStringLiteral("the server refused the message")};
    // Only the server, or the peer the message went to, can refuse it.
    const auto fromItsPeer = [&](const MessagePtr& m) {
        if (XmppStanza::fromPeerOrServer(from, m->conversationChatter(), m_readContext))
            return true;
        KT_LOG(QStringLiteral("messaging: dropped an error for a message from another address"));
        return false;
    };
    if (const auto it = m_awaiting.constFind(id); it != m_awaiting.cend()) {
        if (!fromItsPeer(it->message))
            return;
        const Outgoing o = m_awaiting.take(id);
        finishSend(o.message, o.progress, refused);
        return;
    }
    const MessagePtr m = store()->message(id);
    if (!m || m->from() != currentUser() || m->deliveryState() != MessageDeliveryState::Delivered ||
        !fromItsPeer(m))
        return;
    m->setDeliveryState(MessageDeliveryState::Failed);
    store()->updateMessage(m);
    const QString chatter = m->conversationChatter();
    notifyDelegates([id, chatter, refused](ChatManagerDelegate* d) {
        d->didReceiveMessageRefused(id, chatter, refused);
    });
}

// --- sending --------------------------------------------------------------------

void XmppChatManager::startSend(const MessagePtr& message, std::function<void(double)> progress)
{
    beginOutgoing(*message);
    const MessageBodyPtr body = message->firstBody();
    OptionalError failure;
    if (body)
        failure = AttachmentFiles::writePendingImage(*body, attachmentFolder());
    if (!failure)
        failure = MessageLimits::check(*message);
    if (message->messageType() != MessageType::Chat)
        failure = error(ChatError::InvalidParameter, "groups and chat rooms are not served");
    store()->insertMessage(message);
    if (!failure && !isLoggedIn())
        failure = error(ChatError::ServerNotReachable, "not connected to the messaging server");
    if (failure) {
        later(nullptr, [this, message, failure] { finishSend(message, nullptr, failure); });
        return;
    }
    const Outgoing outgoing{message, std::move(progress), ++m_sendOrder};
    after(callbackContext(), maxWaitForLink, [this, id = message->messageId()] { failUnsent(id); });
    if (m_phase == Phase::Online)
        dispatch(outgoing);
    else
        queue(outgoing);
}

void XmppChatManager::dispatch(const Outgoing& outgoing)
{
    const MessagePtr message = outgoing.message;
    const MessageBodyPtr body = message->firstBody();
    if (!body) {
        transmit(outgoing);
        return;
    }
    // Files without an address go up first (a resend uploads only what has none yet).
    const quint64 attempt = ++m_sendAttempts;
    m_uploading.insert(message->messageId(), {attempt, outgoing});
    m_attachments->upload(body, [this, outgoing, attempt](const OptionalError& uploadFailure) {
        const MessagePtr message = outgoing.message;
        store()->updateMessage(message);
        // Back in the queue when the link was lost (a resend may have taken over since): the
        // addresses of what went up stay for the next attempt.
        const auto uploading = m_uploading.constFind(message->messageId());
        if (uploading == m_uploading.constEnd() || uploading->first != attempt)
            return;
        m_uploading.erase(uploading);
        if (uploadFailure)
            finishSend(message, nullptr, uploadFailure);
        else if (m_phase == Phase::Online)
            transmit(outgoing);
        else
            queue(outgoing);
    });
}

void XmppChatManager::transmit(const Outgoing& outgoing)
{
    const MessagePtr& message = outgoing.message;
    m_awaiting.insert(message->messageId(), outgoing);
    m_transport->send(XmppStanza::message(
        *message, XmppAddress::bareJid(message->conversationChatter(), m_settings.domain)));
    m_confirmedBy[sendPing()] << message->messageId();
}

void XmppChatManager::queue(Outgoing outgoing)
{
    const auto at = std::upper_bound(m_queued.begin(), m_queued.end(), outgoing.order,
                                     [](quint64 order, const Outgoing& o) { return order < o.order; });
    m_queued.insert(at, std::move(outgoing));
}

// What went out and was never confirmed waits to go out again, marked as maybe taken.
void XmppChatManager::requeueAwaiting()
{
    m_confirmedBy.clear();
    for (Outgoing o : std::exchange(m_awaiting, {})) {
        o.mayBeTaken = true;
        queue(std::move(o));
    }
}

void XmppChatManager::sendQueued()
{
    for (const Outgoing& o : std::exchange(m_queued, {}))
        dispatch(o);
}

// Only what never went out fails: a message that may have reached the server stays
// "sending" until a session tells.
void XmppChatManager::failUnsent(const QString& messageId)
{
    const auto it = std::find_if(m_queued.begin(), m_queued.end(), [&](const Outgoing& o) {
        return o.message->messageId() == messageId && !o.mayBeTaken;
    });
    if (it == m_queued.end())
        return;
    const MessagePtr message = it->message;
    m_queued.erase(it);
    finishSend(message, nullptr, unsentInTime());
}

void XmppChatManager::sendIq(const QString& id, const QString& to, const QString& xml,
                             std::function<void(const XmlElement&, bool)> answered)
{
    if (!m_streamUp) {
        answered(XmlElement(), true);
        return;
    }
    m_iqCallbacks.insert(id, {to, std::move(answered)});
    m_transport->send(xml);
}

QString XmppChatManager::attachmentFolder() const
{
    const QString own = store()->attachmentFolder();
    return own.isEmpty() ? m_dataFolder + QStringLiteral("/attachments") : own;
}

void XmppChatManager::finishSend(const MessagePtr& message, const std::function<void(double)>& progress,
                                 const OptionalError& failure)
{
    message->setDeliveryState(failure ? MessageDeliveryState::Failed : MessageDeliveryState::Delivered);
    store()->updateMessage(message);
    if (progress && !failure)
        progress(1.0);
    notifyDelegates([message, failure](ChatManagerDelegate* d) { d->didSendMessage(message, failure); });
}

void XmppChatManager::sendDisplayedMarker(const MessagePtr& message)
{
    const QString sender = message->from();
    const QString id = message->messageId();
    if (message->messageType() != MessageType::Chat || sender.isEmpty())
        return;
    // May be called from the chat screen's queue: the stanza goes out from the GUI thread.
    QMetaObject::invokeMethod(
        callbackContext(),
        [this, sender, id, time = message->timestamp()] { markDisplayed(sender, id, time); },
        Qt::QueuedConnection);
}

void XmppChatManager::markDisplayed(const QString& peer, const QString& id, qint64 time)
{
    if (!isLoggedIn() || peer == currentUser())
        return;
    m_markers->saw(peer, id, time);
}

// Markers go out while the session is ready and nothing the server kept is missing; they
// wait for the turn after, when what the catch-up brought has been told.
void XmppChatManager::updateMarkers()
{
    const auto may = [this] { return m_phase == Phase::Online && m_start->isCaughtUp(); };
    if (!may()) {
        m_markers->setMayTell(false);
        return;
    }
    later(nullptr, [this, may] { m_markers->setMayTell(may()); });
}

// A process that ended before the server confirmed its sends left them "sending" in the
// store: each goes out once more (same id) when the session is up, in the order typed, and
// fails only when it has not gone out maxWaitForLink after it was typed.
void XmppChatManager::takeUpLeftSending()
{
    QSet<QString> known;
    for (const Outgoing& o : std::as_const(m_queued))
        known.insert(o.message->messageId());
    for (const MessagePtr& message : store()->messagesDelivering()) {
        const QString id = message->messageId();
        if (message->from() != m_attemptUser || known.contains(id) || m_awaiting.contains(id) ||
            m_uploading.contains(id))
            continue;
        const double left = maxWaitForLink - double(nowMs() - message->timestamp()) / 1000;
        if (left <= 0) {
            finishSend(message, nullptr, unsentInTime());
            continue;
        }
        after(callbackContext(), left, [this, id] { failUnsent(id); });
        queue({message, nullptr, ++m_sendOrder});
    }
}

void XmppChatManager::downloadAttachment(const QString& remote, Downloaded done)
{
    m_attachments->download(remote, attachmentFolder(), std::move(done));
}

// What a peer sees at once: thumbnails of pictures and videos, the files of voice
// messages. Full pictures and videos wait for asyncFetchMessage.
void XmppChatManager::fetchAtOnce(const MessagePtr& message)
{
    const MessageBodyPtr body = message->firstBody();
    switch (body->messageBodyType()) {
        case MessageBodyType::Image:
        case MessageBodyType::Video:
            if (!body->thumbnailRemotePath().isEmpty())
                fetch(message, true, nullptr, nullptr);
            break;
        case MessageBodyType::Voice:
            fetch(message, false, nullptr, nullptr);
            break;
        default:
            break;
    }
}

// --- rooms, push options, device token ------------------------------------------

void XmppChatManager::asyncJoinChatroom(const QString&, ChatroomCompletion completion, QObject* context)
{
    if (completion)
        later(context, [completion] {
            completion(nullptr, error(ChatError::InvalidParameter, "chat rooms are not served"));
        });
}

void XmppChatManager::asyncLeaveChatroom(const QString& chatroomId, ChatroomCompletion completion,
                                         QObject* context)
{
    asyncJoinChatroom(chatroomId, std::move(completion), context);
}

namespace {

// A file of the user's in `folder`, named by a digest of the user name.
QString userFile(const QString& folder, const QString& prefix, const QString& user)
{
    const QByteArray digest = QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return folder + QLatin1Char('/') + prefix + QString::fromLatin1(digest) + QStringLiteral(".json");
}

}  // namespace

QString XmppChatManager::pushOptionsFile() const
{
    return userFile(m_dataFolder, QStringLiteral("push-"), currentUser());
}

QString XmppChatManager::archivePositionFile(const QString& user) const
{
    return userFile(m_dataFolder, QStringLiteral("archive-"), user);
}

void XmppChatManager::updatePushOptions(const PushNotificationOptions& options, ErrorCompletion completion,
                                        QObject* context)
{
    // There is no push on the desktop: the options are only kept.
    m_pushOptions = options;
    Files::writeAtomic(pushOptionsFile(),
                       QJsonDocument(QJsonObject{{QStringLiteral("displayStyle"), options.displayStyle},
                                                 {QStringLiteral("nickname"), options.nickname},
                                                 {QStringLiteral("noDisturbing"), options.noDisturbing}})
                           .toJson());
    if (completion)
        later(context, [completion] { completion(std::nullopt); });
}

void XmppChatManager::bindDeviceToken(const QByteArray& token)
{
    ChatManager::bindDeviceToken(token);
    m_tokenBound = !token.isEmpty();
}

// --- automatic log-in -------------------------------------------------------------

QString XmppChatManager::autoLoginFile() const
{
    return m_dataFolder + QStringLiteral("/autologin.json");
}

void XmppChatManager::setIsAutoLoginEnabled(bool enabled)
{
    m_autoLogin = enabled;
    if (!enabled) {
        // Nothing of the session outlives the process.
        Files::writeAtomic(autoLoginFile(),
                           QJsonDocument(QJsonObject{{QStringLiteral("enabled"), false}}).toJson());
        CredentialStore::current().remove(autoLoginCredentialKey());
        return;
    }
    keepAutoLoginRecord();
}

void XmppChatManager::keepAutoLoginRecord()
{
    if (!m_autoLogin)
        return;
    QJsonObject record{{QStringLiteral("enabled"), true}};
    if (isLoggedIn() && !m_password.isEmpty()) {
        record.insert(QStringLiteral("username"), currentUser());
        CredentialStore::current().store(autoLoginCredentialKey(), m_password);
    }
    Files::writeAtomic(autoLoginFile(), QJsonDocument(record).toJson());
}

void XmppChatManager::start()
{
    const QJsonObject record = QJsonDocument::fromJson(Files::read(autoLoginFile())).object();
    const QString user = record.value(QStringLiteral("username")).toString();
    if (!m_autoLogin || user.isEmpty())
        return;
    CredentialStore::current().load(
        {autoLoginCredentialKey()}, callbackContext(), [this, user](const CredentialStore::Values& values) {
            const QString password = values.value(autoLoginCredentialKey());
            const QJsonObject info = infoFor(user);
            notifyDelegates([info](ChatManagerDelegate* d) { d->willAutoLogin(info, std::nullopt); });
            asyncLogin(user, password, [this](const QJsonObject& info, const OptionalError& failure) {
                notifyDelegates([info, failure](ChatManagerDelegate* d) { d->didAutoLogin(info, failure); });
            });
        });
}

}  // namespace kit
