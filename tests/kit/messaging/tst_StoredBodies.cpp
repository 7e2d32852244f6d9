/*
 * Checks that stored message bodies survive encoding and that two decoders read the same bytes
 * alike. One test encodes hand-built bodies and compares both decoders' results with the
 * originals. The other feeds raw JSON, regular and malformed, to both decoders and compares them
 * with each other. Both tests flatten body lists to text first, so a mismatch shows up as a plain
 * string difference.
 */
#include "kit/messaging/StoredBodies.h"
#include "support/TestRegistry.h"

#include <QTest>

using kit::MessageBody;
using kit::MessageBodyPtr;

namespace {

// Every field of a body, for comparing two readings.
QString describe(const QList<MessageBodyPtr>& bodies)
{
    QStringList out;
    for (const MessageBodyPtr& b : bodies) {
        // The six strings go in through one arg call, so marker-like text in one is not filled by
        // another. The later calls search the inserted text too, so sample strings must not
        // contain a percent sign followed by a digit.
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8x%9|%10x%11|%12|%13|%14|%15,%16|%17|%18")
                   .arg(int(b->messageBodyType()))
                   .arg(b->text(), b->localPath(), b->remotePath(), b->displayName(), b->thumbnailLocalPath(),
                        b->thumbnailRemotePath())
                   .arg(b->size().width())
                   .arg(b->size().height())
                   .arg(b->thumbnailSize().width())
                   .arg(b->thumbnailSize().height())
                   .arg(b->duration())
                   .arg(b->fileLength())
                   .arg(b->thumbnailFileLength())
                   .arg(b->latitude())
                   .arg(b->longitude())
                   .arg(int(b->attachmentDownloadStatus()))
                   .arg(int(b->thumbnailDownloadStatus()));
    }
    // List order counts in the comparison. A body's text may itself contain a newline, so lines do
    // not map one to one to bodies.
    return out.join(QLatin1Char('\n'));
}

}  // namespace

class TestStoredBodies : public QObject {
    Q_OBJECT

private slots:
    void everyFieldRoundTrips()
    {
        auto image = MessageBody::empty(kit::MessageBodyType::Image);
        image->setLocalPath("/data/a b/图片.jpg");
        image->setRemotePath("https://upload.example/x?\"q\"\\");
        image->setDisplayName("image");
        image->setThumbnailLocalPath("/data/t.jpg");
        image->setThumbnailRemotePath("https://upload.example/t");
        image->setSize({640, 480.5});
        image->setThumbnailSize({240, 180});
        // Larger than 32 bits can hold (4294967295 at most unsigned), so a length narrowed on the
        // way would fail the comparison.
        image->setFileLength(123456789012);
        image->setThumbnailFileLength(2048);
        image->setAttachmentDownloadStatus(kit::DownloadStatus::Pending);
        image->setThumbnailDownloadStatus(kit::DownloadStatus::Failed);
        auto voice = MessageBody::empty(kit::MessageBodyType::Voice);
        voice->setDuration(59);
        const QList<MessageBodyPtr> bodies{MessageBody::text("line\n\t\"quoted\" \\ \U0001F600 中文 \x01"),
                                           image, voice, MessageBody::location(31.2304, -121.4737, "上海")};
        const QByteArray stored = kit::encodeStoredBodies(bodies);
        // Each decoder is held against the originals, not just the other, so a field lost by both
        // still fails.
        QCOMPARE(describe(kit::decodeStoredBodies(stored)), describe(bodies));
        QCOMPARE(describe(kit::decodeStoredBodiesSlowly(stored)), describe(bodies));
    }

    // What the direct reader passes on to the JSON reader still reads as that reader says.
    void readsAsTheJsonReaderDoes_data()
    {
        // Column names and types must match the QFETCH lines in the test function, which Qt Test
        // runs once per row.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::newRow("empty array") << QByteArray("[]") << 0;
        QTest::newRow("spaces") << QByteArray(" [ { \"t\" : 2 , \"w\" : 1.5e2 } ] \n") << 1;
        QTest::newRow("escapes") << QByteArray("[{\"text\":\"a\\u00e9\\n\\/\\\"b\"}]") << 1;
        QTest::newRow("surrogate escape") << QByteArray("[{\"text\":\"\\ud83d\\ude00\"}]") << 1;
        QTest::newRow("unknown keys and kinds")
            << QByteArray("[{\"x\":[1,{}],\"t\":true,\"text\":5,\"w\":\"7\"}]") << 1;
        QTest::newRow("repeated key") << QByteArray("[{\"t\":2,\"t\":5}]") << 1;
        QTest::newRow("type not whole") << QByteArray("[{\"t\":2.5,\"d\":3.0,\"as\":1e10}]") << 1;
        // The bare 7 still yields a body, hence two.
        QTest::newRow("element not an object") << QByteArray("[7,{\"t\":4}]") << 2;
        QTest::newRow("not an array") << QByteArray("{\"t\":1}") << 0;
        // Broken input gives an empty list, not the part read so far.
        QTest::newRow("cut short") << QByteArray("[{\"t\":1,\"text\":\"ab") << 0;
        QTest::newRow("trailing bytes") << QByteArray("[{\"t\":1}]x") << 0;
        QTest::newRow("bad number") << QByteArray("[{\"w\":01}]") << 0;
        QTest::newRow("huge number") << QByteArray("[{\"len\":1e400,\"w\":-0}]") << 0;
        QTest::newRow("raw control character") << QByteArray("[{\"text\":\"a\x01\"}]") << 1;
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"text\":\"\xff\xfe\"}]") << 0;
        QTest::newRow("nothing") << QByteArray() << 0;
    }
    void readsAsTheJsonReaderDoes()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        const auto direct = kit::decodeStoredBodies(json);
        // Without the count, two decoders that both wrongly returned nothing would compare equal.
        QCOMPARE(direct.size(), count);
        QCOMPARE(describe(direct), describe(kit::decodeStoredBodiesSlowly(json)));
    }
};

KT_TEST(TestStoredBodies)
#include "tst_StoredBodies.moc"
