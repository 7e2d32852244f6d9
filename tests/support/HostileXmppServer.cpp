/*
 * Speaks the server half of XMPP with test clients over local TCP sockets and lets a test send
 * arbitrary bytes in between. Incoming bytes go through read(), which builds complete elements, to
 * handle(), which chooses between login, stream management and iq answers. Replies leave through
 * write(), which also counts stanzas once stream management is on; floods and replays go to the
 * socket directly. The counts are keyed by session id rather than by connection, so a later
 * connection can carry them on. Until a login succeeds, elements other than login steps are
 * dropped.
 */
#include "support/HostileXmppServer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

namespace kt::test {

namespace {

constexpr const char* saslNamespace = "urn:ietf:params:xml:ns:xmpp-sasl";
constexpr const char* bindNamespace = "urn:ietf:params:xml:ns:xmpp-bind";
constexpr const char* sessionNamespace = "urn:ietf:params:xml:ns:xmpp-session";
constexpr const char* smNamespace = "urn:xmpp:sm:3";
constexpr int scramIterations = 4096;

// Escapes text for the single-quoted attributes written here. toHtmlEscaped() leaves the
// apostrophe alone, so it is replaced afterwards; done first, the ampersand of its entity would be
// escaped again.
QByteArray attribute(const QString& value)
{
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

QByteArray saslElement(const char* name, const QByteArray& payload = {})
{
    return "<" + QByteArray(name) + " xmlns='" + saslNamespace + "'>" + payload.toBase64() + "</" +
           QByteArray(name) + ">";
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// No value means there is no SCRAM exchange for this name, which authenticate() answers with a
// refusal.
std::optional<QCryptographicHash::Algorithm> scramHash(const QString& mechanism)
{
    if (mechanism == QLatin1String("SCRAM-SHA-1"))
        return QCryptographicHash::Sha1;
    if (mechanism == QLatin1String("SCRAM-SHA-256"))
        return QCryptographicHash::Sha256;
    return std::nullopt;
}

// "k=v,k=v" into the value of `key`.
QByteArray scramField(const QByteArray& message, char key)
{
    // Just the first two characters of a part are tested, so a value may hold more equals signs:
    // in "r=ab==,i=1" the key r gives "ab==". A missing key gives an empty array, as an empty
    // value does.
    for (const QByteArray& part : message.split(','))
        if (part.size() >= 2 && part[0] == key && part[1] == '=')
            return part.mid(2);
    return {};
}

}  // namespace

// One accepted connection. Records are appended and stay until the server object goes, so
// m_clients.back() is the latest connection even after it closed, and the raw pointers held by
// lambdas stay valid.
struct HostileXmppServer::Client {
    QTcpSocket* socket = nullptr;
    std::unique_ptr<QXmlStreamReader> reader = std::make_unique<QXmlStreamReader>();
    bool inStream = false;
    // Set by a successful login and cleared by read(), which then swaps in a new reader.
    bool restarted = false;
    QList<kit::XmlElement> open;  // the elements of a stanza being read
    QString domain;
    QString user;
    bool authenticated = false;
    QString smId;                // the session's, once stream management is enabled
    bool enablePending = false;  // <enable/> read, answered late
    // What the server writes once stream management counts, read back to count stanzas.
    std::unique_ptr<QXmlStreamReader> outgoing;
    // 0 until the artificial stream tag is read, 1 between stanzas, 2 or more inside one.
    int outgoingDepth = 0;
    // SCRAM between challenge and response.
    std::optional<QCryptographicHash::Algorithm> scram;
    // Kept byte for byte, like serverFirst, because the client's proof is computed over the exact
    // text exchanged.
    QByteArray clientFirstBare;
    QByteArray serverFirst;
    QByteArray nonce;
    QByteArray salt;
};

HostileXmppServer::HostileXmppServer(QObject* parent) : QObject(parent), m_server(new QTcpServer) {}

HostileXmppServer::~HostileXmppServer()
{
    // The sockets are children of m_server and outlive the Client records their lambdas point to,
    // so the connections are cut before anything is torn down.
    m_server->disconnect(this);
    for (const auto& c : m_clients) {
        c->socket->disconnect(this);
        c->socket->abort();
    }
}

bool HostileXmppServer::listen()
{
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    connect(m_server.get(), &QTcpServer::newConnection, this, &HostileXmppServer::accept);
    return true;
}

quint16 HostileXmppServer::port() const
{
    return m_server->serverPort();
}

bool HostileXmppServer::isClientConnected() const
{
    return !m_clients.empty() && m_clients.back()->socket->state() == QAbstractSocket::ConnectedState;
}

std::optional<kit::XmlElement> HostileXmppServer::lastRequest(const QString& childNamespace) const
{
    for (auto it = m_stanzas.crbegin(); it != m_stanzas.crend(); ++it)
        if (it->name == QLatin1String("iq") && it->hasChildInNamespace(childNamespace))
            return *it;
    return std::nullopt;
}

void HostileXmppServer::send(const QByteArray& bytes)
{
    if (!m_clients.empty())
        write(*m_clients.back(), bytes);
}

void HostileXmppServer::sendRepeated(const QByteArray& bytes, int times)
{
    send(bytes.repeated(times));
}

// Replaces a flood still under way, its callback included. What does not fit in the socket's
// buffer now follows from bytesWritten, so the test has to keep processing events.
void HostileXmppServer::flood(int count, std::function<QByteArray(int)> make, std::function<void()> then)
{
    m_flood = {count, 0, std::move(make), std::move(then)};
    floodOn();
}

void HostileXmppServer::floodOn()
{
    constexpr qint64 buffered = 64 * 1024;
    if (m_clients.empty())
        return;
    Client& client = *m_clients.back();
    // The limit is tested before each write, so the buffer may pass it by one stanza. An idle
    // call, with next equal to count, falls straight through.
    while (m_flood.next < m_flood.count && client.socket->state() == QAbstractSocket::ConnectedState &&
           client.socket->bytesToWrite() < buffered)
        client.socket->write(m_flood.make(m_flood.next++));
    // The callback is taken out before it runs, so a later bytesWritten cannot run it twice and it
    // may start another flood itself.
    if (m_flood.next == m_flood.count && m_flood.then)
        std::exchange(m_flood.then, {})();
}

// The id and addresses are escaped, but the payload goes in as it stands, so that it can carry
// elements.
void HostileXmppServer::answer(const kit::XmlElement& request, const QString& from, const QString& payload)
{
    send("<iq type='result' id='" + attribute(request.attribute(QStringLiteral("id"))) + "' from='" +
         attribute(from) + "' to='" + attribute(m_boundJid) + "'>" + payload.toUtf8() + "</iq>");
}

void HostileXmppServer::dropClient()
{
    if (!m_clients.empty())
        m_clients.back()->socket->abort();
}

QByteArray HostileXmppServer::nestedMessage(const QString& from, int levels) const
{
    // The nested elements follow the body as its siblings: two levels give an a within an a,
    // directly inside the message.
    return "<message type='chat' id='deep' from='" + attribute(from) + "' to='" + attribute(m_boundJid) +
           "'><body>deep</body>" + QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels) +
           "</message>";
}

void HostileXmppServer::accept()
{
    // Several connections may be waiting by the time the signal is handled, so the queue is
    // emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_accepted;
        auto client = std::make_unique<Client>();
        client->socket = socket;
        Client* c = client.get();
        m_clients.push_back(std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { read(*c); });
        connect(socket, &QTcpSocket::bytesWritten, this, &HostileXmppServer::floodOn);
    }
}

void HostileXmppServer::write(Client& client, const QByteArray& bytes)
{
    // A closed connection gets nothing, and nothing is counted for it; withheld bytes, by
    // contrast, still go through the counting below.
    if (client.socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (!m_withholding)
        client.socket->write(bytes);
    if (!client.outgoing)
        return;
    // The reader keeps its state between calls, so a stanza split over several writes is counted
    // when its end tag arrives. A message takes the depth from 1 to 2 and back to 1, which counts
    // it; its body goes from 2 to 3 and back to 2, which does not.
    QXmlStreamReader& r = *client.outgoing;
    r.addData(bytes);
    const quint32 before = m_sentTo.value(client.smId);
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++client.outgoingDepth;
        } else if (token == QXmlStreamReader::EndElement && --client.outgoingDepth == 1) {
            static const QStringList stanzas{"message", "presence", "iq"};
            if (stanzas.contains(r.name().toString()))
                ++m_sentTo[client.smId];
        }
    }
    // The write is filed under the count reached after it: if it takes the session from 3 to 5
    // stanzas, the entry is 5 with those bytes. Writes that complete no stanza, such as a count
    // request, are not kept.
    if (m_sentTo.value(client.smId) != before)
        m_uncounted[client.smId].append({m_sentTo.value(client.smId), bytes});
}

void HostileXmppServer::counted(const QString& smId, quint32 count, Client* replayTo)
{
    // Entries are in rising order, so dropping from the front is enough. With entries at 2, 5 and
    // 7 and a count of 5, the first two go and the one at 7 remains.
    QList<QPair<quint32, QByteArray>>& uncounted = m_uncounted[smId];
    while (!uncounted.isEmpty() && uncounted.first().first <= count)
        uncounted.removeFirst();
    // Written past write(), since these stanzas were counted when first sent. They stay in the
    // list until the client counts them.
    if (replayTo)
        for (const auto& [upTo, bytes] : std::as_const(uncounted))
            replayTo->socket->write(bytes);
}

void HostileXmppServer::startCounting(Client& client, const QByteArray& answer)
{
    write(client, answer);
    // Created after the answer is written, so that counting starts behind it.
    client.outgoing = std::make_unique<QXmlStreamReader>();
    // Inside an element of its own, as the stream's stanzas are.
    client.outgoing->addData("<stream xmlns='jabber:client'>");
    client.outgoingDepth = 0;
}

void HostileXmppServer::requestCount()
{
    send("<r xmlns='" + QByteArray(smNamespace) + "'/>");
}

// Gives 0 before stream management is enabled. A resumed session goes on from its earlier number,
// as the connection takes over the old session id.
quint32 HostileXmppServer::stanzasToClient() const
{
    return m_clients.empty() ? 0 : m_sentTo.value(m_clients.back()->smId);
}

void HostileXmppServer::read(Client& client)
{
    const QByteArray bytes = client.socket->readAll();
    // The bytes are still taken off the socket, but kept apart from m_received and hidden from the
    // parser.
    if (m_losing) {
        m_lost += bytes;
        return;
    }
    m_received += bytes;
    client.reader->addData(bytes);
    QXmlStreamReader* r = client.reader.get();
    // Runs until the reader is out of data. That shows up as a premature end of document, which
    // here just means waiting for the next readyRead; the reader and the open elements carry over.
    for (;;) {
        const QXmlStreamReader::TokenType token = r->readNext();
        if (r->hasError()) {
            if (r->error() != QXmlStreamReader::PrematureEndOfDocumentError)
                client.socket->abort();  // not XML: a server ends such a stream
            return;
        }
        switch (token) {
            case QXmlStreamReader::StartElement:
                // The first start tag is the stream header, which stays open for the whole
                // connection and so is never put on the stack of open elements.
                if (!client.inStream) {
                    client.inStream = true;
                    openStream(client, r->attributes().value(QLatin1String("to")).toString());
                    break;
                } else {
                    kit::XmlElement e;
                    e.name = r->name().toString();
                    e.ns = r->namespaceUri().toString();
                    for (const QXmlStreamAttribute& a : r->attributes())
                        e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
                    client.open.append(std::move(e));
                }
                break;
            case QXmlStreamReader::EndElement:
                if (client.open.isEmpty()) {
                    // The client closes its stream: so does the server.
                    write(client, "</stream:stream>");
                    client.socket->disconnectFromHost();
                    return;
                } else {
                    // A finished element moves into its parent; with no parent left it is a whole
                    // stanza. For an iq holding a bind, the bind becomes a child first, then the
                    // iq is handled.
                    kit::XmlElement done = client.open.takeLast();
                    if (!client.open.isEmpty()) {
                        client.open.last().children.append(std::move(done));
                        break;
                    }
                    handle(client, done);
                    // After SASL the client starts a new stream, a new document.
                    if (client.restarted) {
                        client.restarted = false;
                        client.inStream = false;
                        // This frees the reader that r points to, so the function has to return at
                        // once.
                        client.reader = std::make_unique<QXmlStreamReader>();
                        return;
                    }
                }
                break;
            case QXmlStreamReader::Characters:
                // Text may arrive in pieces and is joined on the innermost element; whitespace
                // between stanzas is ignored.
                if (!client.open.isEmpty())
                    client.open.last().text += r->text();
                break;
            default:
                break;
        }
    }
}

void HostileXmppServer::openStream(Client& client, const QString& to)
{
    if (m_silent)
        return;
    // Becomes the domain of the bound address and the sender of answers to pings without an
    // address.
    client.domain = to;
    QByteArray features;
    // The same method serves both streams: the first offers login mechanisms, the one after login
    // offers binding and, when switched on, stream management.
    if (client.authenticated) {
        features = "<bind xmlns='" + QByteArray(bindNamespace) + "'/>";
        if (m_streamManagement)
            features += "<sm xmlns='" + QByteArray(smNamespace) + "'/>";
    } else {
        features = "<mechanisms xmlns='" + QByteArray(saslNamespace) + "'>";
        for (const QString& m : m_mechanisms)
            features += "<mechanism>" + attribute(m) + "</mechanism>";
        features += "</mechanisms>";
    }
    write(client,
          "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
          "xmlns:stream='http://etherx.jabber.org/streams' version='1.0' id='s" +
              QByteArray::number(m_accepted) + "' from='" + attribute(to) + "'><stream:features>" + features +
              "</stream:features>");
}

void HostileXmppServer::handle(Client& client, const kit::XmlElement& stanza)
{
    if (stanza.name == QLatin1String("auth") && stanza.ns == QLatin1String(saslNamespace)) {
        authenticate(client, stanza);
        return;
    }
    if (stanza.name == QLatin1String("response") && stanza.ns == QLatin1String(saslNamespace)) {
        finishScram(client, stanza);
        return;
    }
    if (!client.authenticated)
        return;
    // Handled before the recording below, because these elements are not stanzas and must not
    // raise the count.
    if (stanza.ns == QLatin1String(smNamespace)) {
        manageStream(client, stanza);
        return;
    }
    m_stanzas.append(stanza);
    if (!client.smId.isEmpty())
        ++m_handled[client.smId];
    // Comes after the count, so the stanza that triggers the late answer is already included in
    // it.
    if (client.enablePending)
        answerEnable(client);
    // Of the iqs, only the kinds below get an answer; the rest are just recorded, and a test can
    // find one with lastRequest() and reply with answer().
    if (stanza.name != QLatin1String("iq"))
        return;
    const QByteArray id = attribute(stanza.attribute(QStringLiteral("id")));
    if (const kit::XmlElement* bind = stanza.child(QStringLiteral("bind"), QLatin1String(bindNamespace))) {
        const kit::XmlElement* resource = bind->child(QStringLiteral("resource"));
        m_boundJid = client.user + QLatin1Char('@') + client.domain + QLatin1Char('/') +
                     (resource ? resource->text : QStringLiteral("hostile"));
        ++m_sessions;
        write(client, "<iq type='result' id='" + id + "'><bind xmlns='" + bindNamespace + "'><jid>" +
                          attribute(m_boundJid) + "</jid></bind></iq>");
    } else if (stanza.child(QStringLiteral("session"), QLatin1String(sessionNamespace))) {
        write(client, "<iq type='result' id='" + id + "'/>");
    } else if (stanza.hasChildInNamespace(QString::fromLatin1(kit::XmppStanza::archiveNamespace))) {
        // An archive with nothing more in it.
        write(client, "<iq type='result' id='" + id + "'><fin xmlns='" + kit::XmppStanza::archiveNamespace +
                          "' complete='true'/></iq>");
    } else if (m_answerPings && stanza.attribute(QStringLiteral("type")) == QLatin1String("get") &&
               stanza.hasChildInNamespace(QString::fromLatin1(kit::XmppStanza::pingNamespace))) {
        const QString to = stanza.attribute(QStringLiteral("to"));
        const QString from = to.isEmpty() ? client.domain : to;
        // Emptying m_offline first limits the batch to one ping. The stanza is captured by value
        // because the flood may finish long after this call returns.
        if (m_offline.count > 0) {
            const Flood batch = std::exchange(m_offline, {});
            flood(batch.count, batch.make, [this, stanza, from] { answer(stanza, from); });
        } else {
            answer(stanza, from);
        }
    }
}

void HostileXmppServer::manageStream(Client& client, const kit::XmlElement& element)
{
    const QByteArray sm(smNamespace);
    if (element.name == QLatin1String("enable")) {
        // The id is stored before any answer is written, so stanzas read while the answer is
        // pending count for the session. With three connections accepted so far it is sm-3.
        client.smId = QStringLiteral("sm-%1").arg(m_accepted);
        m_handled.insert(client.smId, 0);
        m_sentTo.insert(client.smId, 0);
        if (!m_enabledLate) {
            answerEnable(client);
            return;
        }
        client.enablePending = true;
        // The flag is tested again because a stanza may have triggered the answer in the meantime.
        QTimer::singleShot(500, this, [this, c = &client] {
            if (c->enablePending)
                answerEnable(*c);
        });
    } else if (element.name == QLatin1String("r") && !client.smId.isEmpty()) {
        write(client, "<a xmlns='" + sm + "' h='" + QByteArray::number(m_handled.value(client.smId)) + "'/>");
    } else if (element.name == QLatin1String("a") && !client.smId.isEmpty()) {
        m_clientCount = element.attribute(QStringLiteral("h")).toUInt();
        counted(client.smId, *m_clientCount);
    } else if (element.name == QLatin1String("resume")) {
        ++m_resumeRequests;
        const QString previd = element.attribute(QStringLiteral("previd"));
        const QByteArray h = QByteArray::number(m_handled.value(previd));
        // Looked up without inserting, so asking for an unknown session does not make it known.
        const bool known = m_handled.contains(previd);
        switch (m_resumeAnswer) {
            case ResumeAnswer::Resumed:
                if (known) {
                    // Taking over the old id makes both counts continue. The replay must follow
                    // the resumed answer, and it starts after the count the client reports: with 7
                    // sent and h at 5, stanzas 6 and 7 go again if each was its own write.
                    client.smId = previd;
                    startCounting(client, "<resumed xmlns='" + sm + "' previd='" + attribute(previd) +
                                              "' h='" + h + "'/>");
                    counted(previd, element.attribute(QStringLiteral("h")).toUInt(), &client);
                    break;
                }
                // A session this server never enabled cannot be resumed, so it is refused as not
                // found.
                [[fallthrough]];
            case ResumeAnswer::FailedWithCause:
                write(client, "<failed xmlns='" + sm +
                                  "'><item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></failed>");
                break;
            case ResumeAnswer::OtherPrevid:
                write(client, "<resumed xmlns='" + sm + "' previd='sm-other' h='" + h + "'/>");
                break;
            case ResumeAnswer::CountNotANumber:
                write(client, "<resumed xmlns='" + sm + "' previd='" + attribute(previd) + "' h='abc'/>");
                break;
            case ResumeAnswer::FailedWithoutCause:
                write(client, "<failed xmlns='" + sm + "'/>");
                break;
            case ResumeAnswer::None:
                break;
        }
    }
}

void HostileXmppServer::answerEnable(Client& client)
{
    // Cleared first, so that whichever of the timer and the next stanza comes second does nothing.
    client.enablePending = false;
    startCounting(client, "<enabled xmlns='" + QByteArray(smNamespace) + "' id='" + attribute(client.smId) +
                              "' resume='true'/>");
}

void HostileXmppServer::authenticate(Client& client, const kit::XmlElement& auth)
{
    const QString mechanism = auth.attribute(QStringLiteral("mechanism"));
    const QByteArray message = QByteArray::fromBase64(auth.text.toLatin1());
    // A mechanism that was not offered is refused here; one that was offered but is unknown to
    // scramHash() gets as far as the not-authorized answer below.
    if (!m_mechanisms.contains(mechanism)) {
        write(client, "<failure xmlns='" + QByteArray(saslNamespace) + "'><invalid-mechanism/></failure>");
        return;
    }
    if (mechanism == QLatin1String("PLAIN")) {
        // authzid NUL authcid NUL password
        const QList<QByteArray> parts = message.split('\0');
        // An empty authzid still yields three parts. Its value is not looked at.
        if (parts.size() == 3 && parts[2] == m_password.toUtf8()) {
            client.user = QString::fromUtf8(parts[1]);
            client.authenticated = client.restarted = true;
            write(client, saslElement("success"));
        } else {
            write(client, "<failure xmlns='" + QByteArray(saslNamespace) + "'><not-authorized/></failure>");
        }
        return;
    }
    client.scram = scramHash(mechanism);
    // Finds the second comma, which ends the header: in "n,,n=user,r=abc" it is at index 2, and
    // the bare message starts at 3. With fewer than two commas the result is -1 and the login is
    // refused.
    const int headerEnd = message.indexOf(',', message.indexOf(',') + 1);
    if (!client.scram || headerEnd < 0) {
        write(client, "<failure xmlns='" + QByteArray(saslNamespace) + "'><not-authorized/></failure>");
        return;
    }
    client.clientFirstBare = message.mid(headerEnd + 1);
    client.user = QString::fromUtf8(scramField(client.clientFirstBare, 'n'));
    // The client's nonce is extended by 18 random bytes, 24 characters in base64, which holds no
    // comma that could split the field.
    client.nonce = scramField(client.clientFirstBare, 'r') + randomBytes(18).toBase64();
    client.salt = randomBytes(16);
    client.serverFirst =
        "r=" + client.nonce + ",s=" + client.salt.toBase64() + ",i=" + QByteArray::number(scramIterations);
    write(client, saslElement("challenge", client.serverFirst));
}

void HostileXmppServer::finishScram(Client& client, const kit::XmlElement& response)
{
    const QByteArray clientFinal = QByteArray::fromBase64(response.text.toLatin1());
    const int proofAt = clientFinal.lastIndexOf(",p=");
    // A response without a pending challenge fails here, as does one that does not repeat the full
    // nonce.
    bool good = client.scram && proofAt > 0 && scramField(clientFinal, 'r') == client.nonce;
    QByteArray serverSignature;
    if (good) {
        const auto hash = *client.scram;
        // Both sides sign this text: the two first messages and the final one up to its proof.
        const QByteArray authMessage =
            client.clientFirstBare + ',' + client.serverFirst + ',' + clientFinal.left(proofAt);
        const QByteArray salted = QPasswordDigestor::deriveKeyPbkdf2(
            hash, m_password.toUtf8(), client.salt, scramIterations, QCryptographicHash::hashLength(hash));
        const QByteArray storedKey =
            QCryptographicHash::hash(QMessageAuthenticationCode::hash("Client Key", salted, hash), hash);
        const QByteArray signature = QMessageAuthenticationCode::hash(authMessage, storedKey, hash);
        // The proof is the client key XORed with the signature, so the same XOR gives the key
        // back, and its hash must equal the stored key. The sizes are compared first to keep the
        // loop within both arrays.
        QByteArray clientKey = QByteArray::fromBase64(clientFinal.mid(proofAt + 3));
        good = clientKey.size() == signature.size();
        for (int i = 0; good && i < clientKey.size(); ++i)
            clientKey[i] = char(clientKey[i] ^ signature[i]);
        good = good && QCryptographicHash::hash(clientKey, hash) == storedKey;
        // Lets the client check in turn that the server knows the password.
        serverSignature = QMessageAuthenticationCode::hash(
            authMessage, QMessageAuthenticationCode::hash("Server Key", salted, hash), hash);
    }
    // A challenge serves for one response, whether it succeeds or not.
    client.scram.reset();
    if (!good) {
        write(client, "<failure xmlns='" + QByteArray(saslNamespace) + "'><not-authorized/></failure>");
        return;
    }
    client.authenticated = client.restarted = true;
    write(client, saslElement("success", "v=" + serverSignature.toBase64()));
}

}  // namespace kt::test
