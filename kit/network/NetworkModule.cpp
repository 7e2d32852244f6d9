// The module that carries Qt Network: HTTP transfers, the system store, reachability
// and a loopback TCP server, behind kit::NetworkEngine.
#include "kit/net/NetworkEngine.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <QtConcurrent>
#include <cstring>

namespace {

using namespace kit;

static_assert(int(NetworkErrorCode::OperationCanceled) == QNetworkReply::OperationCanceledError);
static_assert(int(NetworkErrorCode::SslHandshakeFailed) == QNetworkReply::SslHandshakeFailedError);
static_assert(int(NetworkErrorCode::InsecureRedirect) == QNetworkReply::InsecureRedirectError);

QFuture<QList<QSslCertificate>>& systemRoots()
{
    static QFuture<QList<QSslCertificate>> roots;
    return roots;
}

void startReadingSystemRoots()
{
    if (!systemRoots().isValid())
        systemRoots() = QtConcurrent::run([] { return QSslConfiguration::systemCaCertificates(); });
}

// The configuration for the system store plus `extraCaPem`; the last one is kept, as
// every request of a run names the same CAs.
QSslConfiguration withExtraCa(const QByteArray& extraCaPem)
{
    static QByteArray lastPem;
    static QSslConfiguration last;
    if (lastPem != extraCaPem || last.isNull()) {
        startReadingSystemRoots();
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(systemRoots().result() + QSslCertificate::fromData(extraCaPem, QSsl::Pem));
        last = ssl;
        lastPem = extraCaPem;
    }
    return last;
}

class Transfer final : public QObject, public NetworkTransfer {
public:
    Transfer(QNetworkReply* reply, Callbacks callbacks) : m_reply(reply), m_callbacks(std::move(callbacks))
    {
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (m_callbacks.uploadProgress)
                m_callbacks.uploadProgress(sent, total);
        });
        // The body is taken as it comes and counted here, chunk by chunk: Qt's own progress
        // report comes at most every 100 ms, and a chunked body (no length ahead) can bring
        // tens of megabytes in that time. Qt's network thread reads ahead of us by at most
        // kReadAhead, so a reply the kit refuses never piles up behind a busy GUI thread,
        // and a turn of the GUI thread takes in little for each reply under way: the copy
        // fills fresh pages, and where a page fault is dear (40 us on a busy virtual
        // machine) 256 KB for each of five replies kept the GUI thread 20 ms a turn.
        reply->setReadBufferSize(kReadAhead);
        // A reply with a body to upload (every POST) starts only on the next turn: the size
        // set now never reaches the network thread, which then reads the whole reply as fast
        // as it comes. Set again once it has started, it does.
        QMetaObject::invokeMethod(
            reply, [reply] { reply->setReadBufferSize(kReadAhead); }, Qt::QueuedConnection);
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            take(m_reply);
            // May abort, and so end (and destroy) this transfer: nothing of it is used after.
            if (m_callbacks.downloadProgress)
                m_callbacks.downloadProgress(m_received, m_length);
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            m_length = length.isValid() ? length.toLongLong() : -1;
            if (m_callbacks.headers)
                m_callbacks.headers(m_length);
        });
        connect(reply, &QNetworkReply::finished, this, [this] {
            QNetworkReply* reply = m_reply;
            m_reply = nullptr;
            reply->disconnect(this);
            reply->deleteLater();
            NetworkResult result;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            result.status = status.isValid() ? status.toInt() : 0;
            result.error = reply->error();
            result.errorString = reply->errorString();
            result.url = reply->url();
            // An aborted reply is closed: nothing more to read, and what came is of no use
            // (it is not put together).
            if (reply->isOpen())
                take(reply);
            if (result.error != QNetworkReply::OperationCanceledError)
                result.body = whole();
            // The callback may destroy this transfer: nothing of it is used after.
            const auto finished = std::move(m_callbacks.finished);
            m_callbacks = {};
            if (finished)
                finished(result);
        });
    }
    ~Transfer() override
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }
    void abort() override
    {
        if (m_reply)
            m_reply->abort();
    }

private:
    static constexpr qint64 kReadAhead = 32 * 1024;
    static constexpr qint64 kReserveAtMost = 16 * 1024 * 1024;

    // One copy of each byte as it comes. With the length given ahead, straight into a body
    // made that large at once (up to a bound: a length is only a claim). Otherwise each
    // piece is kept as it is and the body put together once, at the end: grown in place, a
    // body of megabytes was copied again and again on the GUI thread, tens of milliseconds
    // at a time on a busy machine.
    void take(QNetworkReply* reply)
    {
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (m_received == 0 && m_length > m_body.capacity())
            m_body.reserve(std::min(m_length, kReserveAtMost));
        const qsizetype had = m_body.size();
        if (m_pieces.isEmpty() && m_body.capacity() - had >= available) {
            m_body.resize(had + available);
            const qint64 read = reply->read(m_body.data() + had, available);
            m_body.resize(had + std::max<qint64>(read, 0));
            m_received += m_body.size() - had;
        } else {
            m_pieces.append(reply->read(available));
            m_received += m_pieces.constLast().size();
        }
    }

    QByteArray whole()
    {
        if (m_pieces.isEmpty())
            return std::exchange(m_body, {});
        QByteArray body;
        body.reserve(m_received);
        body += m_body;
        for (const QByteArray& piece : std::exchange(m_pieces, {}))
            body += piece;
        m_body = {};
        return body;
    }

    QPointer<QNetworkReply> m_reply;
    Callbacks m_callbacks;
    QByteArray m_body;
    QList<QByteArray> m_pieces;  // after m_body
    qint64 m_received = 0;
    qint64 m_length = -1;
};

// The body of a request sent at most once. Qt Network sends a request again when the
// connection closes before an answer, and it can only do so by reading the body again: this
// one refuses, so the transfer ends with QNetworkReply::ContentReSendError instead.
class OnceBody final : public QIODevice {
public:
    OnceBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min(max, qint64(m_bytes.size()) - m_read);
        if (n <= 0)
            return -1;
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// multipart/form-data of `parts` under `boundary`, as QHttpMultiPart writes it.
QByteArray multipartBody(const QList<NetworkRequest::Part>& parts, const QByteArray& boundary)
{
    QByteArray body;
    for (const NetworkRequest::Part& part : parts) {
        body += "--" + boundary + "\r\n";
        for (const auto& [name, value] : part.headers)
            body += name + ": " + value + "\r\n";
        body += "\r\n" + part.body + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

class Session final : public NetworkSession {
public:
    explicit Session(QObject* owner) : m_owner(owner), m_manager(new QNetworkAccessManager(owner))
    {
        // The managers' HTTP threads end with them. Owners that live as long as the program
        // would keep them running past the end of main(), where they close their TLS
        // connections on a torn-down Qt (warnings on the terminal, at worst a crash).
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, m_manager, [this] { release(); });
    }
    ~Session() override { release(); }
    // Ends the managers (and their threads); the session sends nothing after.
    void release()
    {
        for (QNetworkAccessManager* manager : {m_onceManager.data(), m_manager.data()}) {
            if (!manager)
                continue;
            // Replies aborted by the manager's destruction report nothing.
            for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
                reply->disconnect();
            delete manager;
        }
    }
    std::unique_ptr<NetworkTransfer> send(const NetworkRequest& request,
                                          NetworkTransfer::Callbacks callbacks) override
    {
        QNetworkRequest r(request.url);
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       request.redirects == NetworkRequest::Redirects::SameOrigin
                           ? QNetworkRequest::SameOriginRedirectPolicy
                           : QNetworkRequest::NoLessSafeRedirectPolicy);
        if (!request.cookies) {
            r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        }
        for (const auto& [name, value] : request.headers)
            r.setRawHeader(name, value);
        if (!request.extraCaPem.isEmpty())
            r.setSslConfiguration(withExtraCa(request.extraCaPem));

        if (!m_manager)
            return nullptr;
        if (request.once)
            return std::make_unique<Transfer>(sendOnce(r, request), std::move(callbacks));
        QNetworkReply* reply = nullptr;
        if (!request.parts.isEmpty()) {
            auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (const NetworkRequest::Part& p : request.parts) {
                QHttpPart part;
                for (const auto& [name, value] : p.headers)
                    part.setRawHeader(name, value);
                part.setBody(p.body);
                multipart->append(part);
            }
            reply = request.method == "PUT" ? m_manager->put(r, multipart) : m_manager->post(r, multipart);
            multipart->setParent(reply);
        } else if (request.method == "GET") {
            reply = m_manager->get(r);
        } else if (request.method == "POST") {
            reply = m_manager->post(r, request.body);
        } else if (request.method == "PUT") {
            reply = m_manager->put(r, request.body);
        } else {
            reply = m_manager->sendCustomRequest(r, request.method, request.body);
        }
        return std::make_unique<Transfer>(reply, std::move(callbacks));
    }

private:
    // Requests sent at most once go through a manager of their own, each on a new HTTP/1.1
    // connection that closes after it: none is ever written to a kept-alive connection
    // that the server has just closed, which is where Qt would send it again.
    QNetworkReply* sendOnce(QNetworkRequest r, const NetworkRequest& request)
    {
        if (!m_onceManager) {
            m_onceManager = new QNetworkAccessManager(m_owner);
            // One jar for the session: the manager has it as well, and the first one owns it.
            QNetworkCookieJar* jar = m_manager->cookieJar();
            m_onceManager->setCookieJar(jar);
            jar->setParent(m_manager);
        }
        r.setRawHeader("Connection", "close");
        r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        r.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
        r.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        QByteArray body = request.body;
        if (!request.parts.isEmpty()) {
            const QByteArray boundary = "boundary_.oOo._" + QUuid::createUuid().toByteArray(QUuid::Id128);
            r.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
            body = multipartBody(request.parts, boundary);
        }
        r.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        auto* device = new OnceBody(body, nullptr);
        QNetworkReply* reply = m_onceManager->sendCustomRequest(r, request.method, device);
        device->setParent(reply);
        return reply;
    }

    QPointer<QObject> m_owner;
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkAccessManager> m_onceManager;
};

class Probe final : public NetworkProbe {
public:
    Probe(QObject* owner, const QString& host, quint16 port, std::function<void(bool)> done)
        : m_socket(new QTcpSocket(owner)), m_done(std::move(done))
    {
        QObject::connect(m_socket, &QTcpSocket::connected, m_socket, [this] { finish(true); });
        QObject::connect(m_socket, &QTcpSocket::errorOccurred, m_socket, [this] { finish(false); });
        m_socket->connectToHost(host, port);
    }
    ~Probe() override
    {
        if (!m_socket)
            return;
        // Possibly inside one of the socket's own signals: it goes on a later turn.
        m_socket->disconnect();
        m_socket->abort();
        m_socket->deleteLater();
    }

private:
    void finish(bool connected)
    {
        if (auto done = std::exchange(m_done, nullptr))
            done(connected);
    }

    QPointer<QTcpSocket> m_socket;
    std::function<void(bool)> m_done;
};

class Monitor final : public QObject, public SystemReachability {
public:
    Monitor(QNetworkInformation* info, std::function<void(bool)> changed) : m_info(info)
    {
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [changed = std::move(changed)](QNetworkInformation::Reachability r) {
                    changed(r != QNetworkInformation::Reachability::Disconnected);
                });
    }
    bool reachable() const override
    {
        return m_info && m_info->reachability() != QNetworkInformation::Reachability::Disconnected;
    }

private:
    QPointer<QNetworkInformation> m_info;
};

class Loopback final : public QObject, public LoopbackServer {
    struct Link final : Connection {
        QTcpSocket* socket;
        void write(const QByteArray& bytes) override { socket->write(bytes); }
        void close() override { socket->disconnectFromHost(); }
        void abort() override { socket->abort(); }
    };

public:
    explicit Loopback(Callbacks callbacks) : m_callbacks(std::move(callbacks))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto link = std::make_shared<Link>();
                link->socket = socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, link] {
                    if (m_callbacks.received)
                        m_callbacks.received(link.get(), socket->readAll());
                });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket, link] {
                    socket->disconnect(this);
                    if (m_callbacks.closed)
                        m_callbacks.closed(link.get());
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 port() const override { return m_server.serverPort(); }

private:
    Callbacks m_callbacks;
    QTcpServer m_server;
};

class Engine final : public NetworkEngine {
public:
    std::unique_ptr<NetworkSession> createSession(QObject* owner) override
    {
        return std::make_unique<Session>(owner);
    }

    bool supportsTls() override { return QSslSocket::supportsSsl(); }

    QFuture<void> systemRootsRead() override
    {
        startReadingSystemRoots();
        return QFuture<void>(systemRoots());
    }

    std::unique_ptr<SystemReachability> watchSystemReachability(std::function<void(bool)> changed) override
    {
        if (!QNetworkInformation::loadDefaultBackend() &&
            !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return nullptr;
        QNetworkInformation* info = QNetworkInformation::instance();
        if (!info || !info->supports(QNetworkInformation::Feature::Reachability) ||
            info->reachability() == QNetworkInformation::Reachability::Unknown)
            return nullptr;
        return std::make_unique<Monitor>(info, std::move(changed));
    }

    bool connectBlocking(const QString& host, quint16 port, int timeoutMs) override
    {
        QTcpSocket socket;
        socket.connectToHost(host, port);
        const bool connected = socket.waitForConnected(timeoutMs);
        socket.abort();
        return connected;
    }

    std::unique_ptr<NetworkProbe> probe(QObject* owner, const QString& host, quint16 port,
                                        std::function<void(bool)> done) override
    {
        return std::make_unique<Probe>(owner, host, port, std::move(done));
    }

    std::unique_ptr<LoopbackServer> listenOnLoopback(LoopbackServer::Callbacks callbacks) override
    {
        return std::make_unique<Loopback>(std::move(callbacks));
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT kit::NetworkEngine* kt_network_engine_create()
{
    static Engine engine;
    return &engine;
}
