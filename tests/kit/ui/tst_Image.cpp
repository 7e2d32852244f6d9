/*
 * Checks how images are decoded, turned upright, drawn and fitted, using small pictures whose
 * pixels are read back. The orientation tests put a tag into a four-coloured JPEG and recognise
 * its corners by nearest colour. Drawing goes through ImageContext, where begin, drawing, image
 * and end must follow in that order, since the open context is state shared through static calls.
 * The vector artwork test also watches a counter of drawings that lives outside the tests, so it
 * looks at differences and not at totals.
 */
#include "kit/ui/Image.h"
#include "kit/ui/ImageContext.h"
#include "kit/ui/ImageView.h"
#include "support/TestRegistry.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <atomic>
#include <thread>
#include <vector>

namespace kit::detail {
// Atomic because pixels may be asked for on several threads at once. Type and namespace must match
// the definition, or the test will not link.
extern std::atomic<int> artworkDrawings;  // kit/ui/Image.cpp
}

namespace {

// Also false when fewer bytes were written than given. The QFile destructor closes and flushes the
// file, so a caller can open the path straight after the return.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// 40 × 20 pixels: red, green over blue, yellow.
QImage quadrants()
{
    // A new QImage holds arbitrary bytes; the four fills together cover every pixel.
    QImage img(40, 20, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 20, 10, Qt::red);
    p.fillRect(20, 0, 20, 10, Qt::green);
    p.fillRect(0, 10, 20, 10, Qt::blue);
    p.fillRect(20, 10, 20, 10, Qt::yellow);
    return img;
}

// A JPEG carrying an EXIF orientation tag.
QByteArray jpegWithOrientation(int exif)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Full quality keeps the four colours close to the originals, so that nearest-colour matching
    // stays clear.
    quadrants().save(&buffer, "JPEG", 100);
    // The lengths are spelled out here and below because the literals contain zero bytes, at which
    // the usual conversion from a C string would stop.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                    // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // orientation, SHORT, 1
    // The orientation, 1 to 8, fits the low byte of a two-byte value; two zero bytes then fill the
    // field up to four.
    tiff += char(0) + QByteArray(1, char(exif)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');  // no next IFD
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker before it. Here the body is 6
    // + 26 = 32 bytes, so 34 is stored, high byte first.
    const quint16 len = qToBigEndian<quint16>(quint16(body.size() + 2));
    app1 += QByteArray(reinterpret_cast<const char*>(&len), 2) + body;
    // The segment goes right behind the two-byte start marker, ahead of everything else the
    // encoder wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Which quadrant colour a pixel is nearest to (JPEG is lossy).
char colourAt(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    const QList<QPair<char, QColor>> known{
        {'r', Qt::red}, {'g', Qt::green}, {'b', Qt::blue}, {'y', Qt::yellow}};
    char best = '?';
    // The largest possible distance is 3 × 255 = 765, so the first colour always beats this start
    // value and '?' is never returned. On a tie the earlier colour stays.
    int bestDistance = INT_MAX;
    for (const auto& [name, k] : known) {
        const int d = qAbs(c.red() - k.red()) + qAbs(c.green() - k.green()) + qAbs(c.blue() - k.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

// Reads the corners in the order top left, top right, bottom left, bottom right. The samples sit
// two pixels in from the edges: for 40 × 20 they are at x = 2 and 37, y = 2 and 17. The image must
// be at least three pixels each way.
QString corners(const QImage& img)
{
    const int r = img.width() - 3;
    const int b = img.height() - 3;
    return QString() + colourAt(img, 2, 2) + colourAt(img, r, 2) + colourAt(img, 2, b) + colourAt(img, r, b);
}

}  // namespace

class TestImage : public QObject {
    Q_OBJECT
private slots:
    void exifOrientations_data()
    {
        QTest::addColumn<int>("exif");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("shown");  // corners TL, TR, BL, BR as seen
        QTest::newRow("1 up") << 1 << int(kit::Image::Up) << "rgby";
        QTest::newRow("2 up mirrored") << 2 << int(kit::Image::UpMirrored) << "gryb";
        QTest::newRow("3 down") << 3 << int(kit::Image::Down) << "ybgr";
        QTest::newRow("4 down mirrored") << 4 << int(kit::Image::DownMirrored) << "byrg";
        QTest::newRow("5 left mirrored") << 5 << int(kit::Image::LeftMirrored) << "rbgy";
        // A quarter turn clockwise of rg over by: the blue bottom left comes to the top left, red
        // to the top right, yellow to the bottom left and green to the bottom right, which reads
        // bryg.
        QTest::newRow("6 right") << 6 << int(kit::Image::Right) << "bryg";
        QTest::newRow("7 right mirrored") << 7 << int(kit::Image::RightMirrored) << "ygbr";
        QTest::newRow("8 left") << 8 << int(kit::Image::Left) << "gyrb";
    }
    void exifOrientations()
    {
        QFETCH(int, exif);
        QFETCH(int, orientation);
        QFETCH(QString, shown);
        const QByteArray data = jpegWithOrientation(exif);
        const kit::Image image = kit::Image::fromData(data, 2.0);
        QVERIFY(!image.isNull());
        QCOMPARE(int(image.orientation()), orientation);
        QCOMPARE(image.pixels().size(), QSize(40, 20));  // stored as they came
        // Tags 5 to 8 include a quarter turn, which swaps the sides. At scale 2 the 40 × 20 pixels
        // are 20 × 10 points, or 10 × 20 once turned.
        const bool turned = exif >= 5;
        QCOMPARE(image.size(), turned ? QSizeF(10, 20) : QSizeF(20, 10));
        QCOMPARE(corners(image.upright()), shown.left(4));
        // Qt's own reading of the tag agrees.
        QBuffer buffer;
        buffer.setData(data);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        QCOMPARE(corners(reader.read()), corners(image.upright()));
        // Written back upright, so the picture survives losing the tag.
        const kit::Image again = kit::Image::fromData(image.jpegData(0.5));
        QCOMPARE(again.orientation(), kit::Image::Up);
        QCOMPARE(corners(again.pixels()), shown.left(4));
    }

    void badDataAndMissingFilesAreNull()
    {
        QVERIFY(kit::Image::fromData(QByteArray("not an image")).isNull());
        QVERIFY(kit::Image::fromData({}).isNull());
        QVERIFY(kit::Image::fromFile("/nonexistent/x.png").isNull());
        QVERIFY(kit::Image::named("no_such_artwork").isNull());
        // A name with path steps in it gives a null image, just as an unknown name does.
        QVERIFY(kit::Image::named("../etc/passwd").isNull());
        QTemporaryDir dir;
        // The @2x in the name supplies the scale, so 40 × 20 pixels are reported as 20 × 10
        // points.
        const QString path = dir.filePath("photo@2x.png");
        QVERIFY(quadrants().save(path));
        const kit::Image file = kit::Image::fromFile(path);
        QCOMPARE(file.scale(), 2.0);
        QCOMPARE(file.size(), QSizeF(20, 10));
    }

    // Vector artwork is drawn when first needed, once for all its copies, into the pixels that
    // drawing it at once gave.
    void svgArtworkIsDrawnWhenNeeded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("badge.svg");
        QVERIFY(writeFile(path,
                          "<svg xmlns='http://www.w3.org/2000/svg' width='15' height='10'>"
                          "<rect width='7' height='10' fill='#e33'/>"
                          "<circle cx='11' cy='5' r='3.3' fill='#36c' fill-opacity='0.7'/></svg>"));
        QSvgRenderer reference(path);
        // 15 × 10 at scale 2 makes 30 × 20 pixels. The background has to be cleared, because the
        // shapes leave part of it uncovered.
        QImage eager(reference.defaultSize() * 2, QImage::Format_ARGB32_Premultiplied);
        eager.fill(Qt::transparent);
        {
            // The inner block ends the painting before eager is compared with anything.
            QPainter p(&eager);
            reference.render(&p);
        }
        // Artwork drawn earlier in the same process is already counted, so only the growth from
        // here on matters.
        const int drawnBefore = kit::detail::artworkDrawings;

        // Whether there is a picture, its size and copies of every kind need no drawing.
        const kit::Image image = kit::Image::fromFile(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.scale(), 2.0);
        const std::vector<kit::Image> copies{
            image, image.resizableImage({2, 2, 2, 2}), image.stretchableImage(3, 3),
            image.imageWithRenderingMode(kit::Image::AlwaysTemplate), image.uprightImage()};
        for (const kit::Image& copy : copies)
            QCOMPARE(copy.size(), QSizeF(15, 10));
        // Comparing a copy with its original must not draw either, which the next check covers.
        QVERIFY(copies.front() == image);
        QCOMPARE(kit::detail::artworkDrawings - drawnBefore, 0);

        // Asked for by every copy at once, on threads of their own: drawn once, shared.
        std::vector<const uchar*> bits(copies.size());
        {
            // A jthread joins when destroyed, so leaving this block waits for all of them before
            // bits is read. Each thread writes only its own element and so needs no lock; i is
            // captured by value because the loop goes on changing it.
            std::vector<std::jthread> threads;
            for (size_t i = 0; i < copies.size(); ++i)
                threads.emplace_back([&, i] { bits[i] = copies[i].pixels().constBits(); });
        }
        QCOMPARE(kit::detail::artworkDrawings - drawnBefore, 1);
        // Equal addresses show that the pixels are shared. Equal contents would also pass if each
        // copy had its own drawing.
        for (const uchar* b : bits)
            QCOMPARE(b, bits.front());
        QCOMPARE(image.pixels(), eager);
        QVERIFY(image == kit::Image(eager, 2.0));
        kit::ImageContext::begin(QSizeF(15, 10), false, 2);
        image.drawAtPoint({0, 0});
        const QImage drawn = kit::ImageContext::image().pixels();
        kit::ImageContext::end();
        // QImages of different formats do not compare equal, hence the conversion to the format of
        // the reference.
        QCOMPARE(drawn.convertToFormat(eager.format()), eager);
        QCOMPARE(kit::detail::artworkDrawings - drawnBefore, 1);

        // Artwork that cannot be read, or has no size, is null at once.
        QVERIFY(writeFile(dir.filePath("broken.svg"), "<svg"));
        // The expected warning has to be announced before the read that causes it; the test fails
        // if no matching message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("broken\\.svg"));
        QVERIFY(kit::Image::fromFile(dir.filePath("broken.svg")).isNull());
        // This one is well formed, so it is the zero width alone that makes it null.
        QVERIFY(writeFile(dir.filePath("empty.svg"),
                          "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='4'/>"));
        QVERIFY(kit::Image::fromFile(dir.filePath("empty.svg")).isNull());
    }

    void stretchableKeepsItsCaps()
    {
        // 3 × 3 pixels: a red ring round a white middle; caps of one pixel.
        QImage src(3, 3, QImage::Format_ARGB32);
        src.fill(Qt::red);
        src.setPixelColor(1, 1, Qt::white);
        const kit::Image image = kit::Image(src).resizableImage({1, 1, 1, 1});
        kit::ImageContext::begin(QSizeF(30, 20), true, 1);
        image.drawInRect(QRectF(0, 0, 30, 20));
        const QImage out = kit::ImageContext::image().pixels();
        kit::ImageContext::end();
        QCOMPARE(out.size(), QSize(30, 20));
        QCOMPARE(out.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(out.pixelColor(29, 19), QColor(Qt::red));
        QCOMPARE(out.pixelColor(15, 10), QColor(Qt::white));
        // Stretching the whole picture would make each ring side 30 / 3 = 10 pixels wide and this
        // pixel red. With the caps kept, the white middle starts at x = 1.
        QCOMPARE(out.pixelColor(2, 10), QColor(Qt::white));  // the cap stays one pixel wide
        // After end() no context may stay open, or later drawing would go into it.
        QVERIFY(kit::ImageContext::currentPainter() == nullptr);
    }

    // A picture drawn at its own pixels is copied as it is; scaled, it is smoothed.
    void drawnPixels_data()
    {
        QTest::addColumn<double>("contextScale");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("copied");
        QTest::newRow("own size") << 1.0 << QRectF(1, 0, 2, 1) << true;
        QTest::newRow("own pixels on a 2x context") << 2.0 << QRectF(1, 0, 2, 1) << true;
        // Two points of picture spread over eight: the edge between black and white gets blended,
        // which yields greys.
        QTest::newRow("scaled up") << 1.0 << QRectF(0, 0, 8, 1) << false;
    }
    void drawnPixels()
    {
        QFETCH(double, contextScale);
        QFETCH(QRectF, rect);
        QFETCH(bool, copied);
        // Black and white side by side, at the context's own scale.
        QImage src(int(2 * contextScale), int(contextScale), QImage::Format_RGB32);
        src.fill(Qt::white);
        // The temporary painter is gone at the end of this statement, so src is finished before it
        // is used. The left half becomes black and the right half stays white.
        QPainter(&src).fillRect(QRectF(0, 0, contextScale, contextScale), Qt::black);
        kit::ImageContext::begin(QSizeF(8, 1), true, contextScale);
        kit::Image(src, contextScale).drawInRect(rect);
        const QImage out = kit::ImageContext::image().pixels();
        kit::ImageContext::end();
        QSet<int> greys;
        // One row is enough, because the picture does not vary from top to bottom.
        for (int x = 0; x < out.width(); ++x)
            greys << qGray(out.pixel(x, 0));
        if (copied) {
            // On the 2x context the point (1, 0) is pixel (2, 0), and the 4 × 2 source must be
            // found there unchanged.
            const QPoint at = (rect.topLeft() * contextScale).toPoint();
            QCOMPARE(out.copy(QRect(at, src.size())), src);
        }
        // Only black and white, or greys between them where the picture was resampled.
        QCOMPARE(greys.size() > 2, !copied);
    }

    void contentModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRectF>("expected");
        // Content 40 × 20 in bounds 100 × 100.
        QTest::newRow("scaleToFill") << int(kit::ContentMode::ScaleToFill) << QRectF(0, 0, 100, 100);
        // Fit takes the smaller of 100 / 40 = 2.5 and 100 / 20 = 5. That gives 100 × 50, with 25
        // left above and below.
        QTest::newRow("aspectFit") << int(kit::ContentMode::ScaleAspectFit) << QRectF(0, 25, 100, 50);
        // Fill takes the larger ratio, 5, giving 200 × 100. The extra 100 is split between both
        // sides, so x is negative.
        QTest::newRow("aspectFill") << int(kit::ContentMode::ScaleAspectFill) << QRectF(-50, 0, 200, 100);
        // From here on the size is kept and only the place changes: (100 - 40) / 2 = 30 and (100 -
        // 20) / 2 = 40 when centred, 100 - 40 = 60 at the right, 100 - 20 = 80 at the bottom.
        QTest::newRow("center") << int(kit::ContentMode::Center) << QRectF(30, 40, 40, 20);
        QTest::newRow("top") << int(kit::ContentMode::Top) << QRectF(30, 0, 40, 20);
        QTest::newRow("left") << int(kit::ContentMode::Left) << QRectF(0, 40, 40, 20);
        QTest::newRow("right") << int(kit::ContentMode::Right) << QRectF(60, 40, 40, 20);
        QTest::newRow("bottomLeft") << int(kit::ContentMode::BottomLeft) << QRectF(0, 80, 40, 20);
    }
    void contentModes()
    {
        QFETCH(int, mode);
        QFETCH(QRectF, expected);
        QCOMPARE(kit::contentRect(kit::ContentMode(mode), QSizeF(40, 20), QRectF(0, 0, 100, 100)), expected);
    }
};

KT_TEST(TestImage)
#include "tst_Image.moc"
