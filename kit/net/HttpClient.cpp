#include "kit/net/HttpClient.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

namespace kit {

namespace {

QList<QSslCertificate>& extraCaCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

// Only dictionaries and lists count as a parsed reply, as the platform's JSON
// reader without fragments; anything else is handed on as null.
QJsonValue parseReplyBody(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Null);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Null);
}

// Statuses the network layer reports for a reply that did arrive (4xx/5xx and the
// like), as opposed to transport failures.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Quoted header parameter values: a quote or a line break in a name must not end
// the value or start a header of its own.
QByteArray quotedHeaderValue(const QString& text)
{
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

QString pathOnly(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

}  // namespace

struct HttpClient::Pending {
    QPointer<QObject> context;
    bool hasContext = false;
    Success onSuccess;
    Failure onFailure;
    double lastProgress = 0;
    bool finished = false;
    bool timedOut = false;
    QByteArray method;
};

HttpClient::HttpClient(const QUrl& baseUrl, Encoding encoding, QObject* parent)
    : QObject(parent), m_baseUrl(baseUrl), m_encoding(encoding), m_manager(new QNetworkAccessManager(this))
{
    static const bool tlsChecked = [] {
        if (!QSslSocket::supportsSsl())
            KT_LOG(QStringLiteral("no TLS backend loaded: HTTPS requests will fail"));
        return true;
    }();
    Q_UNUSED(tlsChecked);

    // A local deployment (the stand-in servers of ./run) may name a CA of its own;
    // it is trusted in addition to the system store, verification stays on.
    const QString caFile = Settings::value(QStringLiteral("kKTExtraCaFile"));
    if (!caFile.isEmpty()) {
        m_configuredCa = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (m_configuredCa.isEmpty())
            KT_LOG(QStringLiteral("no CA certificate could be read from %1").arg(caFile));
    }
}

HttpClient::~HttpClient()
{
    // Replies aborted by the manager's destruction must not call back into a
    // half-destroyed client.
    for (QNetworkReply* reply : m_manager->findChildren<QNetworkReply*>())
        reply->disconnect(this);
}

void HttpClient::setBasicAuth(const QString& id, const QString& secret)
{
    m_authorization = "Basic " + (id + QLatin1Char(':') + secret).toUtf8().toBase64();
}

void HttpClient::setDefaultHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

void HttpClient::setExtraCaCertificates(const QList<QSslCertificate>& certificates)
{
    extraCaCertificates() = certificates;
}

QUrl HttpClient::urlFor(const QString& path, const Params& query) const
{
    const QUrl resolved = m_baseUrl.resolved(QUrl(path));
    QByteArray encoded = resolved.toEncoded();
    if (!query.isEmpty()) {
        if (!resolved.hasQuery())
            encoded.append('?');
        else if (!encoded.endsWith('?'))
            encoded.append('&');
        encoded.append(encodeParams(query));
    }
    return QUrl::fromEncoded(encoded);
}

QNetworkRequest HttpClient::makeRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : m_headers)
        request.setRawHeader(name, value);
    if (!m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);
    if (!extraCaCertificates().isEmpty() || !m_configuredCa.isEmpty()) {
        // Adding certificates turns off the lazy loading of the system roots, so they
        // are listed as well: the extra CAs add to the system store, never replace it.
        static const QList<QSslCertificate> systemRoots = QSslConfiguration::systemCaCertificates();
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(systemRoots + extraCaCertificates() + m_configuredCa);
        request.setSslConfiguration(ssl);
    }
    return request;
}

void HttpClient::get(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                     QObject* context)
{
    QNetworkReply* reply = m_manager->get(makeRequest(urlFor(path, params)));
    track(reply, std::move(onSuccess), std::move(onFailure), context);
}

void HttpClient::post(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                      QObject* context)
{
    if (m_encoding == Encoding::Json)
        postJson(path, params, std::move(onSuccess), std::move(onFailure), context);
    else
        postForm(path, params, std::move(onSuccess), std::move(onFailure), context);
}

void HttpClient::postForm(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                          QObject* context)
{
    QNetworkRequest request = makeRequest(urlFor(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded; charset=utf-8");
    QNetworkReply* reply = m_manager->post(request, encodeParams(params));
    track(reply, std::move(onSuccess), std::move(onFailure), context);
}

void HttpClient::postJson(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                          QObject* context)
{
    QJsonObject object;
    for (const auto& [key, value] : params) {
        const bool unset = value.isUndefined() || value.isNull();
        object.insert(key, unset ? QJsonValue(QString()) : value);
    }
    QNetworkRequest request = makeRequest(urlFor(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = m_manager->post(request, QJsonDocument(object).toJson(QJsonDocument::Compact));
    track(reply, std::move(onSuccess), std::move(onFailure), context);
}

void HttpClient::multipart(const QString& path, const Params& fields, const QList<FilePart>& files,
                           Success onSuccess, Failure onFailure, QObject* context)
{
    for (const FilePart& file : files) {
        if (file.name.isEmpty() || file.fileName.isEmpty() || file.bytes.isEmpty()) {
            HttpError error;
            error.kind = HttpError::Kind::BadRequest;
            error.message = QStringLiteral("file part \"%1\" could not be added").arg(file.name);
            KT_LOG(QStringLiteral("multipart %1 not sent: %2").arg(path, error.message));
            failSoon(std::move(error), std::move(onFailure), context);
            return;
        }
    }

    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [key, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quotedHeaderValue(key));
        part.setBody(paramText(value).toUtf8());
        body->append(part);
    }
    for (const FilePart& file : files) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quotedHeaderValue(file.name) +
                                                     "; filename=" + quotedHeaderValue(file.fileName));
        const QString type =
            file.mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : file.mimeType;
        part.setRawHeader("Content-Type", type.toUtf8());
        part.setBody(file.bytes);
        body->append(part);
    }
    QNetworkReply* reply = m_manager->post(makeRequest(urlFor(path)), body);
    body->setParent(reply);
    track(reply, std::move(onSuccess), std::move(onFailure), context);
}

void HttpClient::failSoon(HttpError error, Failure onFailure, QObject* context)
{
    // Never inside the caller: the callback arrives on a later turn, like a reply.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    onNextTurn(this, [hasContext, guard, error = std::move(error), onFailure = std::move(onFailure)] {
        if (hasContext && !guard)
            return;
        if (onFailure)
            onFailure(error);
    });
}

void HttpClient::watchProgress(QNetworkReply* reply, std::shared_ptr<Pending> pending, double delay)
{
    after(reply, delay, [reply, pending] {
        if (pending->finished)
            return;
        const double idle = Clock::now() - pending->lastProgress;
        if (idle >= kNoProgressTimeout) {
            pending->timedOut = true;
            reply->abort();
        } else {
            watchProgress(reply, pending, kNoProgressTimeout - idle);
        }
    });
}

void HttpClient::track(QNetworkReply* reply, Success onSuccess, Failure onFailure, QObject* context)
{
    auto pending = std::make_shared<Pending>();
    pending->context = context;
    pending->hasContext = context != nullptr;
    pending->onSuccess = std::move(onSuccess);
    pending->onFailure = std::move(onFailure);
    pending->method = reply->operation() == QNetworkAccessManager::GetOperation ? "GET" : "POST";

    // The no-progress watchdog runs on the kit clock, so tests drive it. Progress
    // only moves the time stamp; the one pending check looks again when it falls due.
    pending->lastProgress = Clock::now();
    watchProgress(reply, pending, kNoProgressTimeout);
    auto progressed = [pending] { pending->lastProgress = Clock::now(); };
    connect(reply, &QNetworkReply::uploadProgress, reply, progressed);
    connect(reply, &QNetworkReply::downloadProgress, reply, progressed);
    connect(reply, &QNetworkReply::metaDataChanged, reply, progressed);

    connect(reply, &QNetworkReply::finished, this, [reply, pending] {
        reply->deleteLater();
        pending->finished = true;
        if (pending->hasContext && !pending->context)
            return;

        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
        const QByteArray body = reply->readAll();
        const QNetworkReply::NetworkError netError = reply->error();

        if (!pending->timedOut && netError == QNetworkReply::NoError && status >= 200 && status < 300) {
            if (pending->onSuccess)
                pending->onSuccess(parseReplyBody(body));
            return;
        }

        HttpError error;
        error.networkError = netError;
        error.body = body;
        if (pending->timedOut) {
            error.kind = HttpError::Kind::Timeout;
            error.message = QStringLiteral("no progress for %1 s").arg(kNoProgressTimeout);
        } else if (status != 0 && isStatusError(netError)) {
            error.kind = HttpError::Kind::Status;
            error.statusCode = status;
            error.message = QStringLiteral("HTTP %1").arg(status);
        } else {
            error.kind = netError == QNetworkReply::SslHandshakeFailedError ? HttpError::Kind::Tls
                                                                            : HttpError::Kind::Transport;
            error.message = reply->errorString();
        }
        KT_LOG(QStringLiteral("%1 %2 failed: %3")
                   .arg(QString::fromLatin1(pending->method), pathOnly(reply->url()), error.message));
        if (pending->onFailure)
            pending->onFailure(error);
    });
}

}  // namespace kit
