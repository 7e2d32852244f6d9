#include "kit/core/OnDemand.h"
#include "kit/ui/SvgDocument.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

namespace {

const QByteArray kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
    "<rect width=\"6\" height=\"4\" fill=\"#36c\"/></svg>";

}  // namespace

class TestSvgDocument : public QObject {
    Q_OBJECT

private slots:
    // Artwork is drawn by whichever thread needs it first: the first documents, read on
    // several threads at once, load the reader's module once and each reads.
    void firstReadsFromManyThreads()
    {
        QVERIFY(!kit::OnDemand::isLoaded(kit::kSvgModule));
        std::atomic<int> read{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&read] {
                if (kit::SvgDocument::fromData(kDrawing).defaultSize() == QSize(6, 4))
                    ++read;
            });
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(read.load(), 8);
        QVERIFY(kit::OnDemand::isLoaded(kit::kSvgModule));
    }

    // What the reader cannot draw reads as no document, from data or from a file.
    void refusesWhatItCannotDraw()
    {
        for (const QByteArray& data : {QByteArray(), QByteArray("<html>a page</html>"), kDrawing.left(40)})
            QVERIFY2(kit::SvgDocument::fromData(data).isNull(), data.constData());
        QTemporaryDir dir;
        QVERIFY(kit::SvgDocument::fromFile(dir.filePath("missing.svg")).isNull());
        QFile file(dir.filePath("drawing.svg"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kDrawing) == kDrawing.size());
        file.close();
        QCOMPARE(kit::SvgDocument::fromFile(file.fileName()).defaultSize(), QSize(6, 4));
    }
};

KT_TEST(TestSvgDocument)
#include "tst_SvgDocument.moc"
