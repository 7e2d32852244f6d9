#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// What the network module (kit/network, which carries Qt Network) hands out: header-only,
// so that the module, which uses Qt and plain C++ only, never calls into the kit, and Qt
// Network with what it drags in loads with the first request rather than at start. The
// kit keeps every rule (which redirects, which CAs, timeouts, limits, messages); the
// engine only carries bytes. Everything here lives and calls back on the GUI thread.
namespace kit {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The network layer's error codes that the kit names (the values are Qt Network's).
enum class NetworkErrorCode {
    None = 0,
    OperationCanceled = 5,  // aborted
    SslHandshakeFailed = 6,
    InsecureRedirect = 11,  // a redirect the request's policy refused
};

struct NetworkRequest {
    // Which redirects are followed: to the same origin only, or to any address no less
    // safe (no https to http).
    enum class Redirects { SameOrigin, NoLessSafe };
    struct Part {
        HeaderList headers;
        QByteArray body;
    };

    QByteArray method = "GET";  // GET, POST or PUT
    QUrl url;
    HeaderList headers;  // in this order
    QByteArray body;
    // Not empty: the body is multipart/form-data of these parts (the engine picks the
    // boundary and sets the content type).
    QList<Part> parts;
    Redirects redirects = Redirects::SameOrigin;
    // Cookies of the session's jar are sent and kept; off, none are.
    bool cookies = true;
    // Sent at most once: when the connection closes before an answer, the transfer fails
    // rather than going out again (a request that is not a read: an order, a post, a
    // follow). It goes on a connection of its own, so a stale kept-alive one never fails it.
    bool once = false;
    // PEM CAs trusted in addition to the system store; empty keeps the engine's default
    // (the system store, read lazily). Not empty needs the system store read first
    // (NetworkEngine::systemRootsRead), or the send blocks until it is.
    QByteArray extraCaPem;
};

struct NetworkResult {
    int status = 0;  // HTTP status, 0 when none came
    int error = 0;   // NetworkErrorCode values and Qt Network's others; 0 for none
    QString errorString;
    QUrl url;  // where the reply came from, after the redirects followed
    QByteArray body;  // empty when the transfer was aborted
};

// One request under way. Destroying it aborts it without any further callback.
class NetworkTransfer {
public:
    struct Callbacks {
        std::function<void(qint64 sent, qint64 total)> uploadProgress;
        std::function<void(qint64 received, qint64 total)> downloadProgress;
        // The reply's headers came (again, after a redirect); the Content-Length, or -1.
        std::function<void(qint64 contentLength)> headers;
        // Exactly once, unless the transfer is destroyed first.
        std::function<void(const NetworkResult& result)> finished;
    };
    virtual ~NetworkTransfer() = default;
    // Ends the transfer now: `finished` runs inside the call, as a cancelled one.
    virtual void abort() = 0;
};

// One set of connections and one cookie jar, as each client of the kit had its own.
// Destroying it destroys its transfers' engine side: none calls back after that.
class NetworkSession {
public:
    virtual ~NetworkSession() = default;
    // Null only once the session's owner is gone.
    virtual std::unique_ptr<NetworkTransfer> send(const NetworkRequest& request,
                                                  NetworkTransfer::Callbacks callbacks) = 0;
};

// A TCP connect to a host, for reachability. Destroying it stops it without a callback.
class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;
};

// The system's network monitor, while it is watched. Destroying it stops the reports.
class SystemReachability {
public:
    virtual ~SystemReachability() = default;
    virtual bool reachable() const = 0;
};

// A listening TCP socket on 127.0.0.1 (a free port).
class LoopbackServer {
public:
    // One accepted connection; valid until its `closed` report returns.
    class Connection {
    public:
        virtual void write(const QByteArray& bytes) = 0;
        // Closes once everything written has gone out.
        virtual void close() = 0;
        // Drops the connection now.
        virtual void abort() = 0;

    protected:
        ~Connection() = default;
    };
    struct Callbacks {
        std::function<void(Connection* connection, const QByteArray& bytes)> received;
        std::function<void(Connection* connection)> closed;
    };
    virtual ~LoopbackServer() = default;
    // 0 when it could not listen.
    virtual quint16 port() const = 0;
};

class NetworkEngine {
public:
    virtual ~NetworkEngine() = default;
    // The session's network objects sit under `owner` (a QObject of the GUI thread) until
    // the session goes.
    virtual std::unique_ptr<NetworkSession> createSession(QObject* owner) = 0;
    // Whether a TLS backend is loaded (no HTTPS without one).
    virtual bool supportsTls() = 0;
    // Reads the whole system store once, on a worker thread (the first call starts it).
    virtual QFuture<void> systemRootsRead() = 0;

    // The system's monitor when one loads and knows the state (null otherwise);
    // `changed` gets each new state.
    virtual std::unique_ptr<SystemReachability> watchSystemReachability(
        std::function<void(bool)> changed) = 0;
    // Connects to host:port and waits at most `timeoutMs` for it: whether it connected.
    virtual bool connectBlocking(const QString& host, quint16 port, int timeoutMs) = 0;
    // Connects to host:port; `done` tells whether it connected, once. The socket sits
    // under `owner` until the probe has gone.
    virtual std::unique_ptr<NetworkProbe> probe(QObject* owner, const QString& host, quint16 port,
                                                std::function<void(bool connected)> done) = 0;

    virtual std::unique_ptr<LoopbackServer> listenOnLoopback(LoopbackServer::Callbacks callbacks) = 0;
};

// The module's entry: the process's engine.
using NetworkEngineCreate = NetworkEngine* (*)();
inline constexpr const char* kNetworkModule = "kit_network";
inline constexpr const char* kNetworkEntry = "kt_network_engine_create";

// The engine, loading the module on first use (on the GUI thread); null when it cannot be
// loaded (logged once). Defined in the kit (kit/net/Network.cpp).
NetworkEngine* networkEngine();

}  // namespace kit
