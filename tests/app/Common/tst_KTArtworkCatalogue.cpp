#include "Common/KTArtworkCatalogue.h"
#include "kit/ui/Image.h"
#include "support/TestRegistry.h"

#include <QDirIterator>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

class TestKTArtworkCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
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
            if (!path.startsWith(QLatin1String(":/qt-project.org/")) && !path.startsWith(QLatin1String(":/qpdf/")) &&
                !path.startsWith(QLatin1String(":/artwork/")))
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
#include "tst_KTArtworkCatalogue.moc"
