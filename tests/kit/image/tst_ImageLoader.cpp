#include "ImageReplies.h"
#include "kit/core/Crypto.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageLoader.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

using kt::test::Reply;
using kt::test::StandinServer;

namespace {

// What a view shows: the image last applied to it.
struct Shown {
    QImage image;
    int applied = 0;
    // The returned callback keeps a pointer to this Shown, so the object must stay where it is and
    // outlive the load.
    kit::ImageLoader::Apply apply()
    {
        return [this](const QImage& i) {
            image = i;
            ++applied;
        };
    }
};

}  // namespace

class TestImageLoader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    kit::ImageCache* m_cache = nullptr;
    kit::ImageLoader* m_loader = nullptr;
    StandinServer* m_server = nullptr;

private slots:
    void init()
    {
        m_cache = new kit::ImageCache(m_dir.path() + "/cache");
        m_loader = new kit::ImageLoader;
        m_loader->setCache(m_cache);
        m_server = new StandinServer;
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        // The loader goes first, because it was given the cache by pointer and may still have
        // requests open at the server.
        delete m_loader;
        delete m_server;
        // The next slot's cache opens the same folder, so files left here would upset its disk
        // counts.
        m_cache->clearDisk();
        delete m_cache;
    }

    void loadsCachesUnderDigestNames()
    {
        // Replies and request counts go by the path alone; the query in the address below does not
        // keep it from matching.
        m_server->on("/photo/a.jpg", pngReply(Qt::red));
        const QUrl url = m_server->url("/photo/a.jpg?size=2");
        QObject view;
        Shown shown;
        // Success reports an empty error, so the start value must differ from it to show that the
        // callback ran.
        QString error = "unset";
        m_loader->load(&view, url, 0, shown.apply(),
                       [&](const QImage&, const QString& e, const QUrl&) { error = e; });
        QVERIFY(m_loader->isLoading(&view));
        QTRY_COMPARE(shown.applied, 1);
        QCOMPARE(error, QString());
        QCOMPARE(shown.image.pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(!m_loader->isLoading(&view));

        // On disk under the digest of the whole address, query included.
        QCOMPARE(m_cache->getDiskCount(), 1);
        QVERIFY(QFile::exists(m_cache->directory() + "/" + kit::Crypto::md5Hex(url.toString())));
        QVERIFY(m_cache->getSize() > 0);

        // Served from the caches afterwards: memory at once, disk on its next turn.
        Shown fromMemory;
        m_loader->load(&view, url, 0, fromMemory.apply());
        // Checked with no turn in between: a memory hit applies inside load().
        QCOMPARE(fromMemory.applied, 1);
        // With only the memory emptied, the next load has to come from disk.
        m_cache->clearMemory();
        Shown again;
        m_loader->load(&view, url, 0, again.apply());
        QCOMPARE(again.applied, 0);
        QTRY_COMPARE(again.applied, 1);
        QCOMPARE(again.image.pixelColor(0, 0), QColor(Qt::red));
        // Three loads of this address, one request: the second and third were served by the
        // caches.
        QCOMPARE(m_server->requests("/photo/a.jpg").size(), 1);

        m_cache->clearDisk();
        m_cache->clearMemory();
        QCOMPARE(m_cache->getDiskCount(), 0);
        QCOMPARE(m_cache->getSize(), 0);
    }

    void memoryOnlyKeepsNoDiskCopy()
    {
        m_server->on("/private.jpg", pngReply(Qt::green));
        const QUrl url = m_server->url("/private.jpg");
        QObject view;
        Shown shown;
        m_loader->load(&view, url, kit::ImageLoaderCacheMemoryOnly | kit::ImageLoaderRetryFailed,
                       shown.apply());
        QTRY_COMPARE(shown.applied, 1);
        QCOMPARE(m_cache->getDiskCount(), 0);
        // Still served from memory.
        Shown again;
        m_loader->load(&view, url, kit::ImageLoaderCacheMemoryOnly, again.apply());
        QCOMPARE(again.applied, 1);
        QCOMPARE(m_server->requests("/private.jpg").size(), 1);
    }

    void staleResultNeverLandsInAReusedView()
    {
        m_server->on("/old.jpg", Reply::hold(pngReply(Qt::red)));
        m_server->on("/new.jpg", pngReply(Qt::blue));
        QObject cell;
        Shown shown;
        QString oldError;
        m_loader->load(&cell, m_server->url("/old.jpg"), 0, shown.apply(),
                       [&](const QImage&, const QString& e, const QUrl&) { oldError = e; });
        // The first request must have reached the server, or the second load would not be
        // overtaking a running one.
        m_server->waitForRequest("/old.jpg");
        // The cell is reused for another row before the first picture arrives.
        m_loader->load(&cell, m_server->url("/new.jpg"), 0, shown.apply());
        QTRY_COMPARE(shown.applied, 1);
        m_server->release("/old.jpg");
        // The replaced load still completes, with an error, so its caller is not left waiting.
        // Both loads share one Shown, so a late red picture would raise the count to 2.
        QTRY_VERIFY(!oldError.isEmpty());
        QCOMPARE(shown.applied, 1);
        QCOMPARE(shown.image.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(m_loader->urlFor(&cell), m_server->url("/new.jpg"));
    }

    void decodesAtTheDrawnSize()
    {
        m_server->on("/big.png", Reply::text(pngOf(Qt::red, QSize(400, 300)), 200, "image/png"));
        const QUrl url = m_server->url("/big.png");
        QObject small, large, whole;
        Shown a, b, c;
        // Two views draw it at 40 × 30 and 20 × 20 device pixels: one decode covers both.
        m_loader->load(&small, url, 0, a.apply(), {}, QSize(40, 30));
        m_loader->load(&large, url, 0, b.apply(), {}, QSize(20, 20));
        // Waiting for the second view covers the first too, since requests for one address are
        // answered in the order they were made.
        QTRY_COMPARE(b.applied, 1);
        QCOMPARE(a.image.size(), QSize(40, 30));
        // The 20 × 20 view needs no decode of its own: it gets the 40 × 30 picture, which is large
        // enough on both sides.
        QCOMPARE(b.image.size(), QSize(40, 30));
        // Its points stay those of the file.
        QCOMPARE(a.image.deviceIndependentSize(), QSizeF(400, 300));
        // The whole picture would take 480,000 bytes at four bytes a pixel; 40 × 30 takes 4,800.
        QVERIFY(m_cache->memoryCost() < 400 * 300 * 4);

        // A view drawing it larger decodes the disk copy again; the server is asked once.
        m_loader->load(&whole, url, 0, c.apply(), {}, QSize(200, 200));
        QCOMPARE(c.applied, 0);
        QTRY_COMPARE(c.applied, 1);
        // The decode keeps the file's 4:3 shape and covers the wanted square: the height becomes
        // 200 and the width 200 × 400 / 300 = 266.7, rounded to 267.
        QCOMPARE(c.image.size(), QSize(267, 200));
        QCOMPARE(m_server->requests("/big.png").size(), 1);
        Shown again;
        m_loader->load(&small, url, 0, again.apply(), {}, QSize(40, 30));
        // The picture in memory is now larger than this view needs, so it is applied inside the
        // call.
        QCOMPARE(again.applied, 1);
    }

    void requestsForOneAddressAnswerInOrder()
    {
        m_server->on("/shared.png", Reply::hold(pngReply(Qt::green)));
        QList<int> order;
        QObject views[3];
        for (int i = 0; i < 3; ++i)
            m_loader->load(&views[i], m_server->url("/shared.png"), 0,
                           [&order, i](const QImage&) { order << i; });
        m_server->waitForRequest("/shared.png");
        m_server->release("/shared.png");
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, (QList<int>{0, 1, 2}));
        QCOMPARE(m_server->requests("/shared.png").size(), 1);
    }

    void goneLoaderEndsItsRequests()
    {
        m_server->on("/slow.png", Reply::hold(pngReply(Qt::red)));
        QObject view;
        QString error;
        // A loader of its own, since m_loader is deleted in cleanup() and must stay valid until
        // then. No apply callback is given; the completion alone is watched.
        auto* loader = new kit::ImageLoader;
        loader->setCache(m_cache);
        loader->load(&view, m_server->url("/slow.png"), 0, {},
                     [&](const QImage& image, const QString& e, const QUrl&) {
                         QVERIFY(image.isNull());
                         error = e;
                     });
        m_server->waitForRequest("/slow.png");
        delete loader;
        // No turn runs after the delete, so the error must have been reported from within the
        // loader's destruction.
        QVERIFY(!error.isEmpty());
        m_server->release("/slow.png");
    }

    void failedAddressIsSkippedUnlessRetried()
    {
        // Two kinds of failure: a refused request, and an answer whose body does not decode as a
        // picture. Both must leave the view alone and mark the address as failed.
        m_server->on("/gone.jpg", Reply::withStatus(404));
        m_server->on("/text.jpg", Reply::text("<html>not a picture</html>"));
        for (const QString path : {"/gone.jpg", "/text.jpg"}) {
            QObject view;
            Shown shown;
            QString error;
            m_loader->load(&view, m_server->url(path), 0, shown.apply(),
                           [&](const QImage& image, const QString& e, const QUrl&) {
                               QVERIFY(image.isNull());
                               error = e;
                           });
            QTRY_VERIFY(!error.isEmpty());
            QCOMPARE(shown.applied, 0);
            QVERIFY(m_loader->hasFailed(m_server->url(path)));
        }
        QObject view;
        QString error;
        m_loader->load(&view, m_server->url("/gone.jpg"), 0, {},
                       [&](const QImage&, const QString& e, const QUrl&) { error = e; });
        // Checked without waiting: a known failure is answered inside load(), and the request
        // count stays at 1.
        QVERIFY(!error.isEmpty());
        QCOMPARE(m_server->requests("/gone.jpg").size(), 1);
        m_server->on("/gone.jpg", pngReply(Qt::green));
        Shown shown;
        m_loader->load(&view, m_server->url("/gone.jpg"), kit::ImageLoaderRetryFailed, shown.apply());
        QTRY_COMPARE(shown.applied, 1);
        // The first failure and the retry make 2; the skipped load in between added none.
        QCOMPARE(m_server->requests("/gone.jpg").size(), 2);
    }

    void onlyWebAddressesAreFetched()
    {
        // The file exists and holds a valid PNG, so only its kind of address can be the reason for
        // refusing it.
        QFile local(m_dir.path() + "/secret.png");
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(pngOf(Qt::red));
        local.close();
        for (const QUrl& url :
             {QUrl::fromLocalFile(local.fileName()), QUrl("ftp://127.0.0.1/a.png"), QUrl()}) {
            QObject view;
            Shown shown;
            QString error;
            m_loader->load(&view, url, kit::ImageLoaderRetryFailed, shown.apply(),
                           [&](const QImage&, const QString& e, const QUrl&) { error = e; });
            // The refusal comes inside load(), before any turn, and an empty address gets the same
            // error as a wrong scheme.
            QCOMPARE(error, QString("unsupported URL"));
            QCOMPARE(shown.applied, 0);
        }
    }

    // The width is rounded to a whole number before it goes into the address. 186.5 is exact in
    // binary and so a true tie, which goes to the even 186; by the same rule 187.5 would give 188.
    void sizedAddress_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 580.0 << "http://img/p/1.jpg@580w.jpg";
        QTest::newRow("fraction up") << 186.6 << "http://img/p/1.jpg@187w.jpg";
        QTest::newRow("fraction down") << 186.4 << "http://img/p/1.jpg@186w.jpg";
        // printf rounds an exact half to even.
        QTest::newRow("half to even") << 186.5 << "http://img/p/1.jpg@186w.jpg";
    }

    void sizedAddress()
    {
        QFETCH(double, pixels);
        QFETCH(QString, expected);
        QCOMPARE(kit::ImageLoader::sizedURL("http://img/p/1.jpg", pixels), expected);
        QCOMPARE(kit::ImageLoader::sizedReducedQualityURL("a", 130), QString("a@130w_30Q.jpg"));
    }

    // The shared loader lives as long as the program: its decodes end with the event loop,
    // never after main() has returned, where they would read pictures on a torn-down Qt (a
    // crash at quit). (Last here: the signal ends the loaders made so far.)
    void decodesEndWithTheEventLoop()
    {
        // Large pictures, and many of them, keep the decoders busy long enough for the checks
        // below: each one is 1600 × 1600 × 4 = 10,240,000 bytes when decoded.
        const QByteArray big = pngOf(Qt::blue, QSize(1600, 1600));
        QList<std::shared_ptr<QObject>> views;
        for (int i = 0; i < 24; ++i) {
            const QString path = QStringLiteral("/photo/big%1.png").arg(i);
            m_server->on(path, Reply::text(big, 200, "image/png"));
            // QObject cannot be copied, so the list holds shared pointers; they also keep the
            // views alive until the slot ends.
            views.append(std::make_shared<QObject>());
            m_loader->load(views.last().get(), m_server->url(path), 0, [](const QImage&) {});
        }
        // Every answer is in: the decodes are queued or running.
        QTRY_COMPARE(m_server->requests().size(), 24);
        // The server has seen the requests, but the replies still have to travel back, so this
        // polls and does not check once.
        QTRY_VERIFY(m_loader->isDecoding());
        // aboutToQuit is a private signal and cannot be emitted from here, so it is invoked by
        // name. That runs its handlers in this thread before the call returns, without ending the
        // test program, and the next line can therefore check at once.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        QVERIFY(!m_loader->isDecoding());
    }
};

KT_TEST(TestImageLoader)
#include "tst_ImageLoader.moc"
