// Draws our vector artwork at build time, as the program draws it, into a resource file
// the program reads in place of drawing it: artwork <list> <output folder>. Each line of
// the list is an artwork's resource path and its SVG file, separated by a tab.
#include "kit/ui/ArtworkRaster.h"
#include "kit/ui/SvgDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <memory>

// The SVG reader's functions, as the program loads them.
extern "C" const kit::SvgModule* kt_svg_module();

namespace {

// Returns true without touching the file when it already holds exactly these bytes, so its
// modification time stays put and a build step that depends on it has no reason to run again. A
// missing or unreadable file counts as different and is written.
bool writeIfChanged(const QString& path, const QByteArray& data)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == data)
        return true;
    old.close();
    QFile file(path);
    // write() gives the number of bytes it took, or -1, so a short write counts as a failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

}  // namespace

int main(int argc, char** argv)
{
    // Takes argc by reference and removes the options Qt itself knows, which is why the arguments
    // are counted only after this line.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: artwork <list> <output folder>\n");
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "artwork: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    QList<QList<QByteArray>> entries;
    // Only lines with exactly one tab become entries; the empty piece after the last newline is
    // dropped here as well. Text mode has already turned CRLF into LF, so no carriage return
    // sticks to a file name.
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            entries << fields;
    }
    QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/artwork\">\n";
    for (const QList<QByteArray>& fields : entries) {
        const QString resourcePath = QString::fromUtf8(fields[0]);
        QFile source(QString::fromUtf8(fields[1]));
        // The prefix is a precondition of the mid(2) below, which cuts off exactly these two
        // characters.
        if (!resourcePath.startsWith(QLatin1String(":/")) || !source.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "artwork: cannot read %s\n", fields[1].constData());
            return 1;
        }
        const QByteArray svg = source.readAll();
        const kit::SvgModule& reader = *kt_svg_module();
        const std::unique_ptr<void, kit::SvgModuleFree> document(reader.read(svg),
                                                                 kit::SvgModuleFree{&reader});
        // A document that could not be read gives the default QSize, which is empty, so the next
        // check refuses it together with artwork that has no area.
        const QSize size = document ? reader.defaultSize(document.get()) : QSize();
        if (size.isEmpty()) {
            std::fprintf(stderr, "artwork: %s is not artwork the program can draw\n", fields[1].constData());
            return 1;
        }
        // ":/icons/a.svg" becomes "icons/a.svg", which serves as the path under the output folder
        // and as the alias, so the program finds the drawing at ":/artwork/icons/a.svg".
        const QString name = resourcePath.mid(2);
        const QString target = out.filePath(name);
        QDir().mkpath(QFileInfo(target).path());
        // Drawn at twice the default size in each direction: a 24 by 24 artwork gives a 48 by 48
        // image.
        const QImage drawing = kit::ArtworkRaster::draw(
            size * 2, [&](QPainter& painter) { reader.render(document.get(), &painter); });
        if (!writeIfChanged(target, kit::ArtworkRaster::encode(drawing))) {
            std::fprintf(stderr, "artwork: cannot write %s\n", qPrintable(target));
            return 1;
        }
        // Escaped because a name with an ampersand or a quote would break the XML. The path is
        // relative to the .qrc, which lies in the same output folder.
        qrc += "    <file alias=\"" + name.toHtmlEscaped().toUtf8() + "\">" + name.toHtmlEscaped().toUtf8() +
               "</file>\n";
    }
    qrc += "  </qresource>\n</RCC>\n";
    // Written last, so a run that fails on one artwork leaves the earlier resource list as it was.
    if (!writeIfChanged(out.filePath(QStringLiteral("artwork.qrc")), qrc)) {
        std::fprintf(stderr, "artwork: cannot write the resource file\n");
        return 1;
    }
    return 0;
}
