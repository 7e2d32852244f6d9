#pragma once

#include "kit/ui/Image.h"

#include <QFont>
#include <QPainter>
#include <QSizeF>

// Off-screen drawing: begin() opens a bitmap context of a size in points, drawing goes to
// currentPainter(), image() takes a snapshot, end() closes it. Contexts nest.
namespace kit {

class ImageContext {
public:
    // scale 0 takes the main screen's scale.
    static void begin(const QSizeF& size, bool opaque, double scale);
    static QPainter* currentPainter();
    static Image image();
    static void end();

    static void drawText(const QString& text, const QRectF& rect, const QFont& font, const QColor& color);
    // Renders a widget (and its subviews) into the current context at `origin`.
    static void renderWidget(QWidget* widget, const QPointF& origin = {});
};

}  // namespace kit
