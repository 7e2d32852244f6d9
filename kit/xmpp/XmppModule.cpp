// The module that carries libstrophe: the XMPP streams. libstrophe is not thread-safe,
// so every call into it happens on one thread of the module's own.
#include "kit/messaging/XmppStreams.h"

#include <strophe.h>
#include <QHostAddress>
#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

namespace {

using kit::XmppCloseReason;
using kit::XmppStreamEvent;

// Stanzas go to libstrophe a few at a time, as it writes them; the rest wait here, counted.
// A link on which more than maxUnsentBytes wait (a server that stops reading, or a caller
// sending faster than any link carries) is lost, not a queue that grows without end.
constexpr int sendWindow = 256;
constexpr qint64 maxUnsentBytes = 4 * 1024 * 1024;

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
    std::deque<QByteArray> unsent;  // not handed to libstrophe yet
    qint64 unsentBytes = 0;
    kit::XmppStreams::Report report;
    const std::function<void(const QString&)>* warn = nullptr;

    void tell(XmppStreamEvent::Kind kind, const QString& stanza = {},
              XmppCloseReason reason = XmppCloseReason::Unreachable) const
    {
        if (report)
            report(XmppStreamEvent{kind, stanza, reason});
    }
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
    if (level >= XMPP_LEVEL_WARN && session->warn && *session->warn)
        (*session->warn)(QString::fromUtf8(msg).left(300));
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
            s->tell(XmppStreamEvent::Connected);
        return;
    }
    if (event == XMPP_CONN_RAW_CONNECT || s->ended)
        return;
    s->ended = true;
    if (!s->closing)
        s->tell(XmppStreamEvent::Closed, {}, reasonOf(*s, streamError));
}

int stanzaHandler(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata)
{
    auto* s = static_cast<Session*>(userdata);
    char* buffer = nullptr;
    size_t length = 0;
    if (!s->closing && xmpp_stanza_to_text(stanza, &buffer, &length) == XMPP_EOK) {
        const QString xml = QString::fromUtf8(buffer, qsizetype(length));
        xmpp_free(s->ctx, buffer);
        s->tell(XmppStreamEvent::Stanza, xml);
    }
    return 1;
}

class Worker : public kit::XmppStreams {
public:
    explicit Worker(std::function<void(const QString&)> log) : m_log(std::move(log))
    {
        static std::once_flag initialized;
        std::call_once(initialized, [] { xmpp_initialize(); });
        m_thread = std::thread([this] { run(); });
    }
    ~Worker() override
    {
        m_stopping = true;
        m_thread.join();
    }

    void open(quint64 stream, const kit::XmppAccount& account, Report report) override
    {
        push({Command::Open, stream, account, {}, std::move(report)});
    }
    void send(quint64 stream, const QByteArray& stanza) override
    {
        push({Command::Send, stream, {}, stanza, {}});
    }
    void close(quint64 stream) override { push({Command::Close, stream, {}, {}, {}}); }

private:
    struct Command {
        enum Kind { Open, Send, Close } kind;
        quint64 session;
        kit::XmppAccount account;
        QByteArray stanza;
        Report report;
    };

    void push(Command c)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_commands.push_back(std::move(c));
    }

    Session* find(quint64 id)
    {
        for (Session& s : m_sessions)
            if (s.id == id && !s.ended)
                return &s;
        return nullptr;
    }

    void openSession(quint64 id, const kit::XmppAccount& account, Report report)
    {
        Session& s = m_sessions.emplace_back();
        s.id = id;
        s.report = std::move(report);
        s.warn = &m_log;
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
            s.tell(XmppStreamEvent::Closed, {}, XmppCloseReason::Unreachable);
        }
    }

    void sendOn(quint64 id, const QByteArray& text)
    {
        Session* s = find(id);
        if (!s || !s->up || s->closing)
            return;
        s->unsent.push_back(text);
        s->unsentBytes += text.size();
        if (s->unsentBytes > maxUnsentBytes) {
            s->tell(XmppStreamEvent::Closed, {}, XmppCloseReason::Lost);
            s->unsent.clear();
            s->unsentBytes = 0;
            closeSession(id);
        }
    }

    // Hands waiting stanzas on while libstrophe's queue has room (all of them when `all`).
    void feed(Session& s, bool all = false)
    {
        while (!s.unsent.empty() && (all || xmpp_conn_send_queue_len(s.conn) < sendWindow)) {
            const QByteArray text = std::move(s.unsent.front());
            s.unsent.pop_front();
            s.unsentBytes -= text.size();
            if (xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(s.ctx, text.constData())) {
                xmpp_send(s.conn, stanza);
                xmpp_stanza_release(stanza);
            }
        }
    }

    void closeSession(quint64 id)
    {
        Session* s = find(id);
        if (!s)
            return;
        // What was sent before the close goes out before the closing stream.
        feed(*s, true);
        s->closing = true;
        if (xmpp_conn_is_connecting(s->conn) || xmpp_conn_is_connected(s->conn))
            xmpp_disconnect(s->conn);
        else
            s->ended = true;
    }

    void releaseEnded()
    {
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            // A stream libstrophe ended without calling the handler (it gave up on its
            // own, e.g. when the server offered no mechanism it knows) is reported too.
            if (!it->ended && xmpp_conn_is_disconnected(it->conn)) {
                it->ended = true;
                if (!it->closing)
                    it->tell(XmppStreamEvent::Closed, {}, reasonOf(*it, nullptr));
            }
            if (it->ended) {
                xmpp_conn_release(it->conn);
                xmpp_ctx_free(it->ctx);
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }

    void runOnce(unsigned long timeoutMs)
    {
        if (m_sessions.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return;
        }
        const unsigned long each = std::max<unsigned long>(1, timeoutMs / m_sessions.size());
        for (Session& s : m_sessions) {
            feed(s);
            xmpp_run_once(s.ctx, each);
        }
    }

    void run()
    {
        while (!m_stopping) {
            std::deque<Command> todo;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                todo.swap(m_commands);
            }
            for (Command& c : todo) {
                switch (c.kind) {
                    case Command::Open:
                        openSession(c.session, c.account, std::move(c.report));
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
        for (Session& s : m_sessions)
            closeSession(s.id);
        for (int i = 0; i < 50 && !m_sessions.empty(); ++i) {
            runOnce(10);
            releaseEnded();
        }
        for (Session& s : m_sessions) {
            xmpp_conn_release(s.conn);
            xmpp_ctx_free(s.ctx);
        }
        m_sessions.clear();
    }

    const std::function<void(const QString&)> m_log;
    std::mutex m_lock;
    std::deque<Command> m_commands;
    std::atomic<bool> m_stopping{false};
    std::list<Session> m_sessions;
    std::thread m_thread;
};

}  // namespace

extern "C" Q_DECL_EXPORT kit::XmppStreams* kt_xmpp_streams_create(std::function<void(const QString&)> log)
{
    return new Worker(std::move(log));
}
