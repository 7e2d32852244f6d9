#pragma once

#include "kit/net/HttpClient.h"

#include <QJsonValue>
#include <QObject>
#include <functional>
#include <memory>

// What every server client shares: the two callbacks of an operation, the HTTP client
// bound to the server's base address, the request signature of servers that sign every
// call, and a process-wide instance made on first use.
using KTSuccess = std::function<void(const QJsonValue& reply)>;
using KTFailure = std::function<void(const kit::HttpError& error)>;

class KTServerClient : public QObject {
    Q_OBJECT
public:
    kit::HttpClient& httpClient() { return *m_httpClient; }

protected:
    // Gives back a copy of the parameters with their signature added.
    using Signer = kit::Params (*)(const kit::Params& params);

    // With a signer, every request's parameters (a multipart's fields) go out signed.
    KTServerClient(const QString& baseUrlSetting, kit::HttpClient::Encoding encoding,
                   Signer signer = nullptr);

    // The reply (or the error) reaches the caller only while `context` lives; with no
    // context the client itself stands in, so the callback always runs. A caller that
    // ignores the outcome may pass empty callbacks.
    // A read; getOnce for a GET that changes something (sent at most once, as POSTs are).
    void get(const QString& path, const kit::Params& params, KTSuccess success, KTFailure failure,
             QObject* context);
    void getOnce(const QString& path, const kit::Params& params, KTSuccess success, KTFailure failure,
                 QObject* context);
    void postForm(const QString& path, const kit::Params& params, KTSuccess success, KTFailure failure,
                  QObject* context);
    void postJson(const QString& path, const kit::Params& params, KTSuccess success, KTFailure failure,
                  QObject* context);
    void multipart(const QString& path, const kit::Params& fields, const QList<kit::FilePart>& files,
                   KTSuccess success, KTFailure failure, QObject* context);

private:
    QObject* contextOr(QObject* context) { return context ? context : this; }
    kit::Params signedOr(const kit::Params& params) const { return m_signer ? m_signer(params) : params; }
    static KTSuccess orNothing(KTSuccess success);
    static KTFailure orNothing(KTFailure failure);

    std::unique_ptr<kit::HttpClient> m_httpClient;
    Signer m_signer;
};

// Once-only instance per client class; tests drop it to bind a client to new servers.
template <class T>
class KTShared {
public:
    static T& get()
    {
        if (!slot())
            slot().reset(new T);
        return *slot();
    }
    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot()
    {
        static std::unique_ptr<T> instance;
        return instance;
    }
};
