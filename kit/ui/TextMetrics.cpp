/*
 * Lays a text out once and answers size, drawing and hit-test questions from that layout. The
 * TextLayout constructor does the work: it creates lines until the text ends or a line or height
 * limit stops it, and in a truncating mode it lays out the last line again as an elided text. The
 * result is kept in m_parts, either one layout or a head followed by an elided tail, which drawing
 * and hit testing walk in order. The TextMetrics functions build a temporary TextLayout per call,
 * so several questions about one text are cheaper on a kept TextLayout.
 */
#include "kit/ui/TextMetrics.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Line width used where there is no limit; sizes come from naturalTextWidth(), so this figure does
// not show up in them.
constexpr double kUnbounded = 1.0e6;

Qt::Alignment qtAlignment(TextAlignment a)
{
    // Natural has no case of its own and ends up left-aligned, like Left.
    switch (a) {
        case TextAlignment::Center:
            return Qt::AlignHCenter;
        case TextAlignment::Right:
            return Qt::AlignRight;
        case TextAlignment::Justified:
            return Qt::AlignJustify;
        default:
            return Qt::AlignLeft;
    }
}

// Qt lays out "\n" as a glyph; the platform breaks the line. Same length, so ranges hold:
// a "\r\n" pair becomes a zero-width space and one break.
QString withLineSeparators(QString text)
{
    // The pair has to go first: the two replacements below would make two breaks of it.
    text.replace(QLatin1String("\r\n"), QString(QChar(0x200B)) + QChar(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// The layout comes back without lines: the caller creates them between beginLayout() and
// endLayout() before reading or drawing any.
std::unique_ptr<QTextLayout> makeLayout(const QString& text, const QFont& font,
                                        const QList<QTextLayout::FormatRange>& formats,
                                        QTextOption::WrapMode wrap, TextAlignment alignment)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    // Unwrapped lines are laid out unbounded and aligned when drawn.
    QTextOption option(wrap == QTextOption::NoWrap ? Qt::AlignLeft : qtAlignment(alignment));
    option.setWrapMode(wrap);
    layout->setTextOption(option);
    layout->setFormats(formats);
    // Keeps the shaped glyphs after endLayout(), so drawing and hit testing need not shape the
    // text again.
    layout->setCacheEnabled(true);
    return layout;
}

// The formats of [from, from + length) moved to start at 0.
QList<QTextLayout::FormatRange> sliceFormats(const QList<QTextLayout::FormatRange>& all, int from, int length)
{
    QList<QTextLayout::FormatRange> out;
    for (auto f : all) {
        // Clips the format to the slice: one covering 5 to 15, sliced from 8 for 4 characters,
        // gives s = 8 and e = 12, so it becomes start 0, length 4. A format outside the slice, or
        // an empty slice, gives e <= s and is dropped.
        const int s = std::max(f.start, from);
        const int e = std::min(f.start + f.length, from + length);
        if (e <= s)
            continue;
        f.start = s - from;
        f.length = e - s;
        out.append(f);
    }
    return out;
}

// The formats of rest carried over to its elided form: the kept head and tail keep
// theirs, and the ellipsis takes the format of the first character it stands for, so a
// text cut at its start or in its middle keeps its colours as one cut at its end does.
QList<QTextLayout::FormatRange> elidedFormats(const QList<QTextLayout::FormatRange>& formats,
                                              const QString& rest, const QString& elided)
{
    // Compares both texts from each end. With rest "abcdefgh" and elided "abc…gh", head is 3 and
    // tail is 2, which leaves 6 - 3 - 2 = 1 character for the ellipsis; it takes the format of
    // "d", and the formats of "gh" move from 6 to 4.
    const int n = int(elided.size());
    const int m = int(rest.size());
    int head = 0;
    while (head < n && head < m && elided[head] == rest[head])
        ++head;
    int tail = 0;
    // Stops short of the head in both texts, so no character counts twice. If nothing was elided,
    // the head is the whole text, and tail and ellipsis are 0.
    while (tail < n - head && tail < m - head && elided[n - 1 - tail] == rest[m - 1 - tail])
        ++tail;
    QList<QTextLayout::FormatRange> out = sliceFormats(formats, 0, head);
    if (const int ellipsis = n - head - tail; ellipsis > 0 && head < m) {
        for (auto f : sliceFormats(formats, head, 1)) {
            f.start = head;
            f.length = ellipsis;
            out.append(f);
        }
    }
    for (auto f : sliceFormats(formats, m - tail, tail)) {
        f.start += n - tail;
        out.append(f);
    }
    return out;
}

}  // namespace

TextLayout::TextLayout(const AttributedText& text, const QFont& font, const TextLayoutOptions& options)
{
    const QString shown = withLineSeparators(text.text());
    const auto formats = text.formats();
    const bool singleLine = options.numberOfLines == 1;
    // A single line is not wrapped even when a width is given; the width then serves for eliding
    // and aligning.
    const bool wraps = !singleLine && options.width > 0;
    // Clipping and the truncating modes wrap at words too, and a word longer than the line is
    // broken inside.
    const QTextOption::WrapMode wrap = !wraps ? QTextOption::NoWrap
                                              : (options.lineBreakMode == LineBreakMode::CharWrapping
                                                     ? QTextOption::WrapAnywhere
                                                     : QTextOption::WrapAtWordBoundaryOrAnywhere);
    const double lineWidth = options.width > 0 ? options.width : kUnbounded;
    m_alignWidth = options.width > 0 ? options.width : 0;
    m_alignment = qtAlignment(options.alignment);

    auto main = makeLayout(shown, font, formats, wrap, options.alignment);
    double y = 0;
    double widest = 0;
    int lines = 0;
    int cutAt = -1;  // where the text stops being laid out as it is
    main->beginLayout();
    for (;;) {
        QTextLine line = main->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        // The width must be set before height() or naturalTextWidth() is read, since setting it is
        // what fills the line.
        line.setLineWidth(wraps ? lineWidth : kUnbounded);
        // A line is created before it is judged: with a limit of 2, the third one finds lines == 2
        // and marks the cut.
        const bool overLines = options.numberOfLines > 0 && lines >= options.numberOfLines;
        const bool overHeight =
            options.maxHeight > 0 && lines > 0 && y + line.height() > options.maxHeight + 0.01;
        if (overLines || overHeight) {
            cutAt = line.textStart();
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    main->endLayout();

    const bool truncating = options.lineBreakMode == LineBreakMode::TruncatingTail ||
                            options.lineBreakMode == LineBreakMode::TruncatingHead ||
                            options.lineBreakMode == LineBreakMode::TruncatingMiddle;
    const bool tooWide = options.width > 0 && widest > options.width + 0.01;
    m_truncated = cutAt >= 0 || tooWide;
    if (m_truncated && truncating && lines > 0) {
        // Redo the last line with an ellipsis: it shows as much of the rest as fits.
        QTextLine last = main->lineAt(lines - 1);
        const int from = last.textStart();
        // For a cut at the tail, rest runs to the end of the text, so the following lines fill up
        // the last one. The other two modes elide within the last kept line.
        int to = int(shown.size());
        if (cutAt >= 0 && options.lineBreakMode != LineBreakMode::TruncatingTail)
            to = cutAt;
        QString rest = shown.mid(from, to - from);
        // A separator left in would break the elided line, of which only the first piece is laid
        // out below. One character replaces one, so the formats still fit.
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        const Qt::TextElideMode mode = options.lineBreakMode == LineBreakMode::TruncatingHead ? Qt::ElideLeft
                                       : options.lineBreakMode == LineBreakMode::TruncatingMiddle
                                           ? Qt::ElideMiddle
                                           : Qt::ElideRight;
        const double width = options.width > 0 ? options.width : kUnbounded;
        const QString elided = QFontMetricsF(font).elidedText(rest, mode, width);
        // Formats are first shifted to count from the start of rest, then from there to the elided
        // text.
        const auto lastFormats = elidedFormats(sliceFormats(formats, from, to - from), rest, elided);
        auto tail = makeLayout(elided, font, lastFormats, QTextOption::NoWrap, options.alignment);
        // Keep the lines before the last, then the elided one in its place.
        auto head =
            makeLayout(shown.left(from), font, sliceFormats(formats, 0, from), wrap, options.alignment);
        head->beginLayout();
        double hy = 0;
        widest = 0;
        // Same text, width and wrap mode as before, so the breaks fall in the same places.
        // Counting to lines - 1 matters: a separator at the end of the head would yield one more,
        // empty line. With a single line, the head stays without lines.
        for (int i = 0; i < lines - 1; ++i) {
            QTextLine line = head->createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            line.setLineWidth(wraps ? lineWidth : kUnbounded);
            line.setPosition(QPointF(0, hy));
            hy += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        head->endLayout();
        tail->beginLayout();
        QTextLine line = tail->createLine();
        line.setLeadingIncluded(true);
        line.setLineWidth(options.width > 0 ? options.width : kUnbounded);
        line.setPosition(QPointF(0, hy));
        widest = std::max(widest, line.naturalTextWidth());
        hy += line.height();
        tail->endLayout();
        y = hy;
        m_parts.push_back(std::move(head));
        m_parts.push_back(std::move(tail));
    } else {
        m_parts.push_back(std::move(main));
    }
    // An unwrapped line can be wider than the limit; the reported size does not exceed it.
    if (options.width > 0)
        widest = std::min(widest, options.width);
    m_size = QSizeF(widest, y);
}

TextLayout::~TextLayout() = default;

int TextLayout::lineCount() const
{
    int n = 0;
    for (const auto& p : m_parts)
        n += p->lineCount();
    return n;
}

void TextLayout::draw(QPainter& painter, const QPointF& origin, const QColor& color) const
{
    painter.save();
    painter.setPen(color);
    for (const auto& p : m_parts) {
        // Unwrapped lines are laid out unbounded; align them within the drawn width.
        QPointF at = origin;
        // Wrapped parts were already aligned by Qt within their line width, so shifting them here
        // would align them twice.
        if (m_alignWidth > 0 && p->lineCount() > 0 && p->textOption().wrapMode() == QTextOption::NoWrap) {
            for (int i = 0; i < p->lineCount(); ++i) {
                QTextLine line = p->lineAt(i);
                // In a width of 100, a line of 60 leaves 40 free: centred it moves by 20,
                // right-aligned by 40. A line that is too wide gives a negative shift.
                const double free = m_alignWidth - line.naturalTextWidth();
                double dx = 0;
                if (m_alignment & Qt::AlignHCenter)
                    dx = free / 2;
                else if (m_alignment & Qt::AlignRight)
                    dx = free;
                line.draw(&painter, at + QPointF(dx, 0));
            }
            continue;
        }
        p->draw(&painter, at);
    }
    painter.restore();
}

int TextLayout::characterIndexAt(const QPointF& point) const
{
    // Each part counts its characters from 0, so the lengths of the parts before it are added:
    // character 3 of a tail after a head of 12 is 15.
    int offset = 0;
    for (const auto& p : m_parts) {
        for (int i = 0; i < p->lineCount(); ++i) {
            QTextLine line = p->lineAt(i);
            if (point.y() >= line.y() && point.y() < line.y() + line.height()) {
                if (point.x() < 0 || point.x() > line.naturalTextWidth())
                    return -1;
                const int at = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
                return offset + std::min(at, line.textStart() + line.textLength() - 1);
            }
        }
        offset += int(p->text().size());
    }
    return -1;
}

QRectF TextMetrics::boundingRect(const QString& text, const QFont& font, double width)
{
    return boundingRect(AttributedText(text), font, width);
}

QRectF TextMetrics::boundingRect(const AttributedText& text, const QFont& font, double width)
{
    // The other options keep their defaults, without line or height limit, so the whole text is
    // measured.
    TextLayoutOptions options;
    options.width = width;
    TextLayout layout(text, font, options);
    return QRectF(QPointF(0, 0), layout.size());
}

double TextMetrics::singleLineWidth(const QString& text, const QFont& font, double cap)
{
    // With one line and no width nothing wraps, but a line break in the text still ends the line:
    // "ab\ncdef" gives the width of "ab".
    TextLayoutOptions options;
    options.numberOfLines = 1;
    const double w = TextLayout(text, font, options).size().width();
    return cap > 0 ? std::min(w, cap) : w;
}

int TextMetrics::characterIndexAt(const QString& text, const QFont& font, double width, const QPointF& point)
{
    // Pass the width the text was drawn with, or the lines break elsewhere and the index belongs
    // to another character.
    TextLayoutOptions options;
    options.width = width;
    return TextLayout(text, font, options).characterIndexAt(point);
}

}  // namespace kit
