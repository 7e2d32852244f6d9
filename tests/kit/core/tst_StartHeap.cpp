#include "kit/core/StartHeap.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>
#include <cstdlib>
#include <malloc.h>

class TestStartHeap : public QObject {
    Q_OBJECT

private slots:
    // Once prepared, a block of a few MiB (a picture, the backing store) comes from the
    // heap, not from a mapping of its own.
    void largeBlocksComeFromTheHeap()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator keeps its own heap");
#endif
        kit::StartHeap::prepare();
        const std::size_t mappings = mallinfo2().hblks;
        void* picture = std::malloc(std::size_t(3) << 20);
        QVERIFY(picture);
        QCOMPARE(mallinfo2().hblks, mappings);
        std::free(picture);
    }
};

KT_TEST(TestStartHeap)
#include "tst_StartHeap.moc"
