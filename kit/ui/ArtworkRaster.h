#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QSvgRenderer;

// Artwork drawn at build time: the pixels the SVG reader draws for a piece of our vector
// artwork, kept as they are (premultiplied ARGB, no conversion that could shift a value)
// so that the program need not read and draw the SVG at run time. The build keeps each
// under ":/artwork/" followed by the artwork's own resource path without its ":/".
namespace kit::ArtworkRaster {

// Where the drawing of the artwork at `resourcePath` (":/images/x.svg") is kept.
QString pathFor(const QString& resourcePath);
// The artwork drawn as the program draws it: `size` pixels, transparent where it draws nothing.
QImage draw(const QByteArray& svg, QSize size);
QImage draw(QSvgRenderer& svg, QSize size);
QByteArray encode(const QImage& pixels);
// Null unless `data` holds a drawing of exactly `size`.
QImage decode(const QByteArray& data, QSize size);

}  // namespace kit::ArtworkRaster
