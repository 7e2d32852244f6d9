/*
 * Keeps file bytes by URL path and answers HTTP requests for them from a loopback listener. Direct
 * lookups and requests share one key, the encoded path. Request bytes gather per connection until
 * the headers end; then one response is written and the connection is closed.
 */
#include "kit/objectstore/StoreFileServer.h"

#include "kit/core/Log.h"

namespace kit {

namespace {
// A request line and headers larger than this are not ours to serve.
constexpr qsizetype kMaxRequest = 16 * 1024;
}  // namespace

StoreFileServer& StoreFileServer::shared()
{
    static StoreFileServer* server = new StoreFileServer;
    return *server;
}

QUrl StoreFileServer::add(const QString& name, const QByteArray& data)
{
    // Without a network module the address gets port 0, yet data() still finds the bytes because
    // it looks at the path alone. The next add() tries to listen again.
    if (!m_server) {
        if (NetworkEngine* engine = networkEngine()) {
            LoopbackServer::Callbacks callbacks;
            callbacks.received = [this](Connection* connection, const QByteArray& bytes) {
                answer(connection, bytes);
            };
            callbacks.closed = [this](Connection* connection) { m_pending.remove(connection); };
            m_server = engine->listenOnLoopback(std::move(callbacks));
        } else {
            KT_WARN(QStringLiteral("store files are not served: no network module"));
        }
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server ? m_server->port() : 0);
    // The name goes in as one path segment, encoded, so it never reaches another path.
    url.setPath(
        QStringLiteral("/files/%1/").arg(m_next++) + QString::fromLatin1(QUrl::toPercentEncoding(name)),
        QUrl::TolerantMode);
    // A first file named "a b.png" is kept under "/files/1/a%20b.png"; the number keeps files with
    // equal names apart.
    m_files.insert(url.path(QUrl::FullyEncoded), data);
    return url;
}

QByteArray StoreFileServer::data(const QUrl& url) const
{
    return m_files.value(url.path(QUrl::FullyEncoded));
}

void StoreFileServer::answer(Connection* connection, const QByteArray& bytes)
{
    QByteArray& request = m_pending[connection];
    request += bytes;
    // A request may arrive in pieces, so nothing is answered before the blank line that ends the
    // headers.
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0) {
        if (request.size() > kMaxRequest) {
            m_pending.remove(connection);
            connection->abort();
        }
        return;
    }
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    // `request` refers into m_pending, so the request line has to be split before this removal.
    m_pending.remove(connection);
    // value() gives an empty array for a missing part, so a malformed request line ends in a 404.
    QByteArray path = line.value(1);
    path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    const auto found = m_files.constFind(QString::fromLatin1(path));
    const bool ok = line.value(0) == "GET" && found != m_files.constEnd();
    const QByteArray body = ok ? *found : QByteArray("not found");
    connection->write((ok ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray("HTTP/1.1 404 Not Found\r\n")) +
                      "Content-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    connection->close();
}

}  // namespace kit
