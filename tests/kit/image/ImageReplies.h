#pragma once

#include "support/StandinServer.h"

#include <QBuffer>
#include <QImage>

// A small PNG of one colour, as the image servers would answer it.
inline QByteArray pngOf(const QColor& color, QSize size = QSize(4, 3))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline kt::test::Reply pngReply(const QColor& color)
{
    return kt::test::Reply::text(pngOf(color), 200, "image/png");
}
