// The module that carries libstrophe: the XMPP streams. libstrophe is not thread-safe,
// so every call into it happens on one thread of the module's own.
#include "kit/messaging/XmppStreams.h"
#include "kit/xmpp/LostStreams.h"
#include "kit/xmpp/StreamManagement.h"
#include "kit/xmpp/XmlDepthGuard.h"
#include "kit/xmpp/XmppSession.h"

#include <pthread.h>
#include <strophe.h>
#include <sys/socket.h>
#include <QHostAddress>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using kit::XmppCloseReason;
using kit::XmppStreamEvent;
using kit::xmpp::Session;
using kit::xmpp::StreamManagement;

// How deep a stanza may nest (the stanza itself is 1): more than any stanza the kit reads
// needs. libstrophe builds, renders and frees a stanza's tree by recursion, so the bytes of
// an element nested deeper never reach its parser (XmlDepthGuard keeps one level more than
// this, so that a stanza cut there shows as too deep), and what does reach it is dropped
// here before anything renders it.
constexpr int maxStanzaDepth = 32;
// The stream's own element is one level above its stanzas.
constexpr int maxStreamDepth = maxStanzaDepth + 2;
// How many bytes one stanza may take on the wire (XmppStreams::maxStanzaBytes): the parser
// holds a stanza whole, so a server sending one without end would grow memory without
// bound. The largest stanza the client reads is 256 Ki characters (the reader drops longer
// ones), at most 768 KiB of UTF-8; what a message may carry (4,096 characters of text, 8 KiB
// of ext) is far less, and servers refuse larger stanzas from their own clients (Prosody
// past 256 KiB), but a server may hold (and hand back from its archive) one it took from
// elsewhere. Such a stanza is passed over (XmlDepthGuard ends it where it reached the
// bound): libstrophe counts it, the caller learns of it as too large, and the stream reads
// on after it. Closing the stream instead would not help: the next session would be
// handed the same stanza again.
constexpr std::size_t maxStanzaBytes = std::size_t(kit::XmppStreams::maxStanzaBytes);

// Stanzas go to libstrophe a few at a time, as it writes them; the rest wait here, counted.
// A link on which more than maxUnsentBytes wait (a server that stops reading, or a caller
// sending faster than any link carries) is lost, not a queue that grows without end.
constexpr int sendWindow = 256;
constexpr qint64 maxUnsentBytes = 4 * 1024 * 1024;

bool isSaslFailure(const char* msg)
{
    // libstrophe logs "SASL <mechanism> auth failed" when the server answers <failure/>.
    const QByteArray line(msg);
    return line.startsWith("SASL ") && line.endsWith(" auth failed");
}

void logHandler(void* userdata, xmpp_log_level_t level, const char*, const char* msg)
{
    auto* session = static_cast<Session*>(userdata);
    if (!session)  // a lost stream's context, kept for the one that follows
        return;
    if (isSaslFailure(msg))
        session->authFailed = true;
    // Debug lines carry whole stanzas (chat text, authentication data): never logged.
    if (level >= XMPP_LEVEL_WARN)
        session->warnLine(QString::fromUtf8(msg).left(300));
}

XmppCloseReason reasonOf(const Session& s, xmpp_stream_error_t* streamError)
{
    if (!s.up)
        return s.authFailed ? XmppCloseReason::AuthenticationFailed : XmppCloseReason::Unreachable;
    if (streamError && streamError->type == XMPP_SE_CONFLICT)
        return XmppCloseReason::Conflict;
    return XmppCloseReason::Lost;
}

// Tells the caller the session is up once it is bound and stream management settled:
// only then does what the caller sends count alike on both sides (StreamManagement).
void settle(Session& s)
{
    if (s.up || s.ended || !s.sm.settled())
        return;
    s.up = true;
    if (!s.closing)
        s.tell(XmppStreamEvent::Connected);
}

void connHandler(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t* streamError, void* userdata)
{
    auto* s = static_cast<Session*>(userdata);
    if (event == XMPP_CONN_CONNECT) {
        s->sm.bound();
        settle(*s);
        return;
    }
    if (event == XMPP_CONN_RAW_CONNECT || s->ended)
        return;
    s->ended = true;
    s->lost = reasonOf(*s, streamError) == XmppCloseReason::Lost;
    if (!s->closing)
        s->tell(XmppStreamEvent::Closed, {}, reasonOf(*s, streamError));
}

// A probe: the bare stream opens once the link is up; one that ends before the server
// answered it ends the attempt (the stream's state stays for the next).
void probeHandler(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*, void* userdata)
{
    auto* s = static_cast<Session*>(userdata);
    if (conn != s->conn || event == XMPP_CONN_CONNECT)
        return;
    if (event == XMPP_CONN_RAW_CONNECT) {
        xmpp_conn_open_stream_default(conn);
        return;
    }
    if (s->ended)
        return;
    s->ended = true;
    if (!s->closing)
        s->tell(XmppStreamEvent::Closed, {}, XmppCloseReason::Unreachable);
}

// Whether no element of `stanza` nests deeper than `limit`, walked with a path of its own
// (libstrophe's tree has no way up), which stops growing past the limit.
bool nestsWithin(xmpp_stanza_t* stanza, int limit)
{
    std::vector<xmpp_stanza_t*> path{stanza};  // path[i] nests i + 1 deep
    for (;;) {
        if (xmpp_stanza_t* child = xmpp_stanza_get_children(path.back())) {
            // A text node is a leaf and no level of its own.
            if (xmpp_stanza_is_tag(child) && int(path.size()) >= limit)
                return false;
            path.push_back(child);
            continue;
        }
        // On to the next sibling here or further up; the stanza's own are not its.
        for (;;) {
            if (path.size() == 1)
                return true;
            xmpp_stanza_t* next = xmpp_stanza_get_next(path.back());
            path.pop_back();
            if (next) {
                path.push_back(next);
                break;
            }
        }
    }
}

int stanzaHandler(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata)
{
    auto* s = static_cast<Session*>(userdata);
    if (s->closing || stanza == s->passingOver)
        return 1;
    // Stream management's own elements are libstrophe's business.
    if (const char* ns = xmpp_stanza_get_ns(stanza); ns && std::strcmp(ns, "urn:xmpp:sm:3") == 0)
        return 1;
    if (!nestsWithin(stanza, maxStanzaDepth)) {
        s->warnLine(QStringLiteral("a stanza nested deeper than %1 levels was dropped").arg(maxStanzaDepth));
        return 1;
    }
    char* buffer = nullptr;
    size_t length = 0;
    if (xmpp_stanza_to_text(stanza, &buffer, &length) == XMPP_EOK) {
        const QString xml = QString::fromUtf8(buffer, qsizetype(length));
        xmpp_free(s->ctx, buffer);
        s->tell(XmppStreamEvent::Stanza, xml);
    }
    return 1;
}

}  // namespace

// What the module puts between libstrophe and the server. libstrophe is linked from its
// static library with the linker's --wrap on four functions of its parser and on its PLAIN
// mechanism (kit/xmpp/CMakeLists.txt): every byte a server sends passes an XmlDepthGuard
// before the parser builds a tree of it, a stanza that grew past its bound is passed over,
// a stream whose XML broke is closed at once, what the server says of stream management
// is read first (StreamManagement), and the password never goes out as PLAIN on a stream
// without TLS. All of it runs on the module's thread, as every call into libstrophe
// does.
//
// libstrophe's parser, as its own parser.h declares it:
extern "C" {
struct parser_t;
using parser_start_callback = void (*)(char* name, char** attrs, void* userdata);
using parser_end_callback = void (*)(char* name, void* userdata);
using parser_stanza_callback = void (*)(xmpp_stanza_t* stanza, void* userdata);
}

namespace {

// libstrophe's callbacks for one parser, which the module's pass each stanza on to.
struct ParserCallbacks {
    parser_start_callback start;
    parser_end_callback end;
    parser_stanza_callback stanza;
    void* userdata;  // the connection
};

struct Hooks {
    struct Parser {
        kit::XmlDepthGuard guard{maxStreamDepth, maxStanzaBytes};
        const void* owner;  // the connection the parser reads for
        std::unique_ptr<ParserCallbacks> callbacks;
    };
    std::unordered_map<const parser_t*, Parser> parsers;
    // Connections whose server sent what is not XML, until the worker closes them.
    std::unordered_set<const void*> malformed;
    std::unordered_map<const xmpp_ctx_t*, Session*> sessions;
    // While the parser is fed the end the guard gave a stanza it passes over.
    bool passingOver = false;
};
thread_local Hooks hooks;

constexpr const char* streamNamespace = "http://etherx.jabber.org/streams";
constexpr const char* stanzaErrorNamespace = "urn:ietf:params:xml:ns:xmpp-stanzas";

// What the server says of stream management, read before libstrophe reads it
// (StreamManagement). False: the element is kept from libstrophe.
bool heedStreamManagement(Session& s, xmpp_stanza_t* stanza)
{
    const char* ns = xmpp_stanza_get_ns(stanza);
    const char* name = xmpp_stanza_get_name(stanza);
    if (!ns || !name || s.closing)
        return true;
    if (std::strcmp(name, "features") == 0 && std::strcmp(ns, streamNamespace) == 0) {
        const std::string sm(StreamManagement::smNamespace);
        s.sm.features(xmpp_stanza_get_child_by_ns(stanza, sm.c_str()) != nullptr);
        return true;
    }
    const auto attribute = [stanza](const char* key) -> std::optional<std::string_view> {
        if (const char* value = xmpp_stanza_get_attribute(stanza, key))
            return value;
        return std::nullopt;
    };
    const StreamManagement::Element element{
        name,
        ns,
        attribute("id"),
        attribute("previd"),
        attribute("h"),
        xmpp_stanza_get_child_by_ns(stanza, stanzaErrorNamespace) != nullptr};
    if (s.sm.heed(element) == StreamManagement::Verdict::Read)
        return true;
    s.warnLine(QStringLiteral("the server answered the request to take up the lost stream with <%1/>, "
                              "which takes up nothing: a new session starts")
                   .arg(QString::fromUtf8(name)));
    s.tell(XmppStreamEvent::Refused);
    return false;
}

// A passed-over stanza as far as it came: its elements with their attributes, each closed,
// without their texts.
QString openingOf(xmpp_stanza_t* stanza)
{
    QString xml;
    const auto open = [&xml](xmpp_stanza_t* e) {
        xml += QLatin1Char('<') + QString::fromUtf8(xmpp_stanza_get_name(e));
        std::vector<const char*> attributes(std::size_t(xmpp_stanza_get_attribute_count(e)) * 2);
        const int count = xmpp_stanza_get_attributes(e, attributes.data(), int(attributes.size()));
        for (int i = 0; i + 1 < count; i += 2)
            xml += QLatin1Char(' ') + QString::fromUtf8(attributes[std::size_t(i)]) + QStringLiteral("=\"") +
                   QString::fromUtf8(attributes[std::size_t(i) + 1]).toHtmlEscaped() + QLatin1Char('"');
    };
    const auto tagChild = [](xmpp_stanza_t* e) {
        while (e && !xmpp_stanza_is_tag(e))
            e = xmpp_stanza_get_next(e);
        return e;
    };
    // Walked with a path of its own, as nestsWithin() does (the guard bounds its depth).
    std::vector<xmpp_stanza_t*> path{stanza};
    open(stanza);
    for (;;) {
        if (xmpp_stanza_t* child = tagChild(xmpp_stanza_get_children(path.back()))) {
            xml += QLatin1Char('>');
            path.push_back(child);
            open(child);
            continue;
        }
        xml += QStringLiteral("/>");
        for (;;) {
            if (path.size() == 1)
                return xml;
            xmpp_stanza_t* next = tagChild(xmpp_stanza_get_next(path.back()));
            path.pop_back();
            if (next) {
                path.push_back(next);
                open(next);
                break;
            }
            xml += QStringLiteral("</") + QString::fromUtf8(xmpp_stanza_get_name(path.back())) +
                   QLatin1Char('>');
        }
    }
}

// A stanza the guard passed over (its rest never reached the parser): told as such, once.
void passOver(Session& s, xmpp_stanza_t* stanza)
{
    const char* id = xmpp_stanza_get_id(stanza);
    s.warnLine(QStringLiteral("a stanza larger than %1 bytes was passed over: <%2%3>")
                   .arg(maxStanzaBytes)
                   .arg(QString::fromUtf8(xmpp_stanza_get_name(stanza)),
                        id ? QStringLiteral(" id=\"%1\"").arg(QString::fromUtf8(id).left(100).toHtmlEscaped())
                           : QString()));
    const char* ns = xmpp_stanza_get_ns(stanza);
    // Stream management's own elements are libstrophe's.
    if (!s.closing && !(ns && StreamManagement::smNamespace == ns))
        s.tell(XmppStreamEvent::StanzaTooLarge, openingOf(stanza));
}

void startThrough(char* name, char** attrs, void* userdata)
{
    const auto* c = static_cast<const ParserCallbacks*>(userdata);
    c->start(name, attrs, c->userdata);
}

void endThrough(char* name, void* userdata)
{
    const auto* c = static_cast<const ParserCallbacks*>(userdata);
    c->end(name, c->userdata);
}

void stanzaThrough(xmpp_stanza_t* stanza, void* userdata)
{
    const auto* c = static_cast<const ParserCallbacks*>(userdata);
    const bool passedOver = std::exchange(hooks.passingOver, false);
    const auto it = hooks.sessions.find(xmpp_conn_get_context(static_cast<xmpp_conn_t*>(c->userdata)));
    if (it == hooks.sessions.end()) {
        c->stanza(stanza, c->userdata);
        return;
    }
    Session& s = *it->second;
    // A probe's, answered once the server's features come; a retired probe's.
    if (s.state || c->userdata != s.conn) {
        if (s.state && c->userdata == s.conn)
            s.probeAnswered = s.probeAnswered || QByteArray(xmpp_stanza_get_name(stanza)) == "features";
        c->stanza(stanza, c->userdata);
        return;
    }
    if (passedOver)
        passOver(s, stanza);
    if (!heedStreamManagement(s, stanza))
        return;
    // libstrophe counts it, and hands it to its handlers (the module's among them) at once.
    s.passingOver = passedOver ? stanza : nullptr;
    c->stanza(stanza, c->userdata);
    s.passingOver = nullptr;
    settle(s);
}

}  // namespace

// Resolved inside the module only.
#pragma GCC visibility push(hidden)
extern "C" {

parser_t* __real_parser_new(xmpp_ctx_t* ctx, parser_start_callback startcb, parser_end_callback endcb,
                            parser_stanza_callback stanzacb, void* userdata);
void __real_parser_free(parser_t* parser);
int __real_parser_reset(parser_t* parser);
int __real_parser_feed(parser_t* parser, char* chunk, int len);
char* __real_sasl_plain(xmpp_ctx_t* ctx, const char* authid, const char* password);

parser_t* __wrap_parser_new(xmpp_ctx_t* ctx, parser_start_callback startcb, parser_end_callback endcb,
                            parser_stanza_callback stanzacb, void* userdata)
{
    // The module's callbacks come between the parser and libstrophe's, which see the stanza
    // after it.
    auto callbacks = std::make_unique<ParserCallbacks>(ParserCallbacks{startcb, endcb, stanzacb, userdata});
    parser_t* parser = __real_parser_new(ctx, startcb ? startThrough : nullptr, endcb ? endThrough : nullptr,
                                         stanzacb ? stanzaThrough : nullptr, callbacks.get());
    if (parser)
        hooks.parsers.insert_or_assign(
            parser, Hooks::Parser{kit::XmlDepthGuard(maxStreamDepth, maxStanzaBytes), userdata,
                                  std::move(callbacks)});
    return parser;
}

void __wrap_parser_free(parser_t* parser)
{
    hooks.parsers.erase(parser);
    __real_parser_free(parser);
}

int __wrap_parser_reset(parser_t* parser)
{
    if (const auto it = hooks.parsers.find(parser); it != hooks.parsers.end())
        it->second.guard.reset();
    return __real_parser_reset(parser);
}

// 1 when the chunk was taken, 0 when the stream is not XML (libstrophe then sends its
// stream error).
int __wrap_parser_feed(parser_t* parser, char* chunk, int len)
{
    const auto it = hooks.parsers.find(parser);
    if (it == hooks.parsers.end())
        return __real_parser_feed(parser, chunk, len);
    // The parser's callbacks may make parsers of their own: nothing of `hooks` is held
    // across the call.
    const void* owner = it->second.owner;
    std::string passed;
    std::vector<kit::XmlDepthGuard::PassedOver> passedOver;
    int fed = it->second.guard.filter(chunk, std::size_t(std::max(len, 0)), passed, &passedOver);
    // What closes a stanza passed over goes to the parser on its own, so that the one
    // stanza it completes is known as that one.
    std::size_t at = 0;
    const auto feedUpTo = [&](std::size_t end) {
        const auto still = hooks.parsers.find(parser);
        if (fed && end > at && still != hooks.parsers.end() && still->second.owner == owner)
            fed = __real_parser_feed(parser, passed.data() + at, int(end - at));
        at = end;
    };
    for (const kit::XmlDepthGuard::PassedOver& over : passedOver) {
        feedUpTo(over.from);
        hooks.passingOver = true;
        feedUpTo(over.to);
        hooks.passingOver = false;
    }
    feedUpTo(passed.size());
    if (!fed)
        hooks.malformed.insert(owner);
    return fed;
}

char* __wrap_sasl_plain(xmpp_ctx_t* ctx, const char* authid, const char* password)
{
    const auto it = hooks.sessions.find(ctx);
    if (it != hooks.sessions.end() && xmpp_conn_is_secured(it->second->conn))
        return __real_sasl_plain(ctx, authid, password);
    // libstrophe takes this as a failure and closes the stream before anything is sent.
    if (it != hooks.sessions.end())
        it->second->warnLine(QStringLiteral(
            "the server offers no mechanism but PLAIN on a stream without TLS: the password is not sent"));
    return nullptr;
}

}  // extern "C"
#pragma GCC visibility pop

namespace {

// Keeps the stream's socket, so that the worker can cut the link under libstrophe.
int keepSocket(xmpp_conn_t* conn, void* socket)
{
    if (const auto it = hooks.sessions.find(xmpp_conn_get_context(conn)); it != hooks.sessions.end())
        it->second->socket = *static_cast<int*>(socket);
    return 0;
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
        m_wake.notify_one();
        m_thread.join();
    }

    void open(quint64 stream, const kit::XmppAccount& account, quint64 follows, Report report) override
    {
        push({Command::Open, stream, account, {}, std::move(report), false, follows});
    }
    void send(quint64 stream, const QByteArray& stanza) override
    {
        push({Command::Send, stream, {}, stanza, {}});
    }
    void close(quint64 stream) override { push({Command::Close, stream, {}, {}, {}}); }
    void drop(quint64 stream) override { push({Command::Drop, stream, {}, {}, {}}); }
    void abandon(quint64 stream) override { push({Command::Abandon, stream, {}, {}, {}}); }
    void hold(quint64 stream, bool held) override { push({Command::Hold, stream, {}, {}, {}, held}); }
    void taken(quint64 stream) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_taken[stream];
        }
        m_wake.notify_one();
    }

private:
    struct Command {
        enum Kind { Open, Send, Close, Drop, Abandon, Hold } kind;
        quint64 session;
        kit::XmppAccount account;
        QByteArray stanza;
        Report report;
        bool held = false;
        quint64 follows = 0;
    };

    void push(Command c)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_commands.push_back(std::move(c));
        }
        m_wake.notify_one();
    }

    Session* find(quint64 id) { return kit::xmpp::findOpen(m_sessions, id); }

    void openSession(quint64 id, const kit::XmppAccount& account, quint64 follows, Report report)
    {
        Session& s = m_sessions.emplace_back();
        s.id = id;
        s.account = account;
        s.report = std::move(report);
        s.warn = &m_log;
        if (!m_lost.takeUp(s, follows)) {
            s.log = std::make_unique<xmpp_log_t>(xmpp_log_t{logHandler, &s});
            s.ctx = xmpp_ctx_new(nullptr, s.log.get());
        }
        hooks.sessions[s.ctx] = &s;
        s.conn = newConnection(s);
        const QByteArray host = account.host.toUtf8();
        const int started =
            s.state ? xmpp_connect_raw(s.conn, host.constData(), account.port, probeHandler, &s) : connect(s);
        if (started != XMPP_EOK) {
            s.ended = true;
            s.tell(XmppStreamEvent::Closed, {}, XmppCloseReason::Unreachable);
        }
    }

    static xmpp_conn_t* newConnection(const Session& s)
    {
        xmpp_conn_t* conn = xmpp_conn_new(s.ctx);
        xmpp_conn_set_sockopt_callback(conn, keepSocket);
        const bool loopback =
            QHostAddress(s.account.host).isLoopback() || s.account.host == QLatin1String("localhost");
        // TLS, verified, with every server; a loopback one (tests, the demo) may go without,
        // and then only a mechanism that keeps the password (SCRAM) logs in.
        xmpp_conn_set_flags(conn, loopback ? 0 : XMPP_CONN_FLAG_MANDATORY_TLS);
        xmpp_conn_set_jid(conn, s.account.jid.toUtf8().constData());
        xmpp_conn_set_pass(conn, s.account.password.toUtf8().constData());
        return conn;
    }

    // Connects the stream's own connection, with the state of the stream it follows.
    static int connect(Session& s)
    {
        if (xmpp_sm_state_t* state = std::exchange(s.state, nullptr);
            state && xmpp_conn_set_sm_state(s.conn, state) != XMPP_EOK) {
            xmpp_free_sm_state(state);
            s.sm = StreamManagement();
        }
        xmpp_handler_add(s.conn, stanzaHandler, nullptr, nullptr, nullptr, &s);
        return xmpp_connect_client(s.conn, s.account.host.toUtf8().constData(), s.account.port, connHandler,
                                   &s);
    }

    // The server answered a probe: its connection ends, and the stream's own starts.
    void connectAnswered()
    {
        for (Session& s : m_sessions) {
            if (!s.probeAnswered || s.ended || s.closing)
                continue;
            s.probeAnswered = false;
            s.retired = s.conn;
            s.socket = -1;
            xmpp_disconnect(s.retired);
            s.conn = newConnection(s);
            if (connect(s) != XMPP_EOK) {
                s.ended = true;
                s.tell(XmppStreamEvent::Closed, {}, XmppCloseReason::Unreachable);
            }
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
        m_lost.forget(id);
        Session* s = find(id);
        if (!s || s->closing)
            return;
        // What was sent before the close goes out before the closing stream.
        feed(*s, true);
        s->closing = true;
        disconnect(*s);
    }

    // Has libstrophe end the stream's connection, or marks the stream ended when it has none.
    static void disconnect(Session& s)
    {
        if (xmpp_conn_is_connecting(s.conn) || xmpp_conn_is_connected(s.conn))
            xmpp_disconnect(s.conn);
        else
            s.ended = true;
    }

    // Cuts the stream's link under libstrophe, which then ends the stream as lost, never
    // writing a closing stream the server would end the session for. What waits to be sent
    // stays unsent: libstrophe drops what it writes after the cut rather than keeping it for
    // the stream that follows, so the caller sends it again.
    void cutLink(quint64 id)
    {
        Session* s = find(id);
        if (!s || s->closing)
            return;
        s->closing = true;
        s->dropped = true;
        s->unsent.clear();
        s->unsentBytes = 0;
        // A socket still connecting cannot be shut down.
        if (s->socket < 0 || ::shutdown(s->socket, SHUT_RDWR) != 0)
            disconnect(*s);
    }

    // The stream brought no session up in time. A server that read the request to take up
    // the lost session (it answered the stream and the authentication, offering stream
    // management, so libstrophe wrote the request) and never answered it would hold every
    // attempt that asks again: the chat would never come back. That request is not made
    // again: the stream is closed, and what it was to take up forgotten, so the next one
    // binds a new session. Short of that (no link, no answer to the stream or to the
    // authentication, as from a server stalled or starting), the server may well still hold
    // the session, and a new one would send again what it had taken: the link is cut, and
    // the next stream asks again.
    void abandonSession(quint64 id)
    {
        Session* s = find(id);
        if (!s || s->closing)
            return;
        if (s->sm.requestUnanswered())
            closeSession(id);
        else
            cutLink(id);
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
            if (it->retired && xmpp_conn_is_disconnected(it->retired))
                xmpp_conn_release(std::exchange(it->retired, nullptr));
            if (it->ended) {
                // What was read before the end is the caller's, whatever it has taken.
                it->reportRead(true);
                hooks.sessions.erase(it->ctx);
                m_lost.keepOrFree(*it, m_stopping);
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void freeSession(Session& s)
    {
        hooks.sessions.erase(s.ctx);
        kit::xmpp::LostStreams::free(s);
    }

    // libstrophe answers XML it cannot parse with a stream error and leaves the stream
    // open, deaf to all that follows until the keepalive finds it: it is closed here at
    // once, and the client reconnects.
    void closeBroken()
    {
        for (Session& s : m_sessions) {
            if (!hooks.malformed.count(s.conn) || s.ended || s.closing)
                continue;
            s.warnLine(QStringLiteral("the server sent malformed XML; the stream is closed"));
            s.tell(XmppStreamEvent::Closed, {}, reasonOf(s, nullptr));
            closeSession(s.id);
        }
        hooks.malformed.clear();
    }

    // Runs the streams that may read; waits for a command, or for the caller to take
    // what waits, when none may.
    void runOnce(unsigned long timeoutMs)
    {
        std::size_t reading = 0;
        for (const Session& s : m_sessions)
            reading += s.reads() ? 1 : 0;
        if (reading == 0) {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [this] { return !m_commands.empty() || !m_taken.empty() || m_stopping; });
            return;
        }
        const unsigned long each = std::max<unsigned long>(1, timeoutMs / reading);
        for (Session& s : m_sessions) {
            feed(s);
            if (s.reads()) {
                xmpp_run_once(s.ctx, each);
                s.reportRead();
            }
        }
    }

    void run()
    {
        // A link the server or cutLink() cut answers a write with EPIPE; the signal that comes
        // with it would end the process (libstrophe writes without MSG_NOSIGNAL).
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!m_stopping) {
            std::deque<Command> todo;
            std::unordered_map<quint64, int> taken;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                todo.swap(m_commands);
                taken.swap(m_taken);
            }
            for (const auto& [id, count] : taken) {
                if (Session* s = find(id)) {
                    s->taken(count);
                    s->reportRead();
                }
            }
            for (auto c = todo.begin(); c != todo.end(); ++c) {
                // A stream that follows one still ending waits for it to leave its state,
                // and what was asked after it waits too.
                if (c->kind == Command::Open && c->follows && m_lost.stillEnding(c->follows)) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_commands.insert(m_commands.begin(), std::make_move_iterator(c),
                                      std::make_move_iterator(todo.end()));
                    break;
                }
                switch (c->kind) {
                    case Command::Open:
                        openSession(c->session, c->account, c->follows, std::move(c->report));
                        break;
                    case Command::Send:
                        sendOn(c->session, c->stanza);
                        break;
                    case Command::Close:
                        closeSession(c->session);
                        break;
                    case Command::Drop:
                        cutLink(c->session);
                        break;
                    case Command::Abandon:
                        abandonSession(c->session);
                        break;
                    case Command::Hold:
                        if (Session* s = find(c->session))
                            s->held = c->held;
                        break;
                }
            }
            runOnce(10);
            closeBroken();
            connectAnswered();
            releaseEnded();
        }
        // Closing streams, so the server ends the sessions at once (it keeps messages
        // for an account with no session), then whatever is left is freed.
        for (Session& s : m_sessions)
            closeSession(s.id);
        for (int i = 0; i < 50 && !m_sessions.empty(); ++i) {
            runOnce(10);
            releaseEnded();
        }
        for (Session& s : m_sessions)
            freeSession(s);
        m_sessions.clear();
        m_lost.forgetAll();
    }

    const std::function<void(const QString&)> m_log;
    std::mutex m_lock;
    std::deque<Command> m_commands;
    std::unordered_map<quint64, int> m_taken;  // stanzas the callers took, by stream
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
    std::list<Session> m_sessions;
    kit::xmpp::LostStreams m_lost{m_sessions};
    std::thread m_thread;
};

}  // namespace

extern "C" Q_DECL_EXPORT kit::XmppStreams* kt_xmpp_streams_create(std::function<void(const QString&)> log)
{
    return new Worker(std::move(log));
}
