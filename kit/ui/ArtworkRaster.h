#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>

class QPainter;

// Artwork drawn at build time: the pixels the SVG reader draws for a piece of our vector
// artwork, kept as they are (premultiplied ARGB, no conversion that could shift a value)
// so that the program need not read and draw the SVG at run time. The build keeps each
// under ":/artwork/" followed by the artwork's own resource path without its ":/".
namespace kit::ArtworkRaster {

// Where the drawing of the artwork at `resourcePath` (":/images/x.svg") is kept.
QString pathFor(const QString& resourcePath);
// The artwork drawn as the program draws it: `size` pixels, transparent where `render`
// (the SVG reader drawing the document) draws nothing.
QImage draw(QSize size, const std::function<void(QPainter&)>& render);
QByteArray encode(const QImage& pixels);
// Null unless `data` holds a drawing of exactly `size`.
QImage decode(const QByteArray& data, QSize size);

}  // namespace kit::ArtworkRaster
