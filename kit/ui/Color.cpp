/*
 * Every colour here except withAlpha and clear goes through fromRGBA, which clamps channels and
 * alpha to 0…1, so out-of-range input saturates.
 */
#include "kit/ui/Color.h"

#include <algorithm>

namespace kit::Color {

QColor fromRGBA(double r, double g, double b, double alpha)
{
    auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(c(r)), float(c(g)), float(c(b)), float(c(alpha)));
}

QColor rgb(double r, double g, double b, double alpha)
{
    // Only the channels are scaled, as alpha is already 0…1: 59 becomes about 0.231, and 300 gives
    // 1.18, which fromRGBA cuts to 1.
    return fromRGBA(r / 255.0, g / 255.0, b / 255.0, alpha);
}

QColor white(double w, double alpha)
{
    return fromRGBA(w, w, w, alpha);
}

QColor withAlpha(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QColor clear()
{
    return QColor(0, 0, 0, 0);
}
QColor black()
{
    return white(0);
}
QColor whiteColor()
{
    return white(1);
}
QColor gray()
{
    return white(0.5);
}
QColor darkGray()
{
    return white(1.0 / 3.0);
}
QColor lightGray()
{
    return white(2.0 / 3.0);
}
QColor red()
{
    return fromRGBA(1, 0, 0, 1);
}
QColor systemRed()
{
    return rgb(255, 59, 48);
}
QColor groupTableViewBackground()
{
    return rgb(239, 239, 244);
}

}  // namespace kit::Color
