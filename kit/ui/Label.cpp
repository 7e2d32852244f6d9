/*
 * Shows one block of attributed text and measures it. Setters that affect layout go through
 * relayout(), while colour setters only repaint. drawRect() builds the layout when it is first
 * needed and keeps it; the measuring methods build their own temporary layouts, so they work
 * before anything has been painted.
 */
#include "kit/ui/Label.h"

#include "kit/ui/Font.h"

#include <QPainter>
#include <cmath>

namespace kit {

Label::Label(QWidget* parent) : View(parent), m_font(Font::systemFontOfSize(17))
{
    setUserInteractionEnabled(false);
}

Label::Label(const QRectF& frame, QWidget* parent) : Label(parent)
{
    setFrame(frame);
}

void Label::relayout()
{
    m_layout.reset();
    update();
}

void Label::setText(const QString& text)
{
    AttributedText plain(text);
    if (plain == m_text)
        return;
    m_text = std::move(plain);
    relayout();
}

void Label::setAttributedText(const AttributedText& text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void Label::setFont(const QFont& font)
{
    m_font = font;
    relayout();
}

void Label::setTextColor(const QColor& color)
{
    // The colour is handed over when drawing and is not part of the layout, so the kept layout
    // stays valid.
    m_color = color;
    update();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    relayout();
}

void Label::setNumberOfLines(int lines)
{
    // A negative count becomes 0, which means no line limit.
    m_lines = std::max(0, lines);
    relayout();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_breakMode = mode;
    relayout();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjusts = adjusts;
    relayout();
}

void Label::setMinimumScaleFactor(double factor)
{
    m_minimumScale = std::clamp(factor, 0.0, 1.0);
    relayout();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void Label::setHighlightedTextColor(const QColor& color)
{
    m_highlightedColor = color;
    update();
}

TextLayoutOptions Label::layoutOptions(double width, double maxHeight) const
{
    TextLayoutOptions o;
    o.width = width;
    o.maxHeight = maxHeight;
    o.numberOfLines = m_lines;
    o.lineBreakMode = m_breakMode;
    o.alignment = m_alignment;
    return o;
}

// Only a one-line label with a width shrinks. A 17-point text 200 wide in 150 gets the factor
// 0.75, so 12.75, floored to 12. With a minimum scale of 0.9 it stops at 15, and the line break
// mode deals with what still does not fit.
QFont Label::shownFont() const
{
    if (!m_adjusts || m_lines != 1 || bounds().width() <= 0)
        return m_font;
    const double natural = TextMetrics::singleLineWidth(m_text.text(), m_font);
    if (natural <= bounds().width())
        return m_font;
    const double factor = std::max(m_minimumScale, bounds().width() / natural);
    QFont f = m_font;
    // Rounding up could make the text too wide again. The floor of 1 is there because QFont takes
    // no pixel size of 0.
    f.setPixelSize(std::max(1, int(std::floor(Font::pointSize(m_font) * factor))));
    return f;
}

// The height of `size` is not used, and the font is the unshrunk one.
QSizeF Label::sizeThatFits(const QSizeF& size) const
{
    const TextLayout layout(m_text, m_font, layoutOptions(size.width(), 0));
    return QSizeF(std::ceil(layout.size().width()), std::ceil(layout.size().height()));
}

// The origin stays. A multi-line label needs a width first: with 0 it is measured as unlimited.
void Label::sizeToFit()
{
    // Like the platform: the current width bounds multi-line text, one-line text grows freely.
    const double width = m_lines == 1 ? 0 : frame().width();
    QRectF f = frame();
    f.setSize(sizeThatFits(QSizeF(width, 0)));
    setFrame(f);
}

bool Label::isTruncated() const
{
    return TextLayout(m_text, shownFont(), layoutOptions(bounds().width(), bounds().height())).isTruncated();
}

QSize Label::sizeHint() const
{
    return sizeThatFits(QSizeF(0, 0)).toSize();
}

void Label::drawRect(QPainter& painter, const QRectF& rect)
{
    if (m_text.isEmpty())
        return;
    // The widget is the frame rounded to whole points. Text measured to fit the frame is
    // laid out in the frame itself: a point less would wrap its last character away.
    QSizeF size = rect.size();
    const QSizeF frame = bounds().size();
    if (std::abs(frame.width() - size.width()) < 1 && std::abs(frame.height() - size.height()) < 1)
        size = frame;
    // A resize does not pass through relayout(), so the size is compared here.
    if (!m_layout || m_layoutSize != size) {
        m_layout =
            std::make_unique<TextLayout>(m_text, shownFont(), layoutOptions(size.width(), size.height()));
        m_layoutSize = size;
    }
    // The text block is centred vertically, as the platform's labels do.
    const double y = (size.height() - m_layout->size().height()) / 2.0;
    // Without a valid highlighted colour, a highlighted label keeps its normal one.
    const QColor color = m_highlighted && m_highlightedColor.isValid() ? m_highlightedColor : m_color;
    m_layout->draw(painter, QPointF(rect.left(), rect.top() + y), color);
}

}  // namespace kit
