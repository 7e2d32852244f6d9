#include "kit/core/Files.h"
#include "kit/image/ImageCache.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestImageCache : public QObject {
    Q_OBJECT
private slots:
    // The settings clear the disk cache without waiting for it: the cache reads empty at
    // once, pictures in memory stay, new pictures are kept again, and the old files go.
    void clearDiskReadsEmptyAtOnceAndKeepsMemory()
    {
        QTemporaryDir dir;
        kit::ImageCache cache(dir.path() + "/cache");
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        for (int i = 0; i < 20; ++i)
            cache.storeImage(red, QByteArray(4096, char('a' + i)),
                             QStringLiteral("http://x.invalid/%1.png").arg(i));
        QCOMPARE(cache.getDiskCount(), 20);
        QCOMPARE(cache.getSize(), qint64(20 * 4096));

        cache.clearDisk();
        QCOMPARE(cache.getSize(), qint64(0));
        QCOMPARE(cache.getDiskCount(), 0);
        QVERIFY(!cache.imageFromMemoryCacheForKey("http://x.invalid/3.png").isNull());

        cache.storeImage(red, QByteArray(100, 'z'), "http://x.invalid/new.png");
        QCOMPARE(cache.getDiskCount(), 1);
        // Only the cache's own folder is left beside it once the old files are gone.
        QTRY_COMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{"cache"});
        QCOMPARE(cache.getDiskCount(), 1);

        // A cache with no folder yet has nothing to clear.
        kit::ImageCache empty(dir.path() + "/none");
        empty.clearDisk();
        QCOMPARE(empty.getSize(), qint64(0));
    }
};

KT_TEST(TestImageCache)
#include "tst_ImageCache.moc"
