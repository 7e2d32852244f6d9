/*
 * Forwards each kind of request to one kit::HttpClient bound to a base address from the settings.
 * Every request takes the same steps: signedOr() signs the parameters if there is a signer,
 * orNothing() fills in empty callbacks, and contextOr() puts the client in place of a null
 * context. The address is read once, in the constructor, so a changed setting reaches only clients
 * built afterwards, for instance after KTShared::reset().
 */
#include "KTServerClient.h"

#include "kit/core/Settings.h"

KTServerClient::KTServerClient(const QString& baseUrlSetting, kit::HttpClient::Encoding encoding,
                               Signer signer)
    : m_httpClient(std::make_unique<kit::HttpClient>(QUrl(kit::Settings::value(baseUrlSetting)), encoding)),
      m_signer(signer)
{
}

// Calling an empty std::function throws std::bad_function_call. Replacing it with a lambda that
// does nothing lets the HTTP client call the callback without testing it.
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
    m_httpClient->get(path, signedOr(params), orNothing(std::move(success)), orNothing(std::move(failure)),
                      contextOr(context));
}

void KTServerClient::getOnce(const QString& path, const kit::Params& params, KTSuccess success,
                             KTFailure failure, QObject* context)
{
    m_httpClient->getOnce(path, signedOr(params), orNothing(std::move(success)),
                          orNothing(std::move(failure)), contextOr(context));
}

void KTServerClient::postForm(const QString& path, const kit::Params& params, KTSuccess success,
                              KTFailure failure, QObject* context)
{
    m_httpClient->postForm(path, signedOr(params), orNothing(std::move(success)),
                           orNothing(std::move(failure)), contextOr(context));
}

void KTServerClient::postJson(const QString& path, const kit::Params& params, KTSuccess success,
                              KTFailure failure, QObject* context)
{
    m_httpClient->postJson(path, signedOr(params), orNothing(std::move(success)),
                           orNothing(std::move(failure)), contextOr(context));
}

void KTServerClient::multipart(const QString& path, const kit::Params& fields,
                               const QList<kit::FilePart>& files, KTSuccess success, KTFailure failure,
                               QObject* context)
{
    // Only the form fields go through the signer; the files are passed on as given and are not
    // covered by the signature.
    m_httpClient->multipart(path, signedOr(fields), files, orNothing(std::move(success)),
                            orNothing(std::move(failure)), contextOr(context));
}
