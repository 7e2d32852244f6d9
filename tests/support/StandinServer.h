#pragma once

#include "support/TestWaits.h"

#include "support/StandinMultipart.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>

class QTcpServer;
class QTcpSocket;

namespace kt::test {

class TestCertificates;  // support/StandinCertificates.h

using Pairs = QList<QPair<QString, QString>>;

// One request as the stand-in received it.
struct RecordedRequest {
    QByteArray method;
    QString path;                                  // decoded path, without the query
    QByteArray target;                             // the request target exactly as sent
    QByteArray rawQuery;                           // the query exactly as sent (no "?")
    Pairs query;                                   // decoded query pairs, in order
    QList<QPair<QByteArray, QByteArray>> headers;  // in order, names as sent
    QByteArray body;
    Pairs form;  // decoded urlencoded body pairs, in order
    QList<MultipartPart> parts;

    QByteArray header(const QByteArray& name) const;
    // First value of a key; null QString when the key is not there.
    QString queryValue(const QString& key) const;
    QString formValue(const QString& key) const;
    QJsonValue json() const;  // the body parsed as JSON (Undefined when it is not)
};

// What the stand-in answers.
struct Reply {
    enum class Kind { Respond, Drop, Hold };
    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::shared_ptr<Reply> released;  // for Hold: what is sent on release
    // For chunked(): the chunk and how many times it is sent (-1: until the client closes).
    QByteArray chunk;
    int chunks = 0;

    static Reply json(const QJsonValue& value, int status = 200);
    static Reply text(const QByteArray& body, int status = 200, const QByteArray& contentType = "text/html");
    static Reply withStatus(int status, const QByteArray& body = {});
    // Closes the connection without a reply.
    static Reply drop();
    // Keeps the request waiting until release(); then `then` is sent.
    static Reply hold(const Reply& then = Reply::json(QJsonObject{}));
    // A 200 with a chunked body of `count` copies of `chunk` (-1: endless), no length
    // given ahead; each chunk is written once the connection has taken the last few.
    static Reply chunked(const QByteArray& chunk, int count = -1);
};

// A real HTTP/1.1 server on 127.0.0.1 (optionally over TLS) with scripted replies
// and a record of every request. Our own small server rather than QHttpServer: the
// tests need dropped connections and replies held back, which that one cannot do.
class StandinServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    explicit StandinServer(QObject* parent = nullptr);
    ~StandinServer() override;

    // Port 0 picks a free one.
    bool listen(quint16 port = 0);
    bool listenTls(const TestCertificates& certificates, quint16 port = 0);
    quint16 port() const;
    bool isTls() const { return m_tls; }
    // "http://127.0.0.1:<port>" + path (https for TLS).
    QUrl url(const QString& path = QStringLiteral("/")) const;

    // The standing reply for a path (exact match, query ignored).
    void on(const QString& path, const Reply& reply);
    void on(const QString& path, Handler handler);
    // Replies used once each, in order, before the standing one.
    void once(const QString& path, const Reply& reply);
    // For paths with no script; the default answers a JSON 404.
    void setFallback(Handler handler);
    // Rewrites every reply before it goes out, after the filters added before it (the
    // stand-in program's posts, then its people).
    void addReplyFilter(std::function<void(const RecordedRequest&, Reply&)> filter);
    // The reply to `request` as it would go out, asked in-process (no request recorded).
    Reply answer(const RecordedRequest& request);

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QString& path) const;
    void clearRequests() { m_requests.clear(); }
    // Processes events until `count` requests to `path` (any path when empty) have
    // arrived; returns the last of them, or an empty record on time-out.
    RecordedRequest waitForRequest(const QString& path = {}, int count = 1, int timeoutMs = kWaitMs);

    // Body bytes of chunked replies written so far (at most two chunks ahead of what the
    // connections have taken).
    qint64 chunkedBytesSent() const { return m_chunkedBytesSent; }

    int heldCount() const { return int(m_held.size()); }
    // Replies held by every stand-in of the process.
    static int heldEverywhere();
    // Sends the headers and the first `bodyBytes` of the oldest held reply for
    // `path`, keeping the rest held (a transfer that starts, then stalls).
    bool sendAhead(const QString& path, qsizetype bodyBytes);
    // Sends the held replies (the oldest first; all of them, or those for `path`).
    void release(const QString& path = {});

signals:
    void requestRecorded(const RecordedRequest& request);

private:
    struct Connection;
    struct Held {
        QPointer<QTcpSocket> socket;
        QString path;
        QByteArray rest;        // what is still to be written
        qsizetype headerBytes;  // of `rest`, while the headers are unsent
        bool drop;              // release() closes the connection instead
    };
    bool startListening(quint16 port);
    void accept(QTcpSocket* socket);
    void process(QTcpSocket* socket);
    Reply replyFor(const RecordedRequest& request);
    void send(QTcpSocket* socket, const Reply& reply);
    void sendChunked(QTcpSocket* socket, const Reply& reply);
    static QByteArray wire(const Reply& reply);

    QTcpServer* m_server = nullptr;
    bool m_tls = false;
    QHash<QString, Handler> m_standing;
    QHash<QString, std::deque<Reply>> m_once;
    Handler m_fallback;
    QList<std::function<void(const RecordedRequest&, Reply&)>> m_filters;
    QList<RecordedRequest> m_requests;
    std::deque<Held> m_held;
    std::map<QTcpSocket*, std::shared_ptr<Connection>> m_connections;
    qint64 m_chunkedBytesSent = 0;
};

// Runs `settle` (the test's virtual clock and next-turn work) and the event loop until
// every request of the app's HTTP clients is over, but those the stand-ins hold back:
// answered, and the answer handled. No fixed wait: it takes what the machine takes.
// False after `timeoutMs`.
bool waitForAnswers(const std::function<void()>& settle = {}, int timeoutMs = kWaitMs);

// Form/query text decoding as servers do it: pairs split on '&' and '=', '+' is a
// space, then percent-decoding.
Pairs decodeFormPairs(const QByteArray& text);

}  // namespace kt::test

// Data-driven tests take answers as rows.
Q_DECLARE_METATYPE(kt::test::Reply)
