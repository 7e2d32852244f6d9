// The message store's bodies column: the direct reader must read whatever it takes on as
// the JSON reader does, and bodies written back read the same.
#include "FuzzSupport.h"
#include "kit/messaging/StoredBodies.h"

#include <QStringList>

namespace {

// Flattens the bodies into lines of text, so that one == compares two lists and a difference in
// their number or order shows too.
QString describe(const QList<kit::MessageBodyPtr>& bodies)
{
    QStringList out;
    // Doubles are written with 17 significant digits, enough to tell any two apart, and a NaN
    // gives the same text on both sides, where comparing the numbers would fail.
    for (const kit::MessageBodyPtr& b : bodies) {
        out << QString::number(int(b->messageBodyType())) << b->text() << b->localPath() << b->remotePath()
            << b->displayName() << b->thumbnailLocalPath() << b->thumbnailRemotePath()
            << QString::number(b->size().width(), 'g', 17) << QString::number(b->size().height(), 'g', 17)
            << QString::number(b->thumbnailSize().width(), 'g', 17)
            << QString::number(b->thumbnailSize().height(), 'g', 17) << QString::number(b->duration())
            << QString::number(b->fileLength()) << QString::number(b->thumbnailFileLength())
            << QString::number(b->latitude(), 'g', 17) << QString::number(b->longitude(), 'g', 17)
            << QString::number(int(b->attachmentDownloadStatus()))
            << QString::number(int(b->thumbnailDownloadStatus())) << QStringLiteral("|");
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json = kt::fuzz::bytes(data, size);
    const auto direct = kit::decodeStoredBodies(json);
    KT_FUZZ_CHECK(describe(direct) == describe(kit::decodeStoredBodiesSlowly(json)));
    // Encodes the bodies just read, not the input: the same fields can be spelled in JSON in more
    // than one way, so the fields are compared and not the bytes.
    const QByteArray again = kit::encodeStoredBodies(direct);
    KT_FUZZ_CHECK(describe(kit::decodeStoredBodies(again)) == describe(direct));
    return 0;
}
