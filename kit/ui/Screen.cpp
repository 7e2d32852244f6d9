/*
 * Holds the one shared screen size and derives scale, design factor and font choice from its
 * width.
 */
#include "kit/ui/Screen.h"

#include "kit/ui/Font.h"

namespace kit {

Screen::Screen()
{
    reset();
}

Screen& Screen::mainScreen()
{
    static Screen screen;
    return screen;
}

QRectF Screen::applicationFrame() const
{
    return QRectF(0, 20, m_size.width(), m_size.height() - 20);
}

// Overwrites the scale too (414 wide gives 3, 375 gives 2), so a custom setScale must come
// afterwards.
void Screen::setSize(const QSizeF& size)
{
    m_size = size.isEmpty() ? kSize40 : size;
    m_scale = m_size.width() >= kSize55.width() ? 3 : 2;
}

void Screen::reset()
{
    setSize(kSize40);
    m_idiom = Phone;
}

double Screen::s()
{
    return mainScreen().bounds().width() / 320.0;
}

bool Screen::isNarrow()
{
    return s() <= 1.0;
}

double Screen::fontSize(double narrow, double wide)
{
    return isNarrow() ? narrow : wide;
}

QFont Screen::font(double narrow, double wide)
{
    return Font::systemFontOfSize(fontSize(narrow, wide));
}

}  // namespace kit
