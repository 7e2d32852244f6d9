#pragma once

#include "kit/net/PercentEncoding.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>

namespace kit {

class HeldTransfer;
class NetworkSession;
struct NetworkRequest;
struct NetworkResult;

// Why a request failed: a status other than 2xx (statusCode set, body kept), a
// redirect to another origin (statusCode the 3xx, not followed), or a transport
// failure (statusCode 0): refused, dropped, TLS, no progress for 60 s or no whole reply
// by the request's deadline (Timeout), a body past kMaxBodyBytes. The message names the
// path only, never the query (it may hold a token).
struct HttpError {
    enum class Kind { Status, Redirect, Transport, Tls, Timeout, BadRequest };
    Kind kind = Kind::Transport;
    int statusCode = 0;
    // The network layer's error code (kit::NetworkErrorCode names those the kit tells
    // apart), 0 for none.
    int networkError = 0;
    QString message;
    QByteArray body;
};

// A network-layer text with every form of `url` it quotes cut before the query (which
// may hold a token); the rest of the text stays as it is.
QString withoutQuery(QString message, const QUrl& url);

// One file of a multipart upload, built from memory.
struct FilePart {
    QString name;
    QString fileName;
    QString mimeType;
    QByteArray bytes;
};

// The HTTP client each server client is bound to. Requests go to the base URL
// followed by the path; a 2xx reply reaches onSuccess with the body parsed as JSON
// (a JSON null when the body is not JSON, or nested deeper than kMaxJsonDepth),
// anything else reaches onFailure. Redirects are followed within the same origin
// (scheme, host and port) only, so the Basic credentials never leave it. Exactly
// one callback per request, on the GUI thread, and none once `context` is gone.
// Bodies are parsed on a worker thread, so a large reply never holds up the screen;
// the callbacks still come in the order the client's transfers ended.
// TLS certificates are always verified: against the system store, plus the CA file
// named by the setting the program chose with setExtraCaFileSetting, if any (the
// local stand-in servers' test CA).
class HttpClient : public QObject {
    Q_OBJECT
public:
    enum class Encoding { Form, Json };
    using Success = std::function<void(const QJsonValue& body)>;
    using Failure = std::function<void(const HttpError& error)>;

    // A transfer with no progress for this long ends as a transport failure.
    static constexpr double kNoProgressTimeout = 60.0;
    // A reply that has not wholly come this long after the request went out ends the same
    // way, however steadily it trickles. A request that uploads a body gets one second more
    // for each kUploadBytesPerSecond of it: a photo over a slow hotspot link still goes.
    static constexpr double kReplyDeadline = 60.0;
    static constexpr double kUploadBytesPerSecond = 16 * 1024;
    static double deadlineFor(qint64 uploadBytes)
    {
        return kReplyDeadline + uploadBytes / kUploadBytesPerSecond;
    }
    // A reply body past this size is not read: the server replies are small JSON.
    static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;

    explicit HttpClient(const QUrl& baseUrl, Encoding encoding = Encoding::Form, QObject* parent = nullptr);
    ~HttpClient() override;

    QUrl baseUrl() const { return m_baseUrl; }
    Encoding encoding() const { return m_encoding; }

    // HTTP Basic client credentials, sent on every request once set.
    void setBasicAuth(const QString& id, const QString& secret);
    void setDefaultHeader(const QByteArray& name, const QByteArray& value);

    // Parameters go into the query; a path that already holds "?" gets "&". A read: the
    // network layer may send it again when a connection closes before the answer.
    void get(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
             QObject* context);
    // A GET that changes something on the server (a follow, a like, a cancellation): sent at
    // most once, as every POST is, so a lost answer never makes the server act twice.
    void getOnce(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                 QObject* context);
    // POST with the client's encoding. POSTs are never sent twice (see getOnce).
    void post(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
              QObject* context);
    void postForm(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                  QObject* context);
    void postJson(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                  QObject* context);
    // multipart/form-data: the fields first, then the files. A file that cannot be
    // added (no name, no file name or no bytes) fails the call; nothing is sent.
    void multipart(const QString& path, const Params& fields, const QList<FilePart>& files, Success onSuccess,
                   Failure onFailure, QObject* context);

    // The address a request to `path` goes to (query appended as get() does).
    QUrl urlFor(const QString& path, const Params& query = {}) const;

    // Test hook: certificates (PEM) trusted in addition to the system store, by every
    // client (the stand-in servers' test CA).
    static void setExtraCaCertificates(const QByteArray& pem);
    // The setting whose value names a PEM file of CAs to trust as well; read by each
    // client as it is made. None by default.
    static void setExtraCaFileSetting(const QString& key);
    // The CAs (PEM) trusted in addition to the system store as of now: the test hook's
    // and the setting's file. Web pages trust the same ones, no more.
    static QByteArray extraCaCertificatesInUse();

private:
    struct Pending;
    struct Delivery;
    NetworkRequest makeRequest(const QByteArray& method, const QUrl& url) const;
    void get(const QString& path, const Params& params, bool once, Success onSuccess, Failure onFailure,
             QObject* context);
    static void watchProgress(HeldTransfer* transfer, std::shared_ptr<Pending> pending, double delay);
    void send(const NetworkRequest& request, Success onSuccess, Failure onFailure, QObject* context);
    void finished(const std::shared_ptr<Pending>& pending, const NetworkResult& reply);
    void deliverInOrder();
    void failSoon(HttpError error, Failure onFailure, QObject* context);

    QUrl m_baseUrl;
    Encoding m_encoding;
    // Made with the first request (the network module loads then).
    std::unique_ptr<NetworkSession> m_session;
    QByteArray m_authorization;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_configuredCa;  // PEM, from the extra-CA setting
    // Ended transfers whose callbacks have not run yet, in the order they ended; the head
    // may wait for its body to be parsed.
    std::deque<std::shared_ptr<Delivery>> m_deliveries;
    bool m_delivering = false;
};

}  // namespace kit
