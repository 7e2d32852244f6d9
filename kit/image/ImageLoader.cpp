#include "kit/image/ImageLoader.h"

#include "kit/core/Log.h"
#include "kit/core/Strings.h"
#include "kit/image/ImageCache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kit {

struct ImageLoader::Download {
    QPointer<QNetworkReply> reply;
    QList<Waiter> waiters;
};

ImageLoader& ImageLoader::sharedLoader()
{
    static ImageLoader* loader = new ImageLoader();
    return *loader;
}

ImageLoader::ImageLoader(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_cache(&ImageCache::sharedImageCache())
{
}

ImageLoader::~ImageLoader()
{
    for (const auto& d : std::as_const(m_downloads))
        if (d->reply)
            d->reply->abort();
}

void ImageLoader::setCache(ImageCache* cache)
{
    m_cache = cache ? cache : &ImageCache::sharedImageCache();
}

QString ImageLoader::sizedURL(const QString& address, double pixels)
{
    return address + QStringLiteral("@") + Strings::format("%.0f", pixels) + QStringLiteral("w.jpg");
}

QString ImageLoader::sizedReducedQualityURL(const QString& address, double pixels)
{
    return address + QStringLiteral("@") + Strings::format("%.0f", pixels) + QStringLiteral("w_30Q.jpg");
}

void ImageLoader::setLoading(QObject* target, bool loading)
{
    if (!target || m_loading.contains(target) == loading)
        return;
    if (loading)
        m_loading.insert(target);
    else
        m_loading.remove(target);
    emit loadingChanged(target, loading);
}

bool ImageLoader::isLoading(QObject* target) const
{
    return m_loading.contains(target);
}

QUrl ImageLoader::urlFor(QObject* target) const
{
    return m_currentUrl.value(target);
}

void ImageLoader::cancel(QObject* target)
{
    m_current.remove(target);
    m_currentUrl.remove(target);
    setLoading(target, false);
}

void ImageLoader::load(QObject* target, const QUrl& url, int options, Apply apply, Completion completion)
{
    const quint64 token = m_nextToken++;
    if (target) {
        if (!m_current.contains(target))
            connect(target, &QObject::destroyed, this, [this, target] {
                m_current.remove(target);
                m_currentUrl.remove(target);
                m_loading.remove(target);
            });
        m_current.insert(target, token);
        m_currentUrl.insert(target, url);
    }
    auto fail = [&](const QString& error) {
        setLoading(target, false);
        if (completion)
            completion(QImage(), error, url);
    };
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(QStringLiteral("unsupported URL"));
        return;
    }
    const QString key = url.toString();
    if (m_failed.contains(key) && !(options & ImageLoaderRetryFailed)) {
        fail(QStringLiteral("URL failed before"));
        return;
    }
    const QImage cached = m_cache->imageFromDiskCacheForKey(key);
    if (!cached.isNull()) {
        setLoading(target, false);
        if (apply)
            apply(cached);
        if (completion)
            completion(cached, QString(), url);
        return;
    }
    setLoading(target, true);
    auto& download = m_downloads[key];
    if (!download)
        download = std::make_shared<Download>();
    download->waiters.append(Waiter{target, target != nullptr, token, std::move(apply), std::move(completion)});
    if (!download->reply)
        start(key, url, options);
}

void ImageLoader::start(const QString& key, const QUrl& url, int options)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!(options & ImageLoaderHandleCookies)) {
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    QNetworkReply* reply = m_network->get(request);
    m_downloads[key]->reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
}

void ImageLoader::finished(const QString& key, QNetworkReply* reply)
{
    reply->deleteLater();
    const auto download = m_downloads.take(key);
    if (!download)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString error;
    QImage image;
    QByteArray data;
    if (reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
    } else if (status != 200) {
        error = QStringLiteral("HTTP status %1").arg(status);
    } else {
        data = reply->readAll();
        image = QImage::fromData(data);
        if (image.isNull())
            error = QStringLiteral("not an image");
    }
    const QUrl url(key);
    if (image.isNull()) {
        m_failed.insert(key);
        KT_LOG(QStringLiteral("Image download failed: %1").arg(error));
    } else {
        m_failed.remove(key);
        m_cache->storeImage(image, data, key);
    }
    for (const Waiter& w : download->waiters) {
        // Only the target's latest request may change what it shows.
        const bool current = !w.targeted || (w.target && m_current.value(w.target) == w.token);
        if (current) {
            setLoading(w.target, false);
            if (!image.isNull() && w.apply)
                w.apply(image);
        }
        if (w.completion)
            w.completion(current ? image : QImage(), current ? error : QStringLiteral("cancelled"), url);
    }
}

}  // namespace kit
