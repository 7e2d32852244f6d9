/*
 * Checks that a drawing survives encoding and decoding unchanged, and that decode() gives a null
 * image for data that is damaged or of another size than the caller asked for.
 */
#include "kit/ui/ArtworkRaster.h"
#include "kit/ui/SvgDocument.h"
#include "support/TestRegistry.h"

#include <QPainter>
#include <QTest>

class TestArtworkRaster : public QObject {
    Q_OBJECT

private slots:
    // A drawing comes back pixel for pixel, semi-transparent edges included.
    void drawingComesBackExactly()
    {
        const QByteArray svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"15\" height=\"10\">"
            "<circle cx=\"7\" cy=\"5\" r=\"4.3\" fill=\"#36c\" fill-opacity=\"0.6\"/></svg>";
        const kit::SvgDocument document = kit::SvgDocument::fromData(svg);
        QCOMPARE(document.defaultSize(), QSize(15, 10));
        // The canvas is twice the 15 by 10 document, so the circle's centre (7, 5) lands on (14,
        // 10), while the corner (0, 0) stays fully transparent.
        const QImage drawn = kit::ArtworkRaster::draw(
            QSize(30, 20), [&document](QPainter& painter) { document.render(painter); });
        QCOMPARE(drawn.size(), QSize(30, 20));
        QVERIFY(drawn.pixel(14, 10) != 0 && drawn.pixel(0, 0) == 0);
        QCOMPARE(kit::ArtworkRaster::decode(kit::ArtworkRaster::encode(drawn), QSize(30, 20)), drawn);
        QCOMPARE(kit::ArtworkRaster::pathFor(QStringLiteral(":/images/a/b.svg")),
                 QStringLiteral(":/artwork/images/a/b.svg"));
    }

    // Anything but a whole drawing of the size asked for is no drawing.
    void otherDataIsRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        QImage image(4, 3, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        const QByteArray good = kit::ArtworkRaster::encode(image);
        QByteArray otherMagic = good;
        otherMagic[0] = 'X';
        // 3 by 4 has the same twelve pixels as 4 by 3, so the amount of data alone cannot give the
        // mismatch away.
        QTest::newRow("another size") << good << QSize(3, 4);
        QTest::newRow("empty size") << good << QSize();
        // One byte too few and, in the next row, one too many: the length has to match exactly.
        QTest::newRow("cut short") << good.left(good.size() - 1) << QSize(4, 3);
        QTest::newRow("longer") << good + "x" << QSize(4, 3);
        QTest::newRow("not a drawing") << otherMagic << QSize(4, 3);
        QTest::newRow("nothing") << QByteArray() << QSize(4, 3);
    }
    void otherDataIsRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        // Refusal shows as a null image, which callers can test for.
        QVERIFY(kit::ArtworkRaster::decode(data, size).isNull());
    }
};

KT_TEST(TestArtworkRaster)
#include "tst_ArtworkRaster.moc"
