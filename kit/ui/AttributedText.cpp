/*
 * Keeps styles as a flat list of ranges in the order they were added, beside the string, without
 * merging or splitting overlaps. The add methods all end in addRange, which clamps against the
 * current text, so the text must be in place before its styles. That order matters to readers: in
 * styleAt a later colour or font replaces an earlier one, while strike and underline add up, and
 * formats passes the list on in the same order.
 */
#include "kit/ui/AttributedText.h"

#include <QTextCharFormat>
#include <algorithm>

namespace kit {

std::pair<int, int> AttributedText::clamp(int start, int length, int size)
{
    // The sum is made in 64 bits so that start + length cannot overflow. The end counts from the
    // unclamped start, so a negative start uses up length: start -2, length 5, size 10 gives 0 and
    // 3.
    const qint64 from = std::clamp<qint64>(start, 0, size);
    const qint64 to = std::clamp<qint64>(qint64(start) + std::max(0, length), 0, size);
    return {int(from), int(std::max<qint64>(0, to - from))};
}

bool AttributedText::addRange(Range range)
{
    const auto [start, length] = clamp(range.start, range.length, this->length());
    if (length == 0)
        return false;
    range.start = start;
    range.length = length;
    m_ranges.append(std::move(range));
    return true;
}

bool AttributedText::addColor(int start, int length, const QColor& color)
{
    Range r{start, length};
    r.color = color;
    return addRange(r);
}

bool AttributedText::addFont(int start, int length, const QFont& font)
{
    Range r{start, length};
    r.font = font;
    return addRange(r);
}

bool AttributedText::addStrike(int start, int length)
{
    Range r{start, length};
    r.strike = true;
    return addRange(r);
}

bool AttributedText::addUnderline(int start, int length)
{
    Range r{start, length};
    r.underline = true;
    return addRange(r);
}

void AttributedText::append(const AttributedText& other)
{
    // Taken before the text grows, as this is where the other text's first unit lands.
    const int offset = length();
    m_text += other.m_text;
    for (Range r : other.m_ranges) {
        r.start += offset;
        m_ranges.append(r);
    }
}

void AttributedText::replaceText(const QString& text)
{
    m_text = text;
    QList<Range> kept;
    // Ranges keep their positions, not the words they covered: 4 to 10 over a new text of 6 units
    // becomes 4 to 6, and one starting at 6 is dropped.
    for (const Range& r : std::as_const(m_ranges)) {
        Range c = r;
        std::tie(c.start, c.length) = clamp(r.start, r.length, length());
        if (c.length > 0)
            kept.append(c);
    }
    m_ranges = kept;
}

QList<QTextLayout::FormatRange> AttributedText::formats() const
{
    QList<QTextLayout::FormatRange> out;
    for (const Range& r : m_ranges) {
        QTextLayout::FormatRange f;
        f.start = r.start;
        f.length = r.length;
        if (r.color)
            f.format.setForeground(*r.color);
        if (r.font)
            f.format.setFont(*r.font, QTextCharFormat::FontPropertiesAll);
        // Strike and underline follow the font because setFont with FontPropertiesAll writes those
        // two properties as well and would reset them.
        if (r.strike)
            f.format.setFontStrikeOut(true);
        if (r.underline)
            f.format.setFontUnderline(true);
        out.append(f);
    }
    return out;
}

AttributedText::Range AttributedText::styleAt(int index) const
{
    // An index that no range covers comes back as a plain range of one unit.
    Range style{index, 1};
    for (const Range& r : m_ranges) {
        if (index < r.start || index >= r.start + r.length)
            continue;
        if (r.color)
            style.color = r.color;
        if (r.font)
            style.font = r.font;
        style.strike = style.strike || r.strike;
        style.underline = style.underline || r.underline;
    }
    return style;
}

bool AttributedText::operator==(const AttributedText& other) const
{
    if (m_text != other.m_text || m_ranges.size() != other.m_ranges.size())
        return false;
    // Order counts: equal ranges added in another order compare unequal, since order decides which
    // colour or font wins.
    for (qsizetype i = 0; i < m_ranges.size(); ++i) {
        const Range& a = m_ranges[i];
        const Range& b = other.m_ranges[i];
        if (a.start != b.start || a.length != b.length || a.color != b.color || a.font != b.font ||
            a.strike != b.strike || a.underline != b.underline)
            return false;
    }
    return true;
}

}  // namespace kit
