/*
 * Runs a small HTTP/1.1 server on localhost inside the test process, answering from scripts and
 * recording what it was asked. Bytes from a socket collect in that connection's buffer; process()
 * cuts complete requests out of it, records them and asks answer() for a reply, which is written,
 * dropped or parked in m_held. A parked reply stops its own connection until release() writes it
 * and resumes parsing. Sockets are served from the event loop, so a test must process events, as
 * waitForRequest() and waitForAnswers() do. A process-wide set of live servers lets
 * waitForAnswers() discount requests held on purpose.
 */
#include "support/StandinServer.h"

#include "support/StandinCertificates.h"

#include "kit/net/RequestsInFlight.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace kt::test {

namespace {

// An unlisted code such as 418 goes out as "418 Status", so a test can script a number without
// adding it here.
QByteArray reasonPhrase(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// The first of several equal keys wins: a=1&a=2 gives "1" for a.
QString firstValue(const Pairs& pairs, const QString& key)
{
    for (const auto& [k, v] : pairs) {
        if (k == key)
            return v;
    }
    return {};
}

}  // namespace

Pairs decodeFormPairs(const QByteArray& text)
{
    Pairs out;
    // Splitting empty text would yield one empty piece, and so a pair with an empty key.
    if (text.isEmpty())
        return out;
    for (const QByteArray& piece : text.split('&')) {
        // Only the first '=' divides: a=b=c is key a with value b=c. A piece without one is a key
        // with an empty value.
        const qsizetype eq = piece.indexOf('=');
        QByteArray key = eq < 0 ? piece : piece.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        // Plus signs go before percent-decoding, so an escaped plus survives: 1+2%2B3 becomes "1
        // 2+3".
        key.replace('+', ' ');
        value.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return out;
}

// Names match in any letter case, and the first of repeated headers is returned. An absent header
// gives an empty array, so isEmpty() cannot tell it from one sent without a value.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

QString RecordedRequest::queryValue(const QString& key) const
{
    return firstValue(query, key);
}

QString RecordedRequest::formValue(const QString& key) const
{
    return firstValue(form, key);
}

// An empty body is a parse error too and gives Undefined.
QJsonValue RecordedRequest::json() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// QJsonDocument takes only an object or an array at the top. Another value is wrapped in an array
// and the brackets are cut off again: true is written as [true], then trimmed to true.
Reply Reply::json(const QJsonValue& value, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                 : value.isArray()
                     ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                     : QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return reply;
}

Reply Reply::text(const QByteArray& body, int status, const QByteArray& contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

Reply Reply::withStatus(int status, const QByteArray& body)
{
    return text(body, status, "text/plain");
}

Reply Reply::drop()
{
    Reply reply;
    reply.kind = Kind::Drop;
    return reply;
}

// A Reply cannot contain another by value, so the later one sits behind a shared pointer, which
// copies of this reply share.
Reply Reply::hold(const Reply& then)
{
    Reply reply;
    reply.kind = Kind::Hold;
    reply.released = std::make_shared<Reply>(then);
    return reply;
}

// A non-zero count is what makes send() choose sendChunked(); with a count of 0 the reply goes out
// as an ordinary one with an empty body.
Reply Reply::chunked(const QByteArray& chunk, int count)
{
    Reply reply;
    reply.chunk = chunk;
    reply.chunks = count;
    return reply;
}

// Kept per socket in m_connections. The buffer holds whatever has not been parsed yet: part of a
// request, or whole ones queued behind a held reply.
struct StandinServer::Connection {
    QByteArray buffer;
    bool waiting = false;  // a held reply blocks the requests behind it
};

namespace {

QSet<const StandinServer*>& liveServers()
{
    static QSet<const StandinServer*> servers;
    return servers;
}

}  // namespace

int StandinServer::heldEverywhere()
{
    int held = 0;
    for (const StandinServer* server : liveServers())
        held += server->heldCount();
    return held;
}

// Compares the clients' open requests with the replies held: 3 in flight and 2 held means one is
// still to be answered, 2 and 2 means done. The deadline is looked at after that test, so an
// answer arriving in the last turn still counts.
bool waitForAnswers(const std::function<void()>& settle, int timeoutMs)
{
    const auto answered = [] { return kit::requestsInFlight() <= StandinServer::heldEverywhere(); };
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (settle)
            settle();
        QCoreApplication::processEvents();
        if (answered()) {
            // Work an answer left for the next turn may send more: it counts once it runs.
            if (settle)
                settle();
            if (answered())
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}

StandinServer::StandinServer(QObject* parent) : QObject(parent)
{
    liveServers().insert(this);
    m_fallback = [](const RecordedRequest& request) {
        return Reply::json(QJsonObject{{"status", 404}, {"message", "no stand-in route for " + request.path}},
                           404);
    };
}

StandinServer::~StandinServer()
{
    // Leaves the set first, so heldEverywhere() cannot reach a server that is being destroyed.
    liveServers().remove(this);
    // The sockets are children, deleted by the QObject base after m_connections is gone. A
    // disconnected signal sent then would run a handler that erases from the destroyed map.
    for (auto& [socket, connection] : m_connections)
        socket->disconnect(this);
}

bool StandinServer::listen(quint16 port)
{
    delete m_server;
    m_tls = false;
    m_server = new QTcpServer(this);
    return startListening(port);
}

bool StandinServer::listenTls(const TestCertificates& certificates, quint16 port)
{
    // Checked before the old server is deleted, so a call with bad certificates leaves an earlier
    // listener running.
    if (!certificates.isValid())
        return false;
    delete m_server;
    m_tls = true;
    auto* server = new QSslServer(this);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificates.server());
    ssl.setPrivateKey(certificates.key());
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients present no certificate
    server->setSslConfiguration(ssl);
    // The server drops a client whose handshake takes longer than this (5 s by default): a
    // loaded machine can take that long, and the request would then never arrive.
    server->setHandshakeTimeout(kWaitMs);
    m_server = server;
    return startListening(port);
}

bool StandinServer::startListening(quint16 port)
{
    // Connected before listening starts, so no connection goes unnoticed. The loop empties the
    // queue, as several clients may be pending at one signal.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            accept(socket);
    });
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 StandinServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl StandinServer::url(const QString& path) const
{
    // The path is filled in last: a %20 in it would otherwise be taken for a place marker by a
    // later arg().
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? "https" : "http").arg(port()).arg(path));
}

void StandinServer::on(const QString& path, const Reply& reply)
{
    m_standing.insert(path, [reply](const RecordedRequest&) { return reply; });
}

void StandinServer::on(const QString& path, Handler handler)
{
    m_standing.insert(path, std::move(handler));
}

// Replies queue up per path, while on() replaces the standing one. Calling on() does not clear
// what is queued here.
void StandinServer::once(const QString& path, const Reply& reply)
{
    m_once[path].push_back(reply);
}

void StandinServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

QList<RecordedRequest> StandinServer::requests(const QString& path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

// Requests recorded before the call count as well, so clearRequests() first when only new ones
// matter. The result is the request at position count, from 1, even if more have arrived.
RecordedRequest StandinServer::waitForRequest(const QString& path, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        const QList<RecordedRequest> seen = path.isEmpty() ? m_requests : requests(path);
        if (seen.size() >= count)
            return seen.at(count - 1);
        if (deadline.hasExpired())
            return {};
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

void StandinServer::accept(QTcpSocket* socket)
{
    // Pending sockets belong to the QTcpServer; taking them over keeps open connections alive when
    // a new listen() deletes it.
    socket->setParent(this);
    m_connections[socket] = std::make_shared<Connection>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        auto it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        it->second->buffer.append(socket->readAll());
        process(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_connections.erase(socket);
        socket->deleteLater();
    });
    // Data may have come in before readyRead was connected, and no further signal is certain for
    // it, so the handler is started by hand.
    if (socket->bytesAvailable() > 0)
        emit socket->readyRead();
}

// Handles as many complete requests as the buffer holds, since a client may send several on one
// connection. An incomplete one stays buffered until more bytes arrive.
void StandinServer::process(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Closing the socket erases its map entry; this copy keeps the buffer alive until the function
    // returns.
    const std::shared_ptr<Connection> connection = it->second;
    while (!connection->waiting) {
        QByteArray& buffer = connection->buffer;
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        if (!request.header("Transfer-Encoding").isEmpty()) {
            // Our clients always know their body size; anything else is not ours.
            send(socket, Reply::withStatus(501, "chunked bodies are not supported"));
            // Without a length the end of this body is unknown, so nothing after it could be
            // parsed. The request is refused unrecorded, and the close lets the 501 go out first.
            socket->disconnectFromHost();
            return;
        }
        // The 4 is the blank line's "\r\n\r\n": with headers ending at 40 and a length of 5, 49
        // bytes must be there.
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);

        // The query is cut off before decoding, so an escaped question mark stays in the path:
        // /a%3Fb?x=1 has path "/a?b" and query "x=1".
        const qsizetype question = request.target.indexOf('?');
        request.path = QString::fromUtf8(
            QByteArray::fromPercentEncoding(question < 0 ? request.target : request.target.left(question)));
        request.rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
        request.query = decodeFormPairs(request.rawQuery);
        const QByteArray type = request.header("Content-Type");
        if (type.startsWith("application/x-www-form-urlencoded"))
            request.form = decodeFormPairs(request.body);
        else if (type.startsWith("multipart/"))
            parseMultipart(type, request.body, &request.parts);

        // Recorded before it is answered, so a handler already finds the request in requests().
        m_requests.append(request);
        emit requestRecorded(request);

        const Reply reply = answer(request);
        switch (reply.kind) {
            case Reply::Kind::Drop:
                socket->abort();
                return;
            case Reply::Kind::Hold: {
                // Ends the loop for this connection, so replies keep the order of their requests.
                // The reply is turned into bytes now; header size is total minus body, 120 - 20 =
                // 100.
                connection->waiting = true;
                const Reply& then = *reply.released;
                const QByteArray bytes = then.kind == Reply::Kind::Drop ? QByteArray() : wire(then);
                m_held.push_back({socket, request.path, bytes, bytes.size() - then.body.size(),
                                  then.kind == Reply::Kind::Drop});
                return;
            }
            case Reply::Kind::Respond:
                send(socket, reply);
                break;
        }
    }
}

// Queued replies come first, then the standing handler, then the fallback. A used-up queue stays
// in the hash, hence the check for empty.
Reply StandinServer::replyFor(const RecordedRequest& request)
{
    auto once = m_once.find(request.path);
    if (once != m_once.end() && !once->empty()) {
        Reply reply = once->front();
        once->pop_front();
        return reply;
    }
    auto standing = m_standing.find(request.path);
    if (standing != m_standing.end())
        return (*standing)(request);
    return m_fallback(request);
}

void StandinServer::addReplyFilter(std::function<void(const RecordedRequest&, Reply&)> filter)
{
    m_filters.append(std::move(filter));
}

// Filters run in the order added, each seeing the changes of those before it. Dropped and held
// replies pass by them.
Reply StandinServer::answer(const RecordedRequest& request)
{
    Reply reply = replyFor(request);
    if (reply.kind == Reply::Kind::Respond)
        for (const auto& filter : m_filters)
            filter(request, reply);
    return reply;
}

void StandinServer::send(QTcpSocket* socket, const Reply& reply)
{
    if (reply.kind == Reply::Kind::Drop)
        socket->abort();
    else if (reply.chunks != 0)
        sendChunked(socket, reply);
    else
        socket->write(wire(reply));
}

void StandinServer::sendChunked(QTcpSocket* socket, const Reply& reply)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType +
                  "\r\nTransfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n");
    // Written as the connection drains, so what was sent is what the client let in.
    auto left = std::make_shared<int>(reply.chunks);
    // Each chunk is preceded by its size in hexadecimal: 26 bytes are announced as 1a.
    const QByteArray framed = QByteArray::number(reply.chunk.size(), 16) + "\r\n" + reply.chunk + "\r\n";
    auto feed = [this, socket, left, framed, size = reply.chunk.size()] {
        // Stops once two framed chunks are waiting, and bytesWritten resumes it. A count of -1 is
        // never lowered, so it runs until the socket leaves the connected state.
        while (*left != 0 && socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 2 * framed.size()) {
            socket->write(framed);
            m_chunkedBytesSent += size;
            // The zero-size chunk ends the body; the client then knows the reply is complete.
            if (*left > 0 && --*left == 0)
                socket->write("0\r\n\r\n");
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, feed);
    feed();
}

QByteArray StandinServer::wire(const Reply& reply)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n" + reply.body;
    return out;
}

// With 100 header bytes and 20 of body, a first call for 5 sends 105 and leaves 15; the next call
// for 5 sends body bytes only. Even when nothing is left, the reply stays held until release().
bool StandinServer::sendAhead(const QString& path, qsizetype bodyBytes)
{
    for (Held& held : m_held) {
        if (held.path != path || !held.socket || held.drop)
            continue;
        const qsizetype ahead = qMin(held.rest.size(), held.headerBytes + bodyBytes);
        held.socket->write(held.rest.left(ahead));
        held.rest.remove(0, ahead);
        held.headerBytes = 0;
        return true;
    }
    return false;
}

void StandinServer::release(const QString& path)
{
    std::deque<Held> keep;
    std::deque<Held> go;
    for (Held& held : m_held)
        (path.isEmpty() || held.path == path ? go : keep).push_back(std::move(held));
    // Put back before any reply is sent: process() below may reach a request that is held in its
    // turn, and that one must land in m_held and stay there.
    m_held = std::move(keep);
    for (Held& held : go) {
        if (!held.socket)
            continue;
        auto it = m_connections.find(held.socket.data());
        if (it == m_connections.end())
            continue;
        it->second->waiting = false;
        if (held.drop)
            held.socket->abort();
        else
            held.socket->write(held.rest);
        // Takes up requests that queued behind the held one. After an abort the connection is
        // already erased, and the call returns at once.
        process(held.socket);
    }
}

}  // namespace kt::test
