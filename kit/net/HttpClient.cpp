#include "kit/net/HttpClient.h"
#include "kit/net/RequestsInFlight.h"

#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/net/HeldTransfer.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <optional>

namespace kit {

namespace {

int g_inFlight = 0;

// One request that is not over, counted while it lives.
struct InFlight {
    InFlight() { ++g_inFlight; }
    ~InFlight() { --g_inFlight; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

QString& extraCaFileSetting()
{
    static QString key;
    return key;
}

QByteArray& extraCaCertificates()
{
    static QByteArray pem;
    return pem;
}

// Quoted header parameter values: a quote or a line break in a name must not end
// the value or start a header of its own.
QByteArray quotedHeaderValue(const QString& text)
{
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

// The CAs (PEM) of the file that the extra-CA setting names, if any.
QByteArray configuredCa()
{
    const QString caFile = extraCaFileSetting().isEmpty() ? QString() : Settings::value(extraCaFileSetting());
    if (caFile.isEmpty())
        return {};
    const QByteArray pem = Files::read(caFile);
    if (!pem.contains("-----BEGIN CERTIFICATE-----")) {
        KT_WARN(QStringLiteral("no CA certificate could be read from %1").arg(caFile));
        return {};
    }
    return pem;
}

bool hasExtraCa(const QByteArray& configured)
{
    return !extraCaCertificates().isEmpty() || !configured.isEmpty();
}

QByteArray joinedPem(const QByteArray& first, const QByteArray& second)
{
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + (first.endsWith('\n') ? "" : "\n") + second;
}

// Naming extra CAs turns off the lazy loading of the system roots, so they are listed
// as well, and reading and parsing the whole store takes long: the engine reads it once,
// on a worker thread, and requests that need it wait for it.
void startReadingSystemRoots()
{
    if (NetworkEngine* engine = networkEngine())
        engine->systemRootsRead();
}

// Requests made before the application's first frame go out after it (see
// kit/core/FirstFrame.h); with extra CAs, once the system store has been read. `send`
// makes and tracks the reply; it is skipped when `client` or `context` (when given) is
// gone by then.
void sendWhenReady(QObject* client, bool extraCa, QObject* context, std::function<void()> send)
{
    // Requests keep their order: one made while others wait for the store waits too.
    static int waitingForRoots = 0;
    // Counted from here: a request waiting for the gate or the store is not over.
    auto go = [inFlight = std::make_shared<InFlight>(), hasContext = context != nullptr,
               guard = QPointer<QObject>(context), send = std::move(send)] {
        if (!hasContext || guard)
            send();
    };
    auto whenRootsRead = [client, extraCa, go = std::move(go)] {
        // The module loads here, with the first request, after the first frame; without it
        // the request fails when it is sent.
        NetworkEngine* engine = networkEngine();
        static const bool tlsChecked = [engine] {
            if (engine && !engine->supportsTls())
                KT_WARN(QStringLiteral("no TLS backend loaded: HTTPS requests will fail"));
            return true;
        }();
        Q_UNUSED(tlsChecked);
        if (!engine || !extraCa || (engine->systemRootsRead().isFinished() && waitingForRoots == 0)) {
            go();
            return;
        }
        ++waitingForRoots;
        auto* watcher = new QFutureWatcher<void>(client);
        QObject::connect(watcher, &QObject::destroyed, [] { --waitingForRoots; });
        QObject::connect(watcher, &QFutureWatcherBase::finished, client, [watcher, go] {
            watcher->deleteLater();
            go();
        });
        watcher->setFuture(engine->systemRootsRead());
    };
    FirstFrame::after(client, std::move(whenRootsRead));
}

QString pathOnly(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

// A URL with every component fully decoded, as a text may quote it. QUrl refuses
// FullyDecoded for a whole URL (it could not be read back), so it is put together here.
QString fullyDecoded(const QUrl& url, bool withQuery)
{
    QString text;
    if (!url.scheme().isEmpty())
        text += url.scheme() + u':';
    if (!url.authority().isEmpty()) {
        text += QStringLiteral("//");
        if (withQuery && !url.userName().isEmpty()) {
            text += url.userName(QUrl::FullyDecoded);
            if (!url.password().isEmpty())
                text += u':' + url.password(QUrl::FullyDecoded);
            text += u'@';
        }
        const QString host = url.host(QUrl::FullyDecoded);
        text += host.contains(u':') ? u'[' + host + u']' : host;
        if (url.port() != -1)
            text += u':' + QString::number(url.port());
    }
    text += url.path(QUrl::FullyDecoded);
    if (withQuery && url.hasQuery())
        text += u'?' + url.query(QUrl::FullyDecoded);
    if (withQuery && url.hasFragment())
        text += u'#' + url.fragment(QUrl::FullyDecoded);
    return text;
}

}  // namespace

// Each form is cut to its own form without the query, so the rest of the text and the
// path read as the network layer wrote them.
QString withoutQuery(QString message, const QUrl& url)
{
    const QUrl::FormattingOptions cut = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    const std::pair<QString, QString> forms[] = {
        {url.toString(), url.toString(cut)},
        {url.toDisplayString(), url.toDisplayString(cut)},
        {QString::fromLatin1(url.toEncoded()), QString::fromLatin1(url.toEncoded(cut))},
        {fullyDecoded(url, true), fullyDecoded(url, false)},
    };
    for (const auto& [form, kept] : forms)
        if (!form.isEmpty())
            message.replace(form, kept);
    return message;
}

int requestsInFlight()
{
    return g_inFlight;
}

struct HttpClient::Pending {
    // Handed to the delivery once the transfer has ended; over when the transfer is gone
    // without ending (the client went first). The watchdogs may keep the rest a while longer.
    std::unique_ptr<InFlight> inFlight = std::make_unique<InFlight>();
    QPointer<QObject> context;
    bool hasContext = false;
    Success onSuccess;
    Failure onFailure;
    double lastProgress = 0;
    bool finished = false;
    // Why the kit ended the transfer itself, if it did.
    enum class Cut { None, Stalled, Late, TooLarge };
    Cut cut = Cut::None;
    double deadline = 0;
    QByteArray method;

    bool contextGone() const { return hasContext && !context; }
};

namespace {

// Where reply bodies are parsed: two at a time, beside the GUI thread. It goes with the
// application, which waits for a parse still running.
QThreadPool* replyParsers()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(QStringLiteral("kit-http-replies"));
        pool->setMaxThreadCount(2);
    }
    return pool;
}

qint64 uploadBytes(const NetworkRequest& request)
{
    qint64 bytes = request.body.size();
    for (const NetworkRequest::Part& part : request.parts)
        bytes += part.body.size();
    return bytes;
}

}  // namespace

// A callback waiting for its turn: ready once its body is parsed (a failure is at once).
// The request is over once it has run, or once it is dropped with the client.
struct HttpClient::Delivery {
    std::shared_ptr<Pending> pending;
    std::unique_ptr<InFlight> inFlight;
    bool ready = false;
    QJsonValue body;
    std::optional<HttpError> error;

    void run()
    {
        const auto over = qScopeGuard([this] {
            inFlight.reset();
            // Freeing a large reply takes a while too: beside the GUI thread, where it was
            // parsed (unless the callback kept it).
            if (body.isObject() || body.isArray())
                replyParsers()->start([dropped = std::exchange(body, QJsonValue())] {});
        });
        if (pending->contextGone())
            return;
        if (error) {
            if (pending->onFailure)
                pending->onFailure(*error);
        } else if (pending->onSuccess) {
            pending->onSuccess(body);
        }
    }
};

HttpClient::HttpClient(const QUrl& baseUrl, Encoding encoding, QObject* parent)
    : QObject(parent), m_baseUrl(baseUrl), m_encoding(encoding)
{
    // A local deployment (the stand-in servers of ./run) may name a CA of its own;
    // it is trusted in addition to the system store, verification stays on. The store
    // is read from the first frame on (the network module loads then).
    m_configuredCa = configuredCa();
    if (hasExtraCa(m_configuredCa))
        FirstFrame::after(this, startReadingSystemRoots);
}

HttpClient::~HttpClient()
{
    // Transfers still open end here, before the session, and call nothing back into a
    // half-destroyed client.
    qDeleteAll(findChildren<HeldTransfer*>(Qt::FindDirectChildrenOnly));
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

void HttpClient::setExtraCaFileSetting(const QString& key)
{
    extraCaFileSetting() = key;
}

void HttpClient::setExtraCaCertificates(const QByteArray& pem)
{
    extraCaCertificates() = pem;
}

QByteArray HttpClient::extraCaCertificatesInUse()
{
    return joinedPem(extraCaCertificates(), configuredCa());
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

NetworkRequest HttpClient::makeRequest(const QByteArray& method, const QUrl& url) const
{
    NetworkRequest request;
    request.method = method;
    request.url = url;
    // A redirect to another origin would carry the Authorization header with it.
    request.redirects = NetworkRequest::Redirects::SameOrigin;
    request.headers = m_headers;
    // Only reads may be sent again by the network layer.
    request.once = method != "GET";
    if (!m_authorization.isEmpty())
        request.headers.append({"Authorization", m_authorization});
    // The extra CAs add to the system store, never replace it (the request has waited
    // for the store).
    if (hasExtraCa(m_configuredCa))
        request.extraCaPem = joinedPem(extraCaCertificates(), m_configuredCa);
    return request;
}

void HttpClient::get(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                     QObject* context)
{
    get(path, params, false, std::move(onSuccess), std::move(onFailure), context);
}

void HttpClient::getOnce(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                         QObject* context)
{
    get(path, params, true, std::move(onSuccess), std::move(onFailure), context);
}

void HttpClient::get(const QString& path, const Params& params, bool once, Success onSuccess,
                     Failure onFailure, QObject* context)
{
    const QUrl url = urlFor(path, params);
    sendWhenReady(this, hasExtraCa(m_configuredCa), context,
                  [this, url, once, onSuccess, onFailure, context] {
                      NetworkRequest request = makeRequest("GET", url);
                      request.once = once;
                      send(request, onSuccess, onFailure, context);
                  });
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
    const QUrl url = urlFor(path);
    const QByteArray body = encodeParams(params);
    sendWhenReady(
        this, hasExtraCa(m_configuredCa), context, [this, url, body, onSuccess, onFailure, context] {
            NetworkRequest request = makeRequest("POST", url);
            request.headers.append(
                {"Content-Type", QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8")});
            request.body = body;
            send(request, onSuccess, onFailure, context);
        });
}

void HttpClient::postJson(const QString& path, const Params& params, Success onSuccess, Failure onFailure,
                          QObject* context)
{
    QJsonObject object;
    for (const auto& [key, value] : params) {
        const bool unset = value.isUndefined() || value.isNull();
        object.insert(key, unset ? QJsonValue(QString()) : value);
    }
    const QUrl url = urlFor(path);
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    sendWhenReady(this, hasExtraCa(m_configuredCa), context,
                  [this, url, body, onSuccess, onFailure, context] {
                      NetworkRequest request = makeRequest("POST", url);
                      request.headers.append({"Content-Type", QByteArrayLiteral("application/json")});
                      request.body = body;
                      send(request, onSuccess, onFailure, context);
                  });
}

void HttpClient::multipart(const QString& path, const Params& fields, const QList<FilePart>& files,
                           Success onSuccess, Failure onFailure, QObject* context)
{
    for (const FilePart& file : files) {
        if (file.name.isEmpty() || file.fileName.isEmpty() || file.bytes.isEmpty()) {
            HttpError error;
            error.kind = HttpError::Kind::BadRequest;
            error.message = QStringLiteral("file part \"%1\" could not be added").arg(file.name);
            KT_WARN(QStringLiteral("multipart %1 not sent: %2").arg(path, error.message));
            failSoon(std::move(error), std::move(onFailure), context);
            return;
        }
    }

    QList<NetworkRequest::Part> parts;
    for (const auto& [key, value] : fields)
        parts.append({{{"Content-Disposition", "form-data; name=" + quotedHeaderValue(key)}},
                      paramText(value).toUtf8()});
    for (const FilePart& file : files) {
        const QString type =
            file.mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : file.mimeType;
        parts.append({{{"Content-Disposition", "form-data; name=" + quotedHeaderValue(file.name) +
                                                   "; filename=" + quotedHeaderValue(file.fileName)},
                       {"Content-Type", type.toUtf8()}},
                      file.bytes});
    }
    const QUrl url = urlFor(path);
    sendWhenReady(this, hasExtraCa(m_configuredCa), context,
                  [this, url, parts, onSuccess, onFailure, context] {
                      NetworkRequest request = makeRequest("POST", url);
                      request.parts = parts;
                      send(request, onSuccess, onFailure, context);
                  });
}

void HttpClient::failSoon(HttpError error, Failure onFailure, QObject* context)
{
    // Never inside the caller: the callback arrives on a later turn, like a reply.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    // Counted until the call is over: run, or dropped with the client.
    auto inFlight = std::make_shared<InFlight>();
    onNextTurn(this,
               [inFlight, hasContext, guard, error = std::move(error), onFailure = std::move(onFailure)] {
                   if (hasContext && !guard)
                       return;
                   if (onFailure)
                       onFailure(error);
               });
}

void HttpClient::watchProgress(HeldTransfer* transfer, std::shared_ptr<Pending> pending, double delay)
{
    after(transfer, delay, [transfer, pending] {
        if (pending->finished)
            return;
        const double idle = Clock::now() - pending->lastProgress;
        if (idle >= kNoProgressTimeout) {
            pending->cut = Pending::Cut::Stalled;
            if (transfer->transfer)
                transfer->transfer->abort();
        } else {
            watchProgress(transfer, pending, kNoProgressTimeout - idle);
        }
    });
}

void HttpClient::send(const NetworkRequest& request, Success onSuccess, Failure onFailure, QObject* context)
{
    NetworkEngine* engine = networkEngine();
    if (engine && !m_session)
        m_session = engine->createSession(this);
    if (!m_session) {
        HttpError error;
        error.message = QStringLiteral("the network module is not loaded");
        KT_LOG(QStringLiteral("%1 %2 failed: %3")
                   .arg(QString::fromLatin1(request.method), pathOnly(request.url), error.message));
        failSoon(std::move(error), std::move(onFailure), context);
        return;
    }

    auto pending = std::make_shared<Pending>();
    pending->context = context;
    pending->hasContext = context != nullptr;
    pending->onSuccess = std::move(onSuccess);
    pending->onFailure = std::move(onFailure);
    pending->method = request.method;

    auto* transfer = new HeldTransfer(this);
    connect(transfer, &QObject::destroyed, [pending] { pending->inFlight.reset(); });

    // The watchdogs run on the kit clock, so tests drive them. Progress only moves the
    // time stamp; the one pending check looks again when it falls due.
    pending->lastProgress = Clock::now();
    watchProgress(transfer, pending, kNoProgressTimeout);
    pending->deadline = deadlineFor(uploadBytes(request));
    after(transfer, pending->deadline, [transfer, pending] {
        if (pending->finished)
            return;
        pending->cut = Pending::Cut::Late;
        if (transfer->transfer)
            transfer->transfer->abort();
    });
    auto progressed = [pending] { pending->lastProgress = Clock::now(); };
    // Called back only after send() has returned, so the transfer is there to abort.
    auto tooLarge = [transfer, pending](qint64 bytes) {
        if (bytes <= kMaxBodyBytes || pending->cut == Pending::Cut::TooLarge)
            return false;
        pending->cut = Pending::Cut::TooLarge;
        if (transfer->transfer)
            transfer->transfer->abort();
        return true;
    };
    NetworkTransfer::Callbacks callbacks;
    callbacks.uploadProgress = [progressed](qint64, qint64) { progressed(); };
    callbacks.downloadProgress = [progressed, tooLarge](qint64 received, qint64 total) {
        if (!tooLarge(std::max(received, total)))
            progressed();
    };
    callbacks.headers = [progressed, tooLarge](qint64 contentLength) {
        if (!tooLarge(std::max<qint64>(contentLength, 0)))
            progressed();
    };
    callbacks.finished = [this, transfer, pending](const NetworkResult& reply) {
        transfer->deleteLater();
        finished(pending, reply);
    };
    transfer->transfer = m_session->send(request, std::move(callbacks));
}

void HttpClient::finished(const std::shared_ptr<Pending>& pending, const NetworkResult& reply)
{
    pending->finished = true;
    if (pending->contextGone()) {
        pending->inFlight.reset();
        return;
    }
    auto delivery = std::make_shared<Delivery>();
    delivery->pending = pending;
    // The watchdogs keep `pending` until they fall due.
    delivery->inFlight = std::move(pending->inFlight);
    m_deliveries.push_back(delivery);

    const int status = reply.status;
    const int netError = reply.error;
    const bool success = status >= 200 && status < 300;
    if (pending->cut == Pending::Cut::None && netError == int(NetworkErrorCode::None) && success) {
        // A large body takes a while to parse: off the GUI thread, which keeps drawing.
        auto* parsed = new QFutureWatcher<QJsonValue>(this);
        connect(parsed, &QFutureWatcherBase::finished, this, [this, parsed, delivery] {
            parsed->deleteLater();
            delivery->body = parsed->future().takeResult();
            delivery->ready = true;
            deliverInOrder();
        });
        parsed->setFuture(QtConcurrent::run(replyParsers(), parseReply, reply.body));
        return;
    }

    HttpError error;
    error.networkError = netError;
    if (pending->cut == Pending::Cut::Stalled) {
        error.kind = HttpError::Kind::Timeout;
        error.message = QStringLiteral("no progress for %1 s").arg(kNoProgressTimeout);
    } else if (pending->cut == Pending::Cut::Late) {
        error.kind = HttpError::Kind::Timeout;
        error.message = QStringLiteral("no whole reply within %1 s").arg(pending->deadline);
    } else if (pending->cut == Pending::Cut::TooLarge) {
        error.message = QStringLiteral("reply larger than %1 bytes").arg(kMaxBodyBytes);
    } else if (netError == int(NetworkErrorCode::InsecureRedirect)) {
        error.kind = HttpError::Kind::Redirect;
        error.statusCode = status;
        error.message = QStringLiteral("HTTP %1: redirect to another origin not followed").arg(status);
    } else if (status != 0 && !success) {
        // Every status the server answered with, whatever error the network layer
        // files it under (400 and 418 come as "protocol" errors).
        error.kind = HttpError::Kind::Status;
        error.statusCode = status;
        error.message = QStringLiteral("HTTP %1").arg(status);
        error.body = reply.body;
    } else {
        error.kind = netError == int(NetworkErrorCode::SslHandshakeFailed) ? HttpError::Kind::Tls
                                                                           : HttpError::Kind::Transport;
        error.message = withoutQuery(reply.errorString, reply.url);
    }
    KT_LOG(QStringLiteral("%1 %2 failed: %3")
               .arg(QString::fromLatin1(pending->method), pathOnly(reply.url), error.message));
    delivery->error = std::move(error);
    delivery->ready = true;
    deliverInOrder();
}

void HttpClient::deliverInOrder()
{
    // A callback that ends another transfer of this client adds to the queue; this loop
    // takes it up in its turn.
    if (m_delivering)
        return;
    m_delivering = true;
    const QPointer<HttpClient> alive(this);
    while (!m_deliveries.empty() && m_deliveries.front()->ready) {
        const std::shared_ptr<Delivery> next = std::move(m_deliveries.front());
        m_deliveries.pop_front();
        next->run();
        // A callback may let go of the client.
        if (!alive)
            return;
    }
    m_delivering = false;
}

}  // namespace kit
