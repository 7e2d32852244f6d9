#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>

// Remote images into views. Loading is asynchronous and lands on the GUI thread;
// each target shows only the image of its latest request, so a cell reused for
// another row never shows the previous row's picture. The placeholder stays when a
// download fails. Only http and https addresses are fetched.
//
// Decoding (of what came and of the disk copy) and writing the disk copy happen on
// worker threads, at the size the picture is drawn; only a picture already in memory
// is handed over at once. Requests for one address are answered together, in the
// order they were made.
namespace kit {

class ImageCache;
class NetworkSession;
struct NetworkResult;

enum ImageLoaderOptions {
    ImageLoaderRetryFailed = 1 << 0,      // try again an address that failed before
    ImageLoaderCacheMemoryOnly = 1 << 2,  // keep the picture in memory only: no disk copy
    ImageLoaderHandleCookies = 1 << 5,    // send and keep cookies of the shared jar
};

class ImageLoader : public QObject {
    Q_OBJECT
public:
    // image is null on failure; error is empty on success.
    using Completion = std::function<void(const QImage& image, const QString& error, const QUrl& url)>;
    using Apply = std::function<void(const QImage& image)>;

    static ImageLoader& sharedLoader();
    explicit ImageLoader(QObject* parent = nullptr);
    ~ImageLoader() override;

    // Loads `url` for `target`: apply() runs with the image only while this is still
    // the target's latest request; completion runs either way (also for a request that
    // was superseded, with a null image). An image in memory is applied at once.
    // `pixels` is the size it is drawn at in device pixels: the image is decoded to cover
    // it (its device pixel ratio tells how much it was reduced); empty keeps every pixel.
    void load(QObject* target, const QUrl& url, int options, Apply apply, Completion completion = {},
              const QSize& pixels = {});
    // Forgets the target's pending request: its image will not be applied.
    void cancel(QObject* target);
    bool isLoading(QObject* target) const;
    // The address of the target's latest request.
    QUrl urlFor(QObject* target) const;

    ImageCache& cache() const { return *m_cache; }
    void setCache(ImageCache* cache);
    bool hasFailed(const QUrl& url) const { return m_failed.contains(url.toString()); }
    // Whether a decode or disk read is running off the GUI thread.
    bool isDecoding() const { return m_workers.activeThreadCount() > 0; }

    // The size-suffixed address the image servers answer with a resized photo:
    // "<address>@<pixels>w.jpg", pixels printed as "%.0f" does.
    static QString sizedURL(const QString& address, double pixels);
    // The same at reduced quality: "<address>@<pixels>w_30Q.jpg".
    static QString sizedReducedQualityURL(const QString& address, double pixels);

signals:
    void loadingChanged(QObject* target, bool loading);

private:
    struct Waiter {
        QPointer<QObject> target;
        bool targeted;
        quint64 token;
        Apply apply;
        Completion completion;
    };
    struct Download;

    void readDisk(const QString& key);
    void diskRead(const QString& key, bool found, const QImage& image, const QSize& fullSize);
    void start(const QString& key, const QUrl& url, int options);
    void finished(const QString& key, const NetworkResult& reply);
    void decoded(const QString& key, const QImage& image, const QSize& fullSize);
    void deliver(const QString& key, const QImage& image, const QString& error);
    void setLoading(QObject* target, bool loading);

    // Made with the first download (the network module loads then).
    std::unique_ptr<NetworkSession> m_session;
    ImageCache* m_cache;
    quint64 m_nextToken = 1;
    QHash<QObject*, quint64> m_current;
    QHash<QObject*, QUrl> m_currentUrl;
    QSet<QObject*> m_loading;
    QHash<QString, std::shared_ptr<Download>> m_downloads;
    QSet<QString> m_failed;
    // Decodes and disk writes; waited for when the loader goes, so that nothing they
    // post back outlives it.
    QThreadPool m_workers;
};

}  // namespace kit
