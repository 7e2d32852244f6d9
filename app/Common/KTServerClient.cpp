#include "KTServerClient.h"

#include "kit/core/Settings.h"

KTServerClient::KTServerClient(const QString& baseUrlSetting, kit::HttpClient::Encoding encoding)
    : m_httpClient(std::make_unique<kit::HttpClient>(QUrl(kit::Settings::value(baseUrlSetting)), encoding))
{
}

KTSuccess KTServerClient::orNothing(KTSuccess success)
{
    return success ? std::move(success) : [](const QJsonValue&) {};
}

KTFailure KTServerClient::orNothing(KTFailure failure)
{
    return failure ? std::move(failure) : [](const kit::HttpError&) {};
}

void KTServerClient::get(const QString& path, const kit::Params& params, KTSuccess success, KTFailure failure,
                         QObject* context)
{
    m_httpClient->get(path, params, orNothing(std::move(success)), orNothing(std::move(failure)),
                      contextOr(context));
}

void KTServerClient::getOnce(const QString& path, const kit::Params& params, KTSuccess success,
                             KTFailure failure, QObject* context)
{
    m_httpClient->getOnce(path, params, orNothing(std::move(success)), orNothing(std::move(failure)),
                          contextOr(context));
}

void KTServerClient::postForm(const QString& path, const kit::Params& params, KTSuccess success,
                              KTFailure failure, QObject* context)
{
    m_httpClient->postForm(path, params, orNothing(std::move(success)), orNothing(std::move(failure)),
                           contextOr(context));
}

void KTServerClient::postJson(const QString& path, const kit::Params& params, KTSuccess success,
                              KTFailure failure, QObject* context)
{
    m_httpClient->postJson(path, params, orNothing(std::move(success)), orNothing(std::move(failure)),
                           contextOr(context));
}

void KTServerClient::multipart(const QString& path, const kit::Params& fields,
                               const QList<kit::FilePart>& files, KTSuccess success, KTFailure failure,
                               QObject* context)
{
    m_httpClient->multipart(path, fields, files, orNothing(std::move(success)), orNothing(std::move(failure)),
                            contextOr(context));
}
