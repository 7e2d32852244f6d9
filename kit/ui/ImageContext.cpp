/*
 * Keeps a stack of open bitmaps, each with its own painter, so that code can draw off screen in
 * points and take the result as an image. begin pushes an entry, end pops it, and the calls
 * between work on the top one, so a nested pair leaves the outer drawing untouched. The stack is
 * one static shared by all callers, so each begin needs its end.
 */
#include "kit/ui/ImageContext.h"

#include "kit/ui/Screen.h"
#include "kit/ui/TextMetrics.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace kit {

namespace {

// The painter points at image, so it is declared after it and destroyed first. Holding contexts by
// pointer keeps that address fixed when the stack grows.
struct Context {
    QImage image;
    double scale = 1;
    std::unique_ptr<QPainter> painter;
};

std::vector<std::unique_ptr<Context>>& stack()
{
    static std::vector<std::unique_ptr<Context>> s;
    return s;
}

}  // namespace

void ImageContext::begin(const QSizeF& size, bool opaque, double scale)
{
    auto c = std::make_unique<Context>();
    c->scale = scale > 0 ? scale : Screen::mainScreen().scale();
    // Rounded up so a fractional edge still gets pixels, and at least 1 because a zero-sized
    // QImage is null and cannot be painted on. 10.2 points at scale 2 give 20.4, so 21 pixels.
    const QSize px(std::max(1, int(std::ceil(size.width() * c->scale))),
                   std::max(1, int(std::ceil(size.height() * c->scale))));
    c->image = QImage(px, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    c->image.fill(opaque ? Qt::white : Qt::transparent);
    c->painter = std::make_unique<QPainter>(&c->image);
    c->painter->setRenderHint(QPainter::Antialiasing);
    c->painter->setRenderHint(QPainter::SmoothPixmapTransform);
    c->painter->scale(c->scale, c->scale);
    stack().push_back(std::move(c));
}

QPainter* ImageContext::currentPainter()
{
    return stack().empty() ? nullptr : stack().back()->painter.get();
}

Image ImageContext::image()
{
    if (stack().empty())
        return {};
    const Context& c = *stack().back();
    // A copy, so later drawing does not change the snapshot.
    return Image(c.image.copy(), c.scale);
}

void ImageContext::end()
{
    if (stack().empty())
        return;
    stack().back()->painter->end();
    stack().pop_back();
}

void ImageContext::drawText(const QString& text, const QRectF& rect, const QFont& font, const QColor& color)
{
    QPainter* p = currentPainter();
    if (!p)
        return;
    TextLayoutOptions options;
    options.width = rect.width();
    options.maxHeight = rect.height();
    TextLayout(text, font, options).draw(*p, rect.topLeft(), color);
}

void ImageContext::renderWidget(QWidget* widget, const QPointF& origin)
{
    QPainter* p = currentPainter();
    if (!p || !widget)
        return;
    // DrawChildren alone leaves out the window background, so earlier drawing shows through where
    // the widgets paint nothing.
    widget->render(p, origin.toPoint(), QRegion(), QWidget::DrawChildren);
}

}  // namespace kit
