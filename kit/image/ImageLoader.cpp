/*
 * Brings remote pictures to targets from memory, else from disk, else over the network. load()
 * answers at once from memory or when it refuses an address; otherwise the request joins the one
 * Download kept for that address, and the first request sets readDisk() going. diskRead() then
 * delivers or calls start(), whose reply passes through finished() and decoded() to deliver(),
 * which answers the waiters and ends the entry. Pool jobs work on copies and post results back, so
 * the tables are touched on the loader's own thread. A token per request decides whether its
 * picture may still be applied.
 */
#include "kit/image/ImageLoader.h"

#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/core/Strings.h"
#include "kit/image/ImageCache.h"
#include "kit/net/NetworkEngine.h"

#include <QCoreApplication>

namespace kit {

// One address under way, from its first request until deliver() takes it out of m_downloads. It is
// shared so that a method holding it keeps it alive after the table lets go.
struct ImageLoader::Download {
    QUrl url;
    int options = 0;
    // Written to disk unless every request asked for memory only.
    bool diskCopy = false;
    // Set while the network is at work; null during the disk read and again once finished() has
    // moved it out.
    std::unique_ptr<NetworkTransfer> transfer;
    QList<Waiter> waiters;
    // The size the picture is decoded at: the largest any waiter draws it at, or every
    // pixel when one of them wants them all.
    QSize pixels;
    bool whole = false;

    // Grows each side on its own: 100x50 and then 60x80 give 100x80, which covers both. One empty
    // size switches to every pixel for good.
    void wants(const QSize& drawn)
    {
        if (drawn.isEmpty())
            whole = true;
        else
            pixels = pixels.expandedTo(drawn);
    }
    QSize decodeSize() const { return whole ? QSize() : pixels; }
};

ImageLoader& ImageLoader::sharedLoader()
{
    // The pointer is never deleted, so the destructor does not run for this loader; the
    // aboutToQuit handler does the waiting instead.
    static ImageLoader* loader = new ImageLoader();
    return *loader;
}

ImageLoader::ImageLoader(QObject* parent) : QObject(parent), m_cache(&ImageCache::sharedImageCache())
{
    // Two decodes at a time keep pictures coming without crowding the GUI thread's core.
    m_workers.setMaxThreadCount(2);
    // The shared loader lives as long as the program: its decodes end with the event loop,
    // not after main() has returned, where they would read pictures on a torn-down Qt.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            // Drops the jobs not yet begun, then blocks until the running ones end.
            m_workers.clear();
            m_workers.waitForDone();
        });
}

ImageLoader::~ImageLoader()
{
    // The jobs hold a bare `this`, so they must be over before any member goes. Results they have
    // already queued are discarded with the object.
    m_workers.clear();
    m_workers.waitForDone();
    // Every request still open hears that it ended, as an aborted transfer.
    for (const QString& key : m_downloads.keys()) {
        // keys() gave a copy, so deliver() may remove entries while the loop runs, and this share
        // keeps the entry alive through abort().
        const auto download = m_downloads.value(key);
        if (download && download->transfer)
            download->transfer->abort();
        deliver(key, {}, QStringLiteral("cancelled"));
    }
}

void ImageLoader::setCache(ImageCache* cache)
{
    m_cache = cache ? cache : &ImageCache::sharedImageCache();
}

QString ImageLoader::sizedURL(const QString& address, double pixels)
{
    // The number is rounded to a whole one: 119.6 gives "<address>@120w.jpg".
    return address + QStringLiteral("@") + Strings::format("%.0f", pixels) + QStringLiteral("w.jpg");
}

QString ImageLoader::sizedReducedQualityURL(const QString& address, double pixels)
{
    return address + QStringLiteral("@") + Strings::format("%.0f", pixels) + QStringLiteral("w_30Q.jpg");
}

void ImageLoader::setLoading(QObject* target, bool loading)
{
    // Requests without a target have no loading state, and a repeated state sends no second
    // signal.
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
    // Still answers after the picture has come; it is empty before the first load and after
    // cancel().
    return m_currentUrl.value(target);
}

void ImageLoader::cancel(QObject* target)
{
    // The transfer goes on for other waiters and for the cache. Without an entry the target's
    // token reads as 0, which no request carries since tokens start at 1, so deliver() reports
    // "cancelled" to this waiter.
    m_current.remove(target);
    m_currentUrl.remove(target);
    setLoading(target, false);
}

void ImageLoader::load(QObject* target, const QUrl& url, int options, Apply apply, Completion completion,
                       const QSize& pixels)
{
    const quint64 token = m_nextToken++;
    if (target) {
        if (!m_current.contains(target))
            connect(target, &QObject::destroyed, this, [this, target] {
                // The tables are keyed by bare pointers: left behind, these entries would pass to
                // a new object made at the same address.
                m_current.remove(target);
                m_currentUrl.remove(target);
                m_loading.remove(target);
            });
        // Recorded before the checks below, so a request that is refused or answered from memory
        // also supersedes the older one.
        m_current.insert(target, token);
        m_currentUrl.insert(target, url);
    }
    // Answers within the call and leaves apply alone, so the target keeps what it shows.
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
    // An address that failed is refused without a new attempt, until a request carries the retry
    // flag and its download succeeds.
    if (m_failed.contains(key) && !(options & ImageLoaderRetryFailed)) {
        fail(QStringLiteral("URL failed before"));
        return;
    }
    const QImage cached = m_cache->imageFromMemoryCacheForKey(key, pixels);
    if (!cached.isNull()) {
        // An older request of this target may still be open; its loading state ends here, because
        // this one is already answered.
        setLoading(target, false);
        if (apply)
            apply(cached);
        if (completion)
            completion(cached, QString(), url);
        return;
    }
    setLoading(target, true);
    // The reference is taken after setLoading(), whose signal may lead to another load() that
    // changes the table and moves its entries.
    auto& download = m_downloads[key];
    const bool first = !download;
    if (first) {
        download = std::make_shared<Download>();
        download->url = url;
    }
    download->options |= options;
    if (!(options & ImageLoaderCacheMemoryOnly))
        download->diskCopy = true;
    download->wants(pixels);
    // `targeted` is kept apart from the pointer, which turns null when the target dies: that tells
    // a dead target from a request that never had one.
    download->waiters.append(
        Waiter{target, target != nullptr, token, std::move(apply), std::move(completion)});
    if (first)
        readDisk(key);
}

void ImageLoader::readDisk(const QString& key)
{
    // The entry must exist here. Path and size are worked out before the job starts, so the worker
    // does not touch the loader's tables.
    const QString path = m_cache->cachePathForKey(key);
    const QSize pixels = m_downloads.value(key)->decodeSize();
    m_workers.start([this, key, path, pixels] {
        const QByteArray data = Files::read(path);
        const ImageCache::Decoded picture = ImageCache::decode(data, pixels);
        QMetaObject::invokeMethod(
            this,
            [this, key, found = !data.isEmpty(), picture] {
                diskRead(key, found, picture.image, picture.fullSize);
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::diskRead(const QString& key, bool found, const QImage& image, const QSize& fullSize)
{
    const auto download = m_downloads.value(key);
    if (!download)
        return;
    if (!image.isNull()) {
        m_cache->storeDecoded({image, fullSize}, key);
        deliver(key, image, QString());
        return;
    }
    // Not on disk (or no longer a picture there): fetch it.
    if (found)
        KT_LOG(QStringLiteral("Unreadable image in the disk cache, fetching it again"));
    start(key, download->url, download->options);
}

void ImageLoader::start(const QString& key, const QUrl& url, int options)
{
    NetworkRequest request;
    request.url = url;
    request.redirects = NetworkRequest::Redirects::NoLessSafe;
    request.cookies = options & ImageLoaderHandleCookies;
    // The network module loads with the first download; without it the download fails.
    NetworkEngine* engine = networkEngine();
    if (engine && !m_session)
        m_session = engine->createSession(this);
    std::unique_ptr<NetworkTransfer> transfer;
    if (m_session) {
        NetworkTransfer::Callbacks callbacks;
        // The callback carries the key and not the entry, so finished() looks up what is still
        // wanted when the reply comes.
        callbacks.finished = [this, key](const NetworkResult& reply) { finished(key, reply); };
        transfer = m_session->send(request, std::move(callbacks));
    }
    if (!transfer) {
        // Like a reply, on a later turn.
        onNextTurn(this,
                   [this, key] { deliver(key, {}, QStringLiteral("the network module is not loaded")); });
        return;
    }
    m_downloads[key]->transfer = std::move(transfer);
}

// Called from the transfer's own callback, so the transfer is moved into an empty queued call and
// not destroyed under its caller. The shared_ptr makes that lambda copyable. A transport error is
// reported before the status is looked at, and a status other than 200, such as 404, counts as a
// failure.
void ImageLoader::finished(const QString& key, const NetworkResult& reply)
{
    const auto download = m_downloads.value(key);
    if (!download)
        return;
    // The transfer is over: its engine side goes on a later turn.
    if (download->transfer)
        QMetaObject::invokeMethod(
            this, [transfer = std::shared_ptr<NetworkTransfer>(std::move(download->transfer))] {},
            Qt::QueuedConnection);
    const int status = reply.status;
    if (reply.error != 0) {
        deliver(key, {}, reply.errorString);
        return;
    }
    if (status != 200) {
        deliver(key, {}, QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    // Decoded and written to disk off the GUI thread; only a picture is kept.
    const QByteArray data = reply.body;
    const QString path = m_cache->cachePathForKey(key);
    // Asked again after the disk read, since waiters that joined during the transfer may want a
    // larger picture.
    const QSize pixels = download->decodeSize();
    const bool diskCopy = download->diskCopy;
    m_workers.start([this, key, data, path, pixels, diskCopy] {
        const ImageCache::Decoded picture = ImageCache::decode(data, pixels);
        // The file gets the bytes as they came, not the reduced picture, so a later request can
        // decode it at a larger size.
        if (!picture.image.isNull() && diskCopy)
            Files::writeAtomic(path, data);
        QMetaObject::invokeMethod(
            this, [this, key, picture] { decoded(key, picture.image, picture.fullSize); },
            Qt::QueuedConnection);
    });
}

void ImageLoader::decoded(const QString& key, const QImage& image, const QSize& fullSize)
{
    if (image.isNull()) {
        deliver(key, {}, QStringLiteral("not an image"));
        return;
    }
    m_cache->storeDecoded({image, fullSize}, key);
    deliver(key, image, QString());
}

void ImageLoader::deliver(const QString& key, const QImage& image, const QString& error)
{
    // Taken out before any callback runs: a callback that loads the same address starts a new
    // Download and does not add to the list being walked.
    const auto download = m_downloads.take(key);
    if (!download)
        return;
    if (image.isNull()) {
        m_failed.insert(key);
        KT_LOG(QStringLiteral("Image download failed: %1").arg(error));
    } else {
        m_failed.remove(key);
    }
    const QUrl url = download->url;
    for (const Waiter& w : download->waiters) {
        // Only the target's latest request may change what it shows.
        const bool current = !w.targeted || (w.target && m_current.value(w.target) == w.token);
        // With tokens 5 and 7 for one target, waiter 5 gets a null image and "cancelled", and
        // waiter 7 gets the picture. The loading state ends before apply and completion run, so
        // both can start a new load or ask isLoading().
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
