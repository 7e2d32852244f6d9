#include "kit/messaging/StropheTransport.h"

#include "kit/core/Log.h"

#include <strophe.h>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace kit {

namespace {

// One stream: its own libstrophe context, so the log lines that name a failed
// authentication belong to it alone.
struct Session {
    quint64 id = 0;
    xmpp_ctx_t* ctx = nullptr;
    xmpp_conn_t* conn = nullptr;
    xmpp_log_t log{};
    bool up = false;
    bool closing = false;  // closed by us: nothing more is reported
    bool ended = false;
    bool authFailed = false;
    std::shared_ptr<StropheTransport::Link> link;

    // Hands fn to the transport on the GUI thread, while it lives.
    void report(std::function<void(XmppTransport*)> fn) const { link->post(id, std::move(fn)); }
};

bool isSaslFailure(const char* msg)
{
    // libstrophe logs "SASL <mechanism> auth failed" when the server answers <failure/>.
    const QByteArray line(msg);
    return line.startsWith("SASL ") && line.endsWith(" auth failed");
}

void logHandler(void* userdata, xmpp_log_level_t level, const char*, const char* msg)
{
    auto* session = static_cast<Session*>(userdata);
    if (isSaslFailure(msg))
        session->authFailed = true;
    // Debug lines carry whole stanzas (chat text, authentication data): never logged.
    if (level >= XMPP_LEVEL_WARN)
        Log::write("libstrophe", 0, QString::fromUtf8(msg).left(300));
}

XmppCloseReason reasonOf(const Session& s, xmpp_stream_error_t* streamError)
{
    if (!s.up)
        return s.authFailed ? XmppCloseReason::AuthenticationFailed : XmppCloseReason::Unreachable;
    if (streamError && streamError->type == XMPP_SE_CONFLICT)
        return XmppCloseReason::Conflict;
    return XmppCloseReason::Lost;
}

void connHandler(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t* streamError, void* userdata)
{
    auto* s = static_cast<Session*>(userdata);
    if (event == XMPP_CONN_CONNECT) {
        s->up = true;
        if (!s->closing)
            s->report([](XmppTransport* t) { emit t->connected(); });
        return;
    }
    if (event == XMPP_CONN_RAW_CONNECT || s->ended)
        return;
    s->ended = true;
    const XmppCloseReason reason = reasonOf(*s, streamError);
    if (!s->closing)
        s->report([reason](XmppTransport* t) { emit t->closed(reason); });
}

int stanzaHandler(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata)
{
    auto* s = static_cast<Session*>(userdata);
    char* buffer = nullptr;
    size_t length = 0;
    if (!s->closing && xmpp_stanza_to_text(stanza, &buffer, &length) == XMPP_EOK) {
        const QString xml = QString::fromUtf8(buffer, qsizetype(length));
        xmpp_free(s->ctx, buffer);
        s->report([xml](XmppTransport* t) { emit t->stanzaReceived(xml); });
    }
    return 1;
}

}  // namespace

void StropheTransport::Link::post(quint64 session, std::function<void(XmppTransport*)> fn)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!target)
        return;
    // Runs on the GUI thread, unless the session was closed or replaced meanwhile; dropped
    // with the transport.
    StropheTransport* t = target;
    QMetaObject::invokeMethod(
        t,
        [t, session, fn = std::move(fn)] {
            if (session == t->m_session)
                fn(t);
        },
        Qt::QueuedConnection);
}

// The one thread that calls libstrophe, shared by every transport of the process.
struct StropheTransport::Worker {
    struct Command {
        enum Kind { Open, Send, Close } kind;
        quint64 session;
        XmppAccount account;
        QByteArray stanza;
        std::shared_ptr<Link> link;
    };

    std::mutex lock;
    std::deque<Command> commands;
    std::atomic<bool> stopping{false};
    std::list<Session> sessions;
    std::thread thread;

    Worker()
    {
        thread = std::thread([this] { run(); });
    }
    ~Worker()
    {
        stopping = true;
        thread.join();
    }

    static std::shared_ptr<Worker> shared()
    {
        static std::mutex made;
        static std::weak_ptr<Worker> current;
        std::lock_guard<std::mutex> guard(made);
        std::shared_ptr<Worker> worker = current.lock();
        if (!worker) {
            static std::once_flag initialized;
            std::call_once(initialized, [] { xmpp_initialize(); });
            worker = std::make_shared<Worker>();
            current = worker;
        }
        return worker;
    }

    void push(Command c)
    {
        std::lock_guard<std::mutex> guard(lock);
        commands.push_back(std::move(c));
    }

    Session* find(quint64 id)
    {
        for (Session& s : sessions)
            if (s.id == id && !s.ended)
                return &s;
        return nullptr;
    }

    void openSession(quint64 id, const XmppAccount& account, std::shared_ptr<Link> link)
    {
        Session& s = sessions.emplace_back();
        s.id = id;
        s.link = std::move(link);
        s.log = {logHandler, &s};
        s.ctx = xmpp_ctx_new(nullptr, &s.log);
        s.conn = xmpp_conn_new(s.ctx);
        const bool loopback =
            QHostAddress(account.host).isLoopback() || account.host == QLatin1String("localhost");
        // Loopback servers (tests, the demo) speak plain XMPP; every other one TLS, verified.
        xmpp_conn_set_flags(s.conn, loopback ? XMPP_CONN_FLAG_DISABLE_TLS : XMPP_CONN_FLAG_MANDATORY_TLS);
        xmpp_conn_set_jid(s.conn, account.jid.toUtf8().constData());
        xmpp_conn_set_pass(s.conn, account.password.toUtf8().constData());
        xmpp_handler_add(s.conn, stanzaHandler, nullptr, nullptr, nullptr, &s);
        if (xmpp_connect_client(s.conn, account.host.toUtf8().constData(), account.port, connHandler, &s) !=
            XMPP_EOK) {
            s.ended = true;
            s.report([](XmppTransport* t) { emit t->closed(XmppCloseReason::Unreachable); });
        }
    }

    void sendOn(quint64 id, const QByteArray& text)
    {
        Session* s = find(id);
        if (!s || !s->up || s->closing)
            return;
        if (xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(s->ctx, text.constData())) {
            xmpp_send(s->conn, stanza);
            xmpp_stanza_release(stanza);
        }
    }

    void closeSession(quint64 id)
    {
        Session* s = find(id);
        if (!s)
            return;
        s->closing = true;
        if (xmpp_conn_is_connecting(s->conn) || xmpp_conn_is_connected(s->conn))
            xmpp_disconnect(s->conn);
        else
            s->ended = true;
    }

    void releaseEnded()
    {
        for (auto it = sessions.begin(); it != sessions.end();) {
            // A stream libstrophe ended without calling the handler (it gave up on its
            // own, e.g. when the server offered no mechanism it knows) is reported too.
            if (!it->ended && xmpp_conn_is_disconnected(it->conn)) {
                it->ended = true;
                const XmppCloseReason reason = reasonOf(*it, nullptr);
                if (!it->closing)
                    it->report([reason](XmppTransport* t) { emit t->closed(reason); });
            }
            if (it->ended) {
                xmpp_conn_release(it->conn);
                xmpp_ctx_free(it->ctx);
                it = sessions.erase(it);
            } else {
                ++it;
            }
        }
    }

    void runOnce(unsigned long timeoutMs)
    {
        if (sessions.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return;
        }
        const unsigned long each = std::max<unsigned long>(1, timeoutMs / sessions.size());
        for (Session& s : sessions)
            xmpp_run_once(s.ctx, each);
    }

    void run()
    {
        while (!stopping) {
            std::deque<Command> todo;
            {
                std::lock_guard<std::mutex> guard(lock);
                todo.swap(commands);
            }
            for (Command& c : todo) {
                switch (c.kind) {
                    case Command::Open:
                        openSession(c.session, c.account, c.link);
                        break;
                    case Command::Send:
                        sendOn(c.session, c.stanza);
                        break;
                    case Command::Close:
                        closeSession(c.session);
                        break;
                }
            }
            runOnce(10);
            releaseEnded();
        }
        // Closing streams, so the server ends the sessions at once (it keeps messages
        // for an account with no session), then whatever is left is dropped.
        for (Session& s : sessions)
            closeSession(s.id);
        for (int i = 0; i < 50 && !sessions.empty(); ++i) {
            runOnce(10);
            releaseEnded();
        }
        for (Session& s : sessions) {
            xmpp_conn_release(s.conn);
            xmpp_ctx_free(s.ctx);
        }
        sessions.clear();
    }
};

namespace {
std::atomic<quint64> lastSession{0};
}  // namespace

StropheTransport::StropheTransport(QObject* parent)
    : XmppTransport(parent), m_link(std::make_shared<Link>()), m_worker(Worker::shared())
{
    m_link->target = this;
}

StropheTransport::~StropheTransport()
{
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        m_link->target = nullptr;
    }
    close();
}

void StropheTransport::open(const XmppAccount& account)
{
    close();
    m_session = ++lastSession;
    m_worker->push({Worker::Command::Open, m_session, account, {}, m_link});
}

void StropheTransport::send(const QString& stanza)
{
    m_worker->push({Worker::Command::Send, m_session, {}, stanza.toUtf8(), nullptr});
}

void StropheTransport::close()
{
    if (m_session)
        m_worker->push({Worker::Command::Close, m_session, {}, {}, nullptr});
    m_session = 0;
}

}  // namespace kit
