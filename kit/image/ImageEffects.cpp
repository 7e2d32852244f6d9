/*
 * Blurs a copy of a picture, with optional changes of saturation, mask and tint, and leaves the
 * given one untouched. The order matters: saturation first, then three rounds of boxPass along
 * rows and columns, then the sharp original put back outside the mask, and the tint last over
 * everything. boxPass slides a running sum along each line, so its cost per pixel does not grow
 * with the radius.
 */
#include "kit/image/ImageEffects.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kit::ImageEffects {

namespace {

// One pass of a box blur along rows (horizontal) or columns, on premultiplied ARGB.
void boxPass(QImage& image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // Results are written into the same image, so the line is copied first; the sums must add and
    // subtract unblurred values.
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = horizontal ? image.pixel(i, l) : image.pixel(l, i);
        long sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Positions beyond either end read the edge pixel, which keeps borders from fading and
            // allows a radius longer than the line.
            const QRgb p = line[size_t(std::clamp(i, 0, length - 1))];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        const int span = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            const QRgb out =
                qRgba(int(sum[1] / span), int(sum[2] / span), int(sum[3] / span), int(sum[0] / span));
            if (horizontal)
                image.setPixel(i, l, out);
            else
                image.setPixel(l, i, out);
            // Moves the window one pixel on. With radius 1 and channel values 0, 90, 30, the sums
            // are 90, 120 and 150, and dividing by the span of 3 gives 30, 40 and 50.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

}  // namespace

Image blur(const Image& image, double radius, const QColor& tintColor, double saturationDeltaFactor,
           const Image& mask)
{
    if (image.isNull())
        return Image();
    QImage pixels = image.upright().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Taken before the saturation step, so the area outside the mask keeps its colours as well as
    // its sharpness.
    const QImage original = pixels;

    if (saturationDeltaFactor != 1.0) {
        for (int y = 0; y < pixels.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb p = row[x];
                const double grey = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
                // Factor 0 gives grey and a factor above 1 strengthens colour. Premultiplied
                // channels must not exceed alpha, hence the upper bound: 200 with grey 100 and
                // factor 1.8 gives 280, held to 255 in an opaque pixel.
                auto channel = [&](int c) {
                    return std::clamp(int(std::lround(grey + (c - grey) * saturationDeltaFactor)), 0,
                                      qAlpha(p));
                };
                row[x] = qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), qAlpha(p));
            }
        }
    }

    // Three box passes come close to a Gaussian of the same radius.
    const int r = std::clamp(int(std::lround(radius * image.scale() / 3)), 0, 64);
    // Radius 30 at scale 2 is 60 pixels, or 20 for each pass. A small radius can round to 0, and
    // then nothing is blurred.
    if (r > 0 && pixels.width() > 0 && pixels.height() > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(pixels, r, true);
            boxPass(pixels, r, false);
        }
    }

    QPainter painter(&pixels);
    if (!mask.isNull()) {
        // Outside the mask the image stays sharp.
        QImage sharp = original;
        QPainter cut(&sharp);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // The mask is stretched to the picture's size, and only its alpha counts in these two
        // modes, not its colours.
        cut.drawImage(sharp.rect(), mask.upright());
        cut.end();
        QImage blurred = pixels;
        QPainter keep(&blurred);
        keep.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        keep.drawImage(blurred.rect(), mask.upright());
        keep.end();
        // Source replaces the pixels, transparency included; with SourceOver the blurred picture
        // would still show outside the mask.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, blurred);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, sharp);
    }
    // Covers the sharp area too; an invalid or fully transparent colour adds nothing.
    if (tintColor.isValid() && tintColor.alpha() > 0)
        painter.fillRect(pixels.rect(), tintColor);
    painter.end();
    return Image(pixels, image.scale());
}

}  // namespace kit::ImageEffects
