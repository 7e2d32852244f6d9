#include "Common/KTArtworkCatalogue.h"
#include "kit/core/OnDemand.h"
#include "kit/ui/ArtworkRaster.h"
#include "kit/ui/Image.h"
#include "kit/ui/SvgDocument.h"
#include "support/TestRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

// Outside any namespace, where the resources' registration functions are.
static void registerAllResources()
{
    Q_INIT_RESOURCE(board);
    Q_INIT_RESOURCE(boardscreen);
    Q_INIT_RESOURCE(call);
    Q_INIT_RESOURCE(chat);
    Q_INIT_RESOURCE(common);
    Q_INIT_RESOURCE(composer);
    Q_INIT_RESOURCE(core);
    Q_INIT_RESOURCE(login);
    Q_INIT_RESOURCE(media);
    Q_INIT_RESOURCE(people);
    Q_INIT_RESOURCE(places);
    Q_INIT_RESOURCE(posts);
    Q_INIT_RESOURCE(profile);
    Q_INIT_RESOURCE(shop);
    Q_INIT_RESOURCE(topics);
    Q_INIT_RESOURCE(usercentre);
    Q_INIT_RESOURCE(artwork);
}

class TestKTArtworkCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAllResources(); }
    void cleanupTestCase() { kit::Image::setArtworkCatalogue(KTArtworkCatalogue()); }

    // The catalogue made from the resource files lists exactly the files the resources
    // hold once all are registered (Qt's own resources aside).
    void listsWhatTheResourcesHold()
    {
        QSet<QString> held;
        QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Qt's own resources, from its libraries, and our artwork drawn at build time.
            if (!path.startsWith(QLatin1String(":/qt-project.org/")) &&
                !path.startsWith(QLatin1String(":/qpdf/")) && !path.startsWith(QLatin1String(":/artwork/")))
                held << path;
        }
        QSet<QString> listed;
        for (QStringView path : KTArtworkCatalogue())
            listed << path.toString();
        QVERIFY(!listed.isEmpty());
        QCOMPARE(QSet<QString>(listed).subtract(held), QSet<QString>());
        QCOMPARE(QSet<QString>(held).subtract(listed), QSet<QString>());
    }

    // Every piece of vector artwork reads well, and named (which may leave the reading to
    // the first drawing, or take the drawing made at build time) gives it the size and
    // pixels the SVG reader gives it.
    void artworkDrawsAsTheReaderDrawsIt()
    {
        const QString images = QStringLiteral(":/images/");
        int checked = 0;
        for (QStringView entry : KTArtworkCatalogue()) {
            const QString path = entry.toString();
            if (!path.startsWith(images) || !path.endsWith(QLatin1String(".svg")))
                continue;
            QSvgRenderer reader(path);
            QVERIFY2(reader.isValid(), qPrintable(path));
            QImage expected(reader.defaultSize() * 2, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                reader.render(&painter);
            }
            const kit::Image image = kit::Image::named(path.mid(images.size()));
            QVERIFY2(!image.isNull(), qPrintable(path));
            QCOMPARE(image.size() * image.scale(), QSizeF(reader.defaultSize() * 2));
            QVERIFY2(image.pixels() == expected, qPrintable(path));
            ++checked;
        }
        QVERIFY(checked > 100);
    }

    // Artwork is looked for only at the paths the catalogue has; without one, everywhere.
    void namedAsksOnlyTheCatalogue()
    {
        const QStringView elsewhere[] = {u":/images/no_such_artwork.png"};
        kit::Image::setArtworkCatalogue(elsewhere);
        QVERIFY(kit::Image::named(QStringLiteral("Loading1")).isNull());
        // A path the catalogue has but the resources do not hold is opened, and is not there.
        QVERIFY(kit::Image::named(QStringLiteral("no_such_artwork")).isNull());
        kit::Image::setArtworkCatalogue(KTArtworkCatalogue());
        QVERIFY(!kit::Image::named(QStringLiteral("Loading1")).isNull());
        QVERIFY(kit::Image::named(QStringLiteral("no_such_artwork")).isNull());
        kit::Image::setArtworkCatalogue({});
        QVERIFY(!kit::Image::named(QStringLiteral("Loading2")).isNull());
    }
};

KT_TEST(TestKTArtworkCatalogue)

// Artwork drawn at build time is shown without the SVG reader's module: a start whose
// screens show only such artwork never loads it. Other SVG documents load it.
class TestKTArtworkWithoutReader : public QObject {
    Q_OBJECT

private slots:
    void drawnArtworkNeedsNoReader()
    {
        registerAllResources();
        kit::Image::setArtworkCatalogue(KTArtworkCatalogue());
        const QString images = QStringLiteral(":/images/");
        int shown = 0;
        for (QStringView entry : KTArtworkCatalogue()) {
            const QString path = entry.toString();
            if (path.startsWith(images) && path.endsWith(QLatin1String(".svg")) &&
                QFile::exists(kit::ArtworkRaster::pathFor(path))) {
                const kit::Image image = kit::Image::named(path.mid(images.size()));
                QVERIFY2(!image.pixels().isNull(), qPrintable(path));
                ++shown;
            }
        }
        QVERIFY(shown > 100);
        QVERIFY(!kit::OnDemand::isLoaded(kit::kSvgModule));

        const kit::SvgDocument guide =
            kit::SvgDocument::fromFile(QStringLiteral(":/images/KTUserGuide0.svg"));
        QVERIFY(!guide.isNull() && !guide.defaultSize().isEmpty());
        QVERIFY(kit::OnDemand::isLoaded(kit::kSvgModule));
        QVERIFY(kit::SvgDocument::fromData("<html>not a drawing</html>").isNull());
    }
};
KT_TEST(TestKTArtworkWithoutReader)
#include "tst_KTArtworkCatalogue.moc"
