// The module that carries Qt Network: HTTP transfers, the system store, reachability
// and a loopback TCP server, behind kit::NetworkEngine.
#include "kit/net/NetworkEngine.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtConcurrent>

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
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (m_callbacks.downloadProgress)
                m_callbacks.downloadProgress(received, total);
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (m_callbacks.headers)
                m_callbacks.headers(length.isValid() ? length.toLongLong() : -1);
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
            result.body = reply->readAll();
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
    QPointer<QNetworkReply> m_reply;
    Callbacks m_callbacks;
};

class Session final : public NetworkSession {
public:
    explicit Session(QObject* owner) : m_manager(new QNetworkAccessManager(owner)) {}
    ~Session() override
    {
        if (!m_manager)
            return;
        // Replies aborted by the manager's destruction report nothing.
        for (QNetworkReply* reply : m_manager->findChildren<QNetworkReply*>())
            reply->disconnect();
        delete m_manager;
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
    QPointer<QNetworkAccessManager> m_manager;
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
